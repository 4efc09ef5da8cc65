// The preprocessor's text units and the state of its main program.
//
// All text is held in 16-bit units: a unit below 256 is an input byte; the
// few values above 255 are markers that macro expansion puts into the text.
// They never reach an output: every writer drops units above 255.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "hash.h"

using Unit = char16_t;
using UnitString = std::u16string;

// Markers.
constexpr Unit kStringise = 0x7F1C;  // in a body: the next unit is a parameter to stringise
constexpr Unit kNoExpand = 0x7F1D;   // before an identifier that must not be expanded
constexpr Unit kPaste = 0x7F1E;      // in a body: join the tokens on both sides
constexpr Unit kEndExpansion = 0x7F1F;  // returned after the last unit of an expansion
constexpr Unit kParam0 = 0x7F7F;     // parameter i is kParam0 + i
constexpr int kMaxParamCode = 32;

inline bool is_param_code(Unit u) { return u >= kParam0 && u <= kParam0 + kMaxParamCode; }
// True for the units that may be written to an output (the input bytes).
inline bool is_output_unit(Unit u) { return u < 0x100; }

// Process-wide state of the main program and its options.
struct PrexelState {
    // Output.
    FILE *out = nullptr;          // the preprocessed text (standard output or the output file)
    const char *out_name = "-";   // for messages about writing it
    bool need_marker = false;     // the output's line count may no longer match the input
    bool in_asm = false;          // inside an #asm block
    bool have_marker_name = false;
    UnitString marker_name;       // file name of the last marker that carried one
    int32_t line = 0;             // current line number
    int32_t depth = 0;            // expansions in progress

    // Include list and dependency rule.
    bool list_only = false;       // -L alone: only the include list is written
    FILE *list_file = nullptr;    // where the list or rule goes at exit
    const char *list_name = nullptr;  // -L<file> or -LM-<file>
    bool rule_mode = false;       // -LM-<file>: a make rule instead of a list
    bool rule_head_done = false;  // the rule's target and source were written
    const char *source_name = ""; // -F name, else the input name
    HashTable *include_names = nullptr;  // every include file opened (path -> path)

    // Options.
    const char *forced_source = nullptr;  // -F
    bool keep_comments = false;   // -C
    bool use_formats = false;     // -E<digit> other than 0: message formats on
    bool kavrim = false;          // assembler-source mode
    unsigned emax = 10;           // --emax
    int ident_limit = 31;         // -N after clamping: units of an identifier kept
};

extern PrexelState pp;
