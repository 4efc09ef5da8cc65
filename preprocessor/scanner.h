// The scanner: every module reads its input through next_unit, and the
// small readers for identifiers, numbers and literals build on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "prexel.h"

using UnitSink = void (*)(Unit u);

// The next unit of input, 0 at the end of all input.
Unit next_unit();

// Raw mode: units come as read, without comment and splice processing.
void scanner_set_raw(bool on);
// Comment copying (-C): comment text goes to the output as it is read.
void scanner_set_comment_copy(bool on);

// The token buffer: the identifier read last, at most the identifier length
// limit of units. Sized by token_buffer_init once the limit is known.
void token_buffer_init(int limit);
std::u16string_view token_text();
// The identifier last read as written: its units past the identifier length
// too, which macro names do not look at but the parser does.
std::u16string_view token_whole_text();

// Reads the identifier starting with u into the token buffer; the unit
// after it is pushed back.
void read_identifier(Unit u);
// The count of stream changes (stream_changes) when the last unit of the
// identifier in the token buffer was read.
uint32_t token_end_changes();
// The next unit that is not a blank, paste marker or end-of-expansion separator.
Unit skip_blanks();
// Reads up to and including the end of the line (or the end of input).
void skip_line();
// The next unit that is not a paste marker or end-of-expansion separator.
Unit skip_separators();

// Passes the number that starts with u (a digit or ".") to sink; the unit
// that ended it is pushed back.
void scan_number(Unit u, UnitSink sink);
// Passes a literal that starts with its delimiter to sink; true when it was
// closed. A newline or the end of input ends it unclosed and stays unread.
bool scan_string(Unit delimiter, UnitSink sink);
