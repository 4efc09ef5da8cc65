// morvid: a paged cross-reference listing from the parser's records.
//
//   morvid [-F<prefix>] [-H<title>] [-L<lines>] [-P<columns>] [-O<file>]
//          [-S<stoplist>] [-X<prefix>] [--edf=<file>] [--disl=<list>]
//          [--msgdisable=<list>] [--emax=<n>] [--ver] input_file ...
//
// Record lines: "~file" starts the records of a source file, "#name line" a
// definition, "name line" a use. Every name is listed in byte order with its
// files and line numbers ("#" after a definition), on pages with a heading.
#pragma once
#include <string>
#include <vector>

int morvid_main(const std::vector<std::string> &args);
