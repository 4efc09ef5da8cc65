#include "md5.h"

#include <cstring>

#include "format.h"

namespace {
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
               uint32_t(block[4 * i + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        switch (i / 16) {
        case 0: f = (b & c) | (~b & d); g = i; break;
        case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        uint32_t t = d;
        d = c;
        c = b;
        b = b + rotl(a + f + kSine[i] + x[g], kShift[i / 16][i % 4]);
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}
}  // namespace

void md5_init(Md5Context *c) {
    c->state[0] = 0x67452301;
    c->state[1] = 0xefcdab89;
    c->state[2] = 0x98badcfe;
    c->state[3] = 0x10325476;
    c->length = 0;
}

void md5_update(Md5Context *c, const void *data, size_t size) {
    const auto *p = static_cast<const uint8_t *>(data);
    size_t used = c->length % 64;
    c->length += size;
    while (size > 0) {
        size_t take = 64 - used < size ? 64 - used : size;
        std::memcpy(c->buffer + used, p, take);
        used += take;
        p += take;
        size -= take;
        if (used == 64) {
            transform(c->state, c->buffer);
            used = 0;
        }
    }
}

void md5_final(Md5Context *c, uint8_t digest[16]) {
    uint64_t bits = c->length * 8;
    static const uint8_t pad[64] = {0x80};
    size_t used = c->length % 64;
    md5_update(c, pad, used < 56 ? 56 - used : 120 - used);
    uint8_t tail[8];
    for (int i = 0; i < 8; ++i) tail[i] = static_cast<uint8_t>(bits >> (8 * i));
    md5_update(c, tail, 8);
    for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(c->state[i / 4] >> (8 * (i % 4)));
}

void md5_digest(const void *data, size_t size, uint8_t digest[16]) {
    Md5Context c;
    md5_init(&c);
    md5_update(&c, data, size);
    md5_final(&c, digest);
}

std::string md5_hex(const uint8_t digest[16]) {
    std::string s;
    for (int i = 0; i < 16; ++i) s += fmt("%2.2X", digest[i]);
    return s;
}

std::string md5_letters(const uint8_t digest[16]) {
    std::string s;
    for (int i = 0; i < 16; ++i) {
        s += static_cast<char>('A' + (digest[i] >> 4));
        s += static_cast<char>('A' + (digest[i] & 15));
    }
    return s;
}
