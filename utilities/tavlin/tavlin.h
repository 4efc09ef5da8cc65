// tavlin: a line-numbered listing of a text file, tabs expanded.
//
//   tavlin [-H] [-T<width>] [-W<level>[!]] [--edf=<file>] [--disl=<list>]
//          [--msgdisable=<list>] [--emax=<n>] [--ver] [input [output]]
//
// Plain listings go to the output (or the standard output) as "%6ld: " and
// the line; -H writes an HTML page (a two-column table: number, text) and
// needs the output argument. The status is 1 after an error, 255 when an
// option or the output is refused.
#pragma once
#include <string>
#include <vector>

int tavlin_main(const std::vector<std::string> &args);
