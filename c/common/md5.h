// MD5 message digest of a buffer (RFC 1321) and two text forms of a digest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Md5Context {
    uint32_t state[4];
    uint64_t length;      // bytes taken so far
    uint8_t buffer[64];   // the block being filled
};

void md5_init(Md5Context *c);
void md5_update(Md5Context *c, const void *data, size_t size);
void md5_final(Md5Context *c, uint8_t digest[16]);
void md5_digest(const void *data, size_t size, uint8_t digest[16]);

// Each byte as two upper-case hexadecimal digits.
std::string md5_hex(const uint8_t digest[16]);
// Each half-byte, high half first, as a letter from A (0) to P (15).
std::string md5_letters(const uint8_t digest[16]);
