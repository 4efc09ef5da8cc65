// Macro definition and expansion.
//
// A macro body is kept encoded (see prexel.h for the markers): parameters
// as parameter codes, "#" before an operand as the stringise marker, "##"
// as the paste marker. Expansion does not build the result as a string: the
// body is pushed as a new input stream, whose parameter codes the scanner
// replaces by the argument texts as it reads them, so the result is rescanned
// simply by reading on.
#pragma once

#include <cstdint>
#include <string_view>

#include "prexel.h"

struct MacroDef;

// Limits.
constexpr int kMaxParams = 31;                 // parameters of a macro, arguments of a call
constexpr size_t kArgBufferSize = 65536;       // units of the argument buffer
constexpr size_t kExpansionSize = 8192;        // units of an expansion stream (one is the end)
constexpr size_t kMaxPasteLength = 32767;      // units of a pasted text
constexpr int32_t kMaxExpansionDepth = 1000;   // nested expansions

// The rest of a #define line, and of an #undef line.
void do_define();
void do_undef();

// Offers the identifier starting at u for expansion and returns the first
// unit that is to be processed. When the result is a letter, the identifier
// is in the token buffer.
Unit expand_at(Unit u);
// Counts the expansions made.
uint32_t expansions_made();
// Expands one occurrence of m (just looked up): true when it was expanded,
// false when the name is to be left as it is.
bool expand_macro(MacroDef *m);
// Joins the token that starts with u (an identifier: the token buffer) with
// the one after a paste marker; true when a paste was done, and the joined
// text is then the next input.
bool paste_tokens(Unit u);
// The same with the left operand given as text.
bool paste_text(std::u16string_view left);
// Reads the identifier starting with u into the token buffer and looks it
// up. A macro whose expansion is being read counts as absent, except from a
// pushed text right above an expansion of that very macro.
MacroDef *lookup_macro_at(Unit u);
// The scanner met parameter code i in an expansion: pushes its argument.
void push_argument(int i);
// Appends u to the argument buffer (end-of-expansion separators dropped).
void save_arg_unit(Unit u);

