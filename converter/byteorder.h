// Byte order, hex digits, LEB128 and the text helpers shared by the format units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The run-wide byte-order selector: 0 little-endian, 1 big-endian.
void bo_set(int selector);
int bo_get();

uint8_t get_byte(const uint8_t *p);
uint8_t *put_byte(uint8_t *p, uint32_t value);
uint16_t get16(const uint8_t *p);
uint32_t get32(const uint8_t *p);
uint64_t get64(const uint8_t *p);
uint8_t *put16(uint8_t *p, uint32_t value);
uint8_t *put32(uint8_t *p, uint32_t value);
uint8_t *put64(uint8_t *p, uint64_t value);

// Value of the first two characters as hex digits; 0xFFFF when either is not one.
// The text must hold at least two characters (a terminator counts as a non-digit).
uint32_t hex_byte(const char *text);
uint32_t hex_word(const char *text);

// LEB128 at a cursor. The readers never step past `end`; a value that runs into
// the end stops there.
int put_uleb128(uint8_t *&cursor, uint64_t value);
void put_sleb128(uint8_t *&cursor, int64_t value);
uint64_t get_uleb128(const uint8_t *&cursor, const uint8_t *end);
int64_t get_sleb128(const uint8_t *&cursor, const uint8_t *end);

// Position of the first case-blind occurrence of `pattern` in `text`; npos when
// the text is empty or holds none.
size_t find_nocase(std::string_view text, std::string_view pattern);

// --pathspec substitution.
void pathspec_set(std::string from, std::string to);
std::string pathspec_apply(std::string_view path);
