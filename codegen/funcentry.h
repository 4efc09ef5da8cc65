// Function entry and return code and the small text helpers of templates.
#pragma once

#include <cstdint>

// "v", "b", "w", "t", "l" for sizes 0 to 4, "" for 5.
const char *sizeLetter(uint32_t size);
// Opening text of a byte selection of byte `index` for selector kind `kind`.
const char *bytePrefix(int index, int kind);
