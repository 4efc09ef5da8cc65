// Host services the preprocessor needs that the support library does not
// offer yet: the exact-case existence test, reading arguments from the
// standard input, and the version banner. Each stands behind one function so
// that it can be replaced by the shared one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True when a file or directory of that name exists and its stored name is
// spelled exactly as the last component of the path.
bool pp_exists_exact(const char *path);

// The arguments read from the standard input: lines are split at blanks,
// tabs and newlines; single or double quotes group; a backslash that ends a
// line continues it. On a terminal the prompt "<name>> " is written first
// and the input ends with the first line that does not end in a backslash.
// Element 0 of the result is the empty text.
std::vector<std::string> pp_read_arguments(const char *prompt_name);

// The path as the host opens it: every "\" becomes "/".
std::string host_path(std::string_view path);

// Prints the version banner on the standard output.
void pp_version_banner(const char *component);
