// P-code libraries (.lpp): the object-library directory (library.h) in front
// of intermediate-code module texts. A module text's first line (its version
// line, up to and including the first newline) is stored plain; every later
// byte is stored scrambled: an 8-bit counter starts at 0 after the version
// line and is increased before each byte; the stored byte is the plain byte
// XOR the counter XOR entry (counter & 31) of the 32-byte table below.
// Scrambling and unscrambling are the same operation.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

extern const std::array<uint8_t, 32> kPcodeScrambleTable;

// The length of the plain version line at the start of a module text
// (through its newline; the whole text when it has none).
size_t pcode_plain_length(std::span<const uint8_t> text);

// A stored module text from a plain one, and back.
std::vector<uint8_t> pcode_scramble(std::span<const uint8_t> plain);
std::vector<uint8_t> pcode_unscramble(std::span<const uint8_t> stored);

// Unscrambles one byte in a running reader: the counter is increased first.
inline uint8_t pcode_unscramble_byte(uint8_t stored, uint8_t &counter) {
    ++counter;
    return static_cast<uint8_t>(stored ^ counter ^ kPcodeScrambleTable[counter & 31]);
}
