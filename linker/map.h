// The map of -M: a text report of the link on standard output (which -M<file>
// points at the file), and with --udf and --ms the graphical memory map of
// the HTML information page.
//
// The banner and the command line come first (options), then the object-code
// version and machine lines of the first IDENT and the call graph; the rest
// is written here in three parts:
//   head    the memory spaces of --ms and the heading of the module table
//           (end of pass 1, after placement and the final symbol values);
//   module  one block per module at its END in pass 2, before its parts of
//           the psects are folded into their sizes;
//   tail    after pass 2: the commons, the TOTAL table of classes and psects
//           (which the driver reads for its memory summary), the psects
//           without class, the segments, the unused address ranges and the
//           symbol table.
// Addresses and sizes of psects and segments are written in units of the
// psect's delta.
#pragma once

// End of pass 1: the memory spaces and the module heading.
void map_head();

// END in pass 2: the current module's block (nothing without -M).
void map_module();

// End of pass 2: the commons' sizes folded in (with their block), then the
// tail of the map and the HTML memory map.
void map_end_of_pass2();
