// Object libraries: a directory of the modules with the names each defines
// and references, then the modules. Pass 0 takes the modules that define
// symbols still undefined; passes 1 and 2 read the modules taken.
#pragma once

// The number of library inputs of the command line (before pass 0).
void lib_set_count(unsigned count);

// Reads the library that is open as the current input, for the pass.
void lib_read(int pass);
