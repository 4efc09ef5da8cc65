// The main program: start-up, the main loop that turns input lines into
// output lines, line markers and blank lines, and the include list or
// dependency rule written at exit.
#pragma once

#include <string_view>

#include "prexel.h"

// One unit of text to the output: markers are dropped, and nothing is
// written in list-only mode.
void out_unit(Unit u);
// Bytes to the output, unless in list-only mode.
void out_text(std::string_view text);

// Writes a line marker for the current line; clears the need-marker flag.
void write_marker();
// Writes the n blank lines held back, or a marker in their place when there
// are more than 4 or a marker is due. Returns 0.
int flush_blank_lines(int n);

// The exit hook: writes the include list or dependency rule when one was
// asked for and closes the output.
void prexel_exit_hook(int status);

// The program. Never returns.
[[noreturn]] void prexel_main(int argc, char **argv);
