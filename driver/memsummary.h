// Memory usage summary: reads the class table of the linker's map file into
// the driver's memory spaces and prints the reports the user reads after a
// build: the psect usage map, the use of every memory class, the memory
// summary per space, and the HEX file usage map copied from the usage log of
// the HEX editor.
//
// Map file class table (addresses and sizes in units of the psect's delta):
//
//   TOTAL           Name                               Link     Load   Length     Space
//           CLASS   CODE
//                   maintext                              7F9      7F9        7     0
//                   (one line per psect: name, link, load, length, space)
//   <empty line>                         after every class block
//           NON-CLASSED / SEGMENTS / an empty line    end of the table
//
// Reports go to a file when one is given; otherwise each line is printed
// through the message output (alert_print). The printer ends every line with
// a newline of its own.
#pragma once

#include <cstdint>
#include <cstdio>

#include "lists.h"

// Reads the class table of an open map file into the spaces. A class that no
// space holds is made (unit 0, range 0-0) in a space "OTHER" (number -1,
// empty description). Malformed lines are reported (162 with the line, then
// 1284 to 1288) and skipped; a read error is reported (1471).
void map_read(std::FILE *map, MemSpace **spaces);
// The same from a path; false, after message 141, when it cannot be opened.
bool map_read_file(const char *path, MemSpace **spaces);

// The reports. A null file prints through the message output; the HEX usage
// map goes to standard output then.
void psect_usage_map(std::FILE *out, MemSpace *spaces);
void class_usage(std::FILE *out, MemSpace *spaces);
// `torvik` selects the heading "Summary:" in place of "Memory Summary:".
void memory_summary(std::FILE *out, MemSpace *spaces, bool torvik);
void hex_usage_map(std::FILE *out, std::FILE *usage_log);

// Mode 0: the class usage; mode 1: the memory summary (the per-class lines are
// computed but not printed). Stores every listed space's used total.
void memory_usage(std::FILE *out, MemSpace *spaces, int mode, bool torvik);
