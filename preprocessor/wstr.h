// Strings of 16-bit units ended by a 0 unit, and their conversion from and
// to byte strings. A unit's byte is its low byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "prexel.h"

// Copies at most n bytes into units; when a NUL comes first it is copied and
// the rest of the n units are set to 0. No terminator is added beyond n.
void wstr_from_bytes_n(Unit *out, const char *bytes, size_t n);
// Copies a NUL-terminated byte string into units, NUL included.
void wstr_from_bytes(Unit *out, const char *bytes);
// Copies the low byte of each unit, stopping after the first unit whose low byte is 0.
void wstr_to_bytes(char *out, const Unit *units);
// Decimal value of the leading ASCII digits (no sign, no blanks; 0 when none).
int32_t wstr_atoi(const Unit *units);
// Last position of unit u, or null.
const Unit *wstr_rchr(const Unit *units, Unit u);
// Compares unit by unit with the byte values: the difference of the first
// unequal pair, 0 when equal through the terminator.
int wstr_cmp_bytes(const Unit *units, const char *bytes);

// Conversions to and from the standard containers.
UnitString units_from_bytes(std::string_view bytes);
// The low bytes of the units, markers dropped.
std::string bytes_from_units(std::u16string_view units);
