// The number readers and word tests of moskel's option texts.
#include <cctype>
#include <cstring>

#include "alert.h"
#include "moskel.h"

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool scan_hex(const char *p, uint32_t &value, const char **end) {
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hex_digit(p[2]) >= 0) p += 2;
    if (hex_digit(*p) < 0) return false;
    uint32_t v = 0;
    for (int d; (d = hex_digit(*p)) >= 0; ++p) v = v * 16 + unsigned(d);
    value = negative ? 0u - v : v;
    if (end) *end = p;
    return true;
}

bool scan_int(const char *p, long long &value, const char **end) {
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    unsigned radix = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hex_digit(p[2]) >= 0) {
        radix = 16;
        p += 2;
    } else if (p[0] == '0') {
        radix = 8;
    }
    int d = hex_digit(*p);
    if (d < 0 || unsigned(d) >= radix) return false;
    unsigned long long v = 0;
    for (; (d = hex_digit(*p)) >= 0 && unsigned(d) < radix; ++p)
        if (v < (1ULL << 40)) v = v * radix + unsigned(d);
    value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    if (end) *end = p;
    return true;
}

bool word_is(std::string_view arg, std::string_view word, size_t count) {
    if (count > word.size()) count = word.size();
    if (arg.size() < count) return false;
    for (size_t i = 0; i < count; ++i)
        if (std::toupper(static_cast<unsigned char>(arg[i])) != std::toupper(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

bool scale(uint32_t &a, bool end, const char *option) {
    uint64_t v = uint64_t(a) * ms.unit + (end ? ms.unit - 1 : 0);
    if (v > 0xFFFFFFFFu) {
        alert_report(3302, option, a);
        return false;
    }
    a = uint32_t(v);
    return true;
}

bool read_code(const char *p, const char *option, std::vector<uint8_t> &bytes, unsigned &digits) {
    digits = 0;
    while (hex_digit(p[digits]) >= 0) ++digits;
    if (digits % 2) alert_report(1203, option);
    unsigned n = digits / 2;
    if (n < 1 || n > 8) {
        alert_report(1204, option, 8);
        return false;
    }
    bytes.clear();
    for (unsigned i = 0; i < n; ++i) bytes.push_back(uint8_t(hex_digit(p[2 * i]) * 16 + hex_digit(p[2 * i + 1])));
    return true;
}
