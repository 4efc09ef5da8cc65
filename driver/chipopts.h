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
#include "vector.h"

// Keyword values of the options these functions read.
namespace tgt {
// --runtime
constexpr uint32_t kRuntimeInit = 0x1;
constexpr uint32_t kRuntimeClear = 0x2;
constexpr uint32_t kRuntimeKeep = 0x10;
constexpr uint32_t kRuntimeOsccal = 0x10000;
constexpr uint32_t kRuntimeResetbits = 0x20000;
constexpr uint32_t kRuntimeDownload = 0x40000;
constexpr uint32_t kRuntimeStackcall = 0x200000;
constexpr uint32_t kRuntimeOscval = 0x400000;
constexpr uint32_t kRuntimeDefault = 0xFF99FFDF;
// --opt
constexpr uint32_t kOptAsm = 0x1;
constexpr uint32_t kOptAsmfile = 0x2;
constexpr uint32_t kOptSpace = 0x40000;
constexpr uint32_t kOptDefault = 0x50001;
// --debugger
constexpr uint32_t kDebuggerNone = 0x1;
constexpr uint32_t kDebuggerOstik = 0x2;
constexpr uint32_t kDebuggerOstik2 = 0x4;
constexpr uint32_t kDebuggerOstik3 = 0x40;
// --addrqual
constexpr uint32_t kAddrqualReject = 0x8;
}  // namespace tgt

// The driver's option values that the chip options read.
struct TargetValues {
    uint32_t runtime = tgt::kRuntimeDefault;
    uint32_t opt = tgt::kOptDefault;
    uint32_t opt_at_layout = tgt::kOptDefault;  // the --opt mask as the layout was finished
    uint32_t debugger = tgt::kDebuggerNone;
    uint32_t addrqual = 0x1;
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
