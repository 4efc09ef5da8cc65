#include "byteorder.h"

#include <cctype>

namespace {

int g_selector = 0;
std::string g_from, g_to;
bool g_pathspec = false;

uint16_t le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t *p) { return le16(p) | static_cast<uint32_t>(le16(p + 2)) << 16; }
uint16_t be16(const uint8_t *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t *p) { return static_cast<uint32_t>(be16(p)) << 16 | be16(p + 2); }
uint64_t le64(const uint8_t *p) { return le32(p) | static_cast<uint64_t>(le32(p + 4)) << 32; }
uint64_t be64(const uint8_t *p) { return static_cast<uint64_t>(be32(p)) << 32 | be32(p + 4); }

uint8_t *ple16(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    return p + 2;
}
uint8_t *ple32(uint8_t *p, uint32_t v) { return ple16(ple16(p, v), v >> 16); }
uint8_t *ple64(uint8_t *p, uint64_t v) { return ple32(ple32(p, static_cast<uint32_t>(v)), static_cast<uint32_t>(v >> 32)); }
uint8_t *pbe16(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
    return p + 2;
}
uint8_t *pbe32(uint8_t *p, uint32_t v) { return pbe16(pbe16(p, v >> 16), v); }
uint8_t *pbe64(uint8_t *p, uint64_t v) { return pbe32(pbe32(p, static_cast<uint32_t>(v >> 32)), static_cast<uint32_t>(v)); }

// The table of twelve operations: the little-endian six, then the big-endian six.
struct OrderOps {
    uint16_t (*get16)(const uint8_t *);
    uint32_t (*get32)(const uint8_t *);
    uint64_t (*get64)(const uint8_t *);
    uint8_t *(*put16)(uint8_t *, uint32_t);
    uint8_t *(*put32)(uint8_t *, uint32_t);
    uint8_t *(*put64)(uint8_t *, uint64_t);
};
constexpr OrderOps kOrders[2] = {
    {le16, le32, le64, ple16, ple32, ple64},
    {be16, be32, be64, pbe16, pbe32, pbe64},
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void bo_set(int selector) { g_selector = selector ? 1 : 0; }
int bo_get() { return g_selector; }

uint8_t get_byte(const uint8_t *p) { return *p; }
uint8_t *put_byte(uint8_t *p, uint32_t value) {
    *p = static_cast<uint8_t>(value);
    return p + 1;
}
uint16_t get16(const uint8_t *p) { return kOrders[g_selector].get16(p); }
uint32_t get32(const uint8_t *p) { return kOrders[g_selector].get32(p); }
uint64_t get64(const uint8_t *p) { return kOrders[g_selector].get64(p); }
uint8_t *put16(uint8_t *p, uint32_t value) { return kOrders[g_selector].put16(p, value); }
uint8_t *put32(uint8_t *p, uint32_t value) { return kOrders[g_selector].put32(p, value); }
uint8_t *put64(uint8_t *p, uint64_t value) { return kOrders[g_selector].put64(p, value); }

uint32_t hex_byte(const char *text) {
    int hi = hex_digit(text[0]);
    if (hi < 0) return 0xFFFF;
    int lo = hex_digit(text[1]);
    if (lo < 0) return 0xFFFF;
    return static_cast<uint32_t>(hi << 4 | lo);
}

uint32_t hex_word(const char *text) {
    uint32_t hi = hex_byte(text);
    if (hi == 0xFFFF) return hi * 256 + 0xFFFF;  // no check of the parts; never read past a terminator
    return hi * 256 + hex_byte(text + 2);
}

int put_uleb128(uint8_t *&cursor, uint64_t value) {
    int count = 0;
    while (value > 127) {
        *cursor++ = static_cast<uint8_t>((value & 0x7F) | 0x80);
        value >>= 7;
        ++count;
    }
    *cursor++ = static_cast<uint8_t>(value);
    return count;
}

void put_sleb128(uint8_t *&cursor, int64_t value) {
    for (;;) {
        uint8_t group = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;  // arithmetic shift
        bool done = (value == 0 && !(group & 0x40)) || (value == -1 && (group & 0x40));
        if (done) {
            *cursor++ = group;
            return;
        }
        *cursor++ = group | 0x80;
    }
}

uint64_t get_uleb128(const uint8_t *&cursor, const uint8_t *end) {
    uint64_t value = 0;
    unsigned shift = 0;
    while (cursor < end) {
        uint8_t b = *cursor++;
        if (shift < 64) value |= static_cast<uint64_t>(b & 0x7F) << shift;
        shift += 7;
        if (!(b & 0x80)) break;
    }
    return value;
}

int64_t get_sleb128(const uint8_t *&cursor, const uint8_t *end) {
    uint64_t value = 0;
    unsigned shift = 0;
    uint8_t b = 0;
    while (cursor < end) {
        b = *cursor++;
        if (shift < 64) value |= static_cast<uint64_t>(b & 0x7F) << shift;
        shift += 7;
        if (!(b & 0x80)) break;
    }
    if (shift < 64 && (b & 0x40)) value |= ~static_cast<uint64_t>(0) << shift;
    return static_cast<int64_t>(value);
}

size_t find_nocase(std::string_view text, std::string_view pattern) {
    if (text.empty() || pattern.size() > text.size()) return std::string_view::npos;
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < pattern.size() && lower(text[i + k]) == lower(pattern[k])) ++k;
        if (k == pattern.size()) return i;
    }
    return std::string_view::npos;
}

void pathspec_set(std::string from, std::string to) {
    g_from = std::move(from);
    g_to = std::move(to);
    g_pathspec = true;
}

std::string pathspec_apply(std::string_view path) {
    std::string out(path);
    if (!g_pathspec) return out;
    size_t at = out.find(g_from);
    if (at != std::string::npos && !g_from.empty()) out.replace(at, g_from.size(), g_to);
    return out;
}
