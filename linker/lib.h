// Object libraries: a directory of the modules with the names each defines
// and references, then the modules. Pass 0 takes the modules that define
// symbols still undefined, scanning the directory again while a scan takes
// any; passes 1 and 2 read the modules taken.
//
// Library file (numbers little-endian whatever the target order):
//   head       u16 directory size, u16 module count
//   directory  per module: u16 symbol-list size, u16 symbol count,
//              u32 module length, 4 bytes unused, module name (NUL-ended),
//              symbol list: per symbol a flag byte (0 defines, else
//              references) and the name (NUL-ended)
//   modules    in directory order, from offset 4 + directory size
#pragma once

#include <vector>

// The number of library inputs of the command line (before pass 0).
void lib_set_count(unsigned count);

// Reads the library that is open as the current input, for the pass.
void lib_read(int pass);

// The modules of the library at an input index taken in pass 0, one flag
// per module in directory order (empty when pass 0 did not read its
// directory).
const std::vector<bool> &lib_taken(unsigned input_index);
