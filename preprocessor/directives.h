// What happens after a "#" at the start of a line.
#pragma once

#include <cstddef>
#include <cstdint>

// Carries out the directive after the "#"; `pending` is the number of
// blank lines not yet written. Returns the new count.
int do_directive(int pending);
// True while text is being output (not inside a false conditional group).
bool compiling();
// The number of conditionals open.
size_t open_conditionals();
// The line of the outermost open conditional; false when none is open.
bool open_conditional_line(int32_t *line);
// Assembler-source mode: called at the start of every text line that
// starts in column 1.
void kavrim_line();
