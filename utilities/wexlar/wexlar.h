// wexlar: clears the global flag of the listed names in object files.
//
//   wexlar [--edf=<file>] [--disl=<list>] [--emax=<n>] [--ver] [-name,name...]... [object...]
//
// Each object (default l.obj) is read whole, its SYM entries whose name is a
// listed name (or "_" and a listed name) and that define a global label lose
// the global flag, and the object is replaced through a new file renamed
// over it. An object with a malformed record is left as it was.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Rewrites one object held in memory; false (after a message) when a record
// is malformed, and `out` is then not to be used.
bool wexlar_rewrite(const std::vector<uint8_t> &in, const std::vector<std::string> &names, std::vector<uint8_t> &out,
                    const char *file);

int wexlar_main(const std::vector<std::string> &args);
