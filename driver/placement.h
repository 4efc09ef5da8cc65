// What the selected chip asks of the link and of the image tools: the
// linker's placement options (reset vector, interrupt entry, configuration
// word, ID locations, EEPROM data, oscillator constant, functions placed at
// absolute addresses), the fill and break options of the image tools, the
// instruction code that wraps a checksum, the COFF switch of the debug
// converter, and the names of the C and p-code libraries the driver adds.
//
// Placement options go through the linker-option merge (merge_linker_option),
// so a user's -L-P option of the same psect takes their place; they are the
// configurable items of the linker's command line.
#pragma once

#include <cstdint>

#include "arglist.h"
#include "stringcache.h"
#include "vector.h"

// Called before every linker run. The first call (the prelink) does nothing;
// later calls place each function that the prelink's symbol file shows with
// a "<f>_absaddr" symbol at that address and reserve its code.
void absolute_function_placement(ArgList *list);
// Forgets that the prelink has been seen (a new build).
void absolute_function_placement_reset();

// The placement options of the prelink and of the final link (the same).
void link_placement_options(ArgList *list);
void final_link_placement_options(ArgList *list);

// The object-to-HEX converter's fill option, for the binary output kind only.
void fill_option(ArgList *list, uint32_t output_kind);
// The HEX editor's default fill (with the runtime keyword download) and its
// break options at the default ID-location and configuration-word addresses.
void hex_fill_and_break_options(ArgList *list);
// The instruction code that wraps each checksum byte: 8 on Qel12, 0x34 on
// Qel14, 0 (none) on Qel14E.
uint32_t checksum_code_default();
// "-k" at the front of the debug converter's arguments for the velcof kind.
void debug_velcof_option(ArgList *list, uint32_t output_kind);

// Library names by the --double size: "zvqel--<name>" for 24 bits,
// "zvqel-d<name>" for 32 bits.
InternedString clib_name(const char *name);
InternedString plib_name(const char *name);
// The chip's EEPROM p-code library in the installation's lib directory (a new
// Vector; empty for a chip without EEPROM).
Vector *eeprom_plib_names();
// What the target adds to the link and to the code generator's libraries:
// nothing (new empty Vectors; null for the p-code libraries).
Vector *extra_link_objects();
Vector *extra_link_libraries();
Vector *extra_codegen_plibs();
