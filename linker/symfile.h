// The symbol writer: every symbol that the link passes on goes through it,
// into the symbol records (SYM, or XSYM with a selector expression) of the
// output object.
#pragma once

#include <cstdint>

struct LinkSymbol;

// One symbol: name, value (in bytes), 16-bit flags and its psect (or the
// symbol it is relative to), or none.
void symfile_write(const char *name, uint32_t value, uint32_t flags, LinkSymbol *psect);
