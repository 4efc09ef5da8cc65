// What each chip-dependent pass is told about the selected chip: the
// preprocessor's predefined macros and type sizes, the parser's qualifier
// keywords, the code generator's processor description, the assembler's chip
// name and program-memory ranges. Also the --chipinfo listing and the table
// of psect descriptions that the memory summary shows.
#pragma once

#include <cstdint>

#include "arglist.h"
#include "chipconfig.h"
#include "lists.h"
#include "options.h"
#include "vector.h"

// The defaults of --runtime and --opt.
constexpr uint32_t kRuntimeDefault = 0xFF99FFDF;
constexpr uint32_t kOptDefault = 0x50001;

// The driver's option values that the chip options read.
struct TargetValues {
    uint32_t runtime = kRuntimeDefault;
    uint32_t opt = kOptDefault;
    uint32_t opt_at_layout = kOptDefault;  // the --opt mask as the layout was finished
    uint32_t debugger = DEBUGGER_NONE;
    uint32_t addrqual = ADDRQUAL_IGNORE;
    int float_bits = 24;
    int double_bits = 24;
    const char *oscval_text = nullptr;  // the text of the oscval keyword
    uint32_t resetbits_addr = 0;
    const MemClass *code_class = nullptr;  // class CODE of the program space
};

// The oscillator value of the oscval keyword, read by codegen_chip_options
// for the start-up module.
extern uint32_t chip_oscillator_value;

// Bits needed to number `count` items (0 for 0 and 1).
unsigned bits_for_count(unsigned count);

// The values above from the driver's option state and the target layout.
TargetValues target_values();

// The option functions of the passes, for the current chip and the driver's
// option state.
void chip_macro_options(ArgList *list);
void parser_chip_options(ArgList *list);
void codegen_chip_options(ArgList *list);
void assembler_chip_options(ArgList *list, bool first, bool startup);
// The psect descriptions of the driver's memory spaces.
void psect_descriptions();
// The --chipinfo listing of every chip of the chip configuration file; with
// --html also the page "chipinfo.html" in the current directory.
void chip_info_listing();

// The same functions for a given chip and option values:
// Preprocessor: predefined macros and type sizes.
void chip_macro_options(ArgList *list, const ChipInfo *chip, const TargetValues &values);
// Parser: fixed options, then the qualifier keywords.
void parser_chip_options(ArgList *list, const ChipInfo *chip, const TargetValues &values);
// The qualifier options of an architecture: a new Vector of texts.
Vector *qualifier_options(uint32_t arch);
// Code generator (full run): floating-point forms and the processor
// description; reads the oscval text (message 930 when it is no number).
void codegen_chip_options(ArgList *list, const ChipInfo *chip, const TargetValues &values);
// Assembler: `first` for a user's assembly source (and a kept start-up
// module), `startup` for the start-up module.
void assembler_chip_options(ArgList *list, const ChipInfo *chip, const TargetValues &values, bool first,
                            bool startup);

// ---- --chipinfo ----

// The console listing, and with --html the device page as well.
struct ChipListing {
    int verbose;            // -V count: table form when above 0
    const char *html_page;  // path of "chipinfo.html"; null: no page
    unsigned cells;         // device cells on the page so far
};
void chip_list_head(ChipListing *listing);
// A ChipListFn: `argument` is the ChipListing. Always 0 (go on).
int chip_list_row(void *argument, ChipInfo *chip);
void chip_list_tail(ChipListing *listing);

// ---- Psect descriptions ----

// Describes the known psects in the classes of the space list; `chip` null
// when no chip is selected (the --memmap road).
void psect_describe(MemSpace *spaces, const ChipInfo *chip);
