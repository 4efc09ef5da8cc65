#include "pcodelib.h"

const std::array<uint8_t, 32> kPcodeScrambleTable = {
    0x5A, 0x17, 0xC3, 0x8E, 0x21, 0xF4, 0x6B, 0x39, 0xD0, 0x4C, 0xA7, 0x12, 0x9F, 0x75, 0x0E, 0xB8,
    0x63, 0xE1, 0x2D, 0x96, 0x48, 0xCA, 0x1F, 0x7B, 0xB2, 0x05, 0xDE, 0x54, 0x8A, 0x3E, 0xF1, 0x67,
};

size_t pcode_plain_length(std::span<const uint8_t> text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') return i + 1;
    return text.size();
}

namespace {

std::vector<uint8_t> transform(std::span<const uint8_t> in) {
    std::vector<uint8_t> out(in.begin(), in.end());
    uint8_t counter = 0;
    for (size_t i = pcode_plain_length(in); i < out.size(); ++i) out[i] = pcode_unscramble_byte(out[i], counter);
    return out;
}

}  // namespace

std::vector<uint8_t> pcode_scramble(std::span<const uint8_t> plain) { return transform(plain); }
std::vector<uint8_t> pcode_unscramble(std::span<const uint8_t> stored) { return transform(stored); }
