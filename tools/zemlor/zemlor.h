// The librarian's run: object libraries (.lib) and p-code libraries (.lpp).
//
//   zemlor [--edf=<message file>] <command> <library> [<file or member>...]
//
//   r   replace or add the files as members (a member's name is the file's
//       name without its directory); a new library is created
//   d   delete the named members
//   x   extract the named members (all without names) into files of their names
//   t   list the members and the names each defines (D) and references (R)
//   o   order: the named members first, in the order given, then the others
//       in their order before
//
// A library whose name ends in ".lpp" (any case) is a p-code library: its
// members are intermediate-code texts, stored scrambled; any other is an
// object library. Member order is kept. The library is written as a whole
// to a new file renamed over the old one; on any error nothing is written.
#pragma once

#include <string>
#include <vector>

// Runs zemlor on its arguments (argument 0 left out); the exit status.
int zemlor_main(const std::vector<std::string> &args);
