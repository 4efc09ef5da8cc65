// Strict reading of Intel HEX text.
#include "ihex.h"

#include <vector>

namespace {

int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes of one record line after its colon; false when a character is
// no digit or the digits are odd in number.
bool record_bytes(std::string_view digits, std::vector<uint8_t> &bytes) {
    if (digits.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < digits.size(); i += 2) {
        const int hi = digit(digits[i]), lo = digit(digits[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(uint8_t(hi * 16 + lo));
    }
    return true;
}

}  // namespace

IhexResult ihex_read(std::string_view text, const IhexData &data) {
    std::vector<uint8_t> b;
    uint32_t upper = 0;
    unsigned line = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view l = text.substr(pos, end - pos);
        pos = end + 1;
        ++line;
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (l.empty()) continue;
        if (l.front() != ':' || !record_bytes(l.substr(1), b) || b.size() < 5 || b.size() != 5u + b[0])
            return {IhexFault::RECORD, line};
        unsigned sum = 0;
        for (uint8_t x : b) sum += x;
        if (sum % 256 != 0) return {IhexFault::RECORD, line};
        const unsigned count = b[0], type = b[3];
        const uint32_t offset = uint32_t(b[1]) << 8 | b[2];
        const uint8_t *body = b.data() + 4;
        switch (type) {
        case 0x00: {
            const uint64_t first = uint64_t(upper) + offset;
            if (first + count > 0x100000000ULL) return {IhexFault::ADDRESS, line};
            if (count) data(uint32_t(first), body, count);
            break;
        }
        case 0x01:
            if (count != 0) return {IhexFault::RECORD, line};
            return {};
        case 0x02:
        case 0x04:
            if (count != 2) return {IhexFault::RECORD, line};
            upper = (uint32_t(body[0]) << 8 | body[1]) << (type == 0x02 ? 4 : 16);
            break;
        case 0x03:
        case 0x05:
            if (count != 4) return {IhexFault::RECORD, line};
            break;
        default:
            return {IhexFault::RECORD, line};
        }
    }
    return {IhexFault::NO_END, line};
}
