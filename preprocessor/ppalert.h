// Reports about 16-bit source text: the position of the current stream,
// narrowing of 16-bit texts for report arguments, and the built-in layout
// that echoes the source line with a caret under the current character.
//
// The position hook (the message system's pre-report hook) notes the current
// stream's line; the echo hook then writes that line once and lays the report
// out under it with a caret. Plain messages and formatted reports keep the
// usual layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "prexel.h"

// The low bytes of a 16-bit text, markers dropped. The result stays valid
// until the next call.
const char *alert_narrow(std::u16string_view text);

// The scanner read a new line into a file stream: it has not been echoed.
void source_line_changed();

// The number of reports laid out so far (each passes the pre-report hook).
unsigned reports_made();

// Pre-report hook: sets the position from the current stream.
void stream_position_hook();
// Echo hook: echoes the source line and builds the caret line when the
// position hook found the current character within it.
bool stream_echo_hook(unsigned number, int kind, const char *text);

// The echo of a source line: "<name>:\n" when the name differs from the
// last one echoed, then the line number in six places, ":", a tab and the
// line. Empty when this line was echoed already.
std::string echo_source_line(std::u16string_view line, std::u16string_view name, int32_t line_number);
// The line placed under the echo, without " (warning)" and the newline: the
// report text and a caret under the unit before `current` (tabs advance to
// the next multiple of 8).
std::string caret_line(std::u16string_view line, uint32_t current, std::string_view text);
