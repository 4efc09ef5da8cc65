#include "lib.h"

namespace {
unsigned g_library_count = 0;
}  // namespace

void lib_set_count(unsigned count) { g_library_count = count; }

// No module is taken until the library directory is read against the
// symbol table.
void lib_read(int) {}
