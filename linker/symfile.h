// The symbol file and the symbol records of the output object.
//
// One routine, the symbol writer, writes every symbol line of the symbol
// file and at the same time the symbol's entry in the output object's SYM
// (or, with a -G selector expression, XSYM) records. Forms of the file:
//   -D<file>    short: "%4.4lX %s" for labels and undefined symbols;
//   -H          long: "name value [load-link]", path lines, "%locals";
//   -H+         long with each symbol's class and the "%segments" lines;
//   -H with -V  mapped: "SY"/"AS" symbol lines and "SG" segment lines
//               tagged with the address-space map's space names.
// Global symbols come at the end of pass 1, then the segment lines and
// "%locals", then in pass 2 each module's own symbols and the local entries
// of its SYM records, after the module's path.
#pragma once

#include <cstdint>

struct LinkSymbol;

// One symbol: name, value (in bytes), 16-bit flags and its psect (or the
// symbol it is relative to), or none.
void symfile_write(const char *name, uint32_t value, uint32_t flags, LinkSymbol *psect);

// Start of each module in pass 2: the module's own symbols get their final
// values (their psect's link address) and go to the writer.
void symfile_module_start();

// End of pass 1, after the global symbols: the segment lines and "%locals".
void symfile_segments();

// Back to the state of a fresh run.
void symfile_reset();
