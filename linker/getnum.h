// The number syntax of the linker's options: an optional "0x" prefix, a run
// of hexadecimal digit characters, then a radix suffix "H"/"h" (hexadecimal)
// or "O"/"o"/"Q"/"q" (octal), which is consumed. Without a suffix the number
// is hexadecimal after "0x", else decimal, where a last digit "D"/"d" is a
// decimal suffix. Values wrap in 32 bits.
#pragma once

#include <cstdint>

// Reads a number at *cursor. On success stores it, moves the cursor past the
// number and its suffix and returns true. On failure the result is left
// untouched: false with the cursor unchanged when no number starts there, or
// with the cursor past the digits when a digit is invalid for the radix.
bool get_num(const char **cursor, uint32_t *result);
