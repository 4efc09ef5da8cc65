// The class table of the linker's map file, written by the linker and read
// back by the driver's memory summary. Figures are in units of each psect's
// delta.
//
//   TOTAL           Name                               Link     Load   Length     Space
//           CLASS   CODE
//                   maintext                              7F9      7F9        7     0
//                   (one line per psect: name, link, load, length, space)
//   <empty line>                         after every class block
//           NON-CLASSED / SEGMENTS / an empty line    end of the table
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// ---- Writing -----------------------------------------------------------------------

extern const char *const kMapTotalHeading;   // with its newline
extern const char *const kMapNonClassed;     // with its newline
// "        CLASS   name" (15 characters at most), with the bounds when given; a newline.
std::string mapc_class_line(std::string_view name, bool with_bounds, uint32_t low, uint32_t high);
// A psect line: name (30 characters at most), link (blanks when `relocatable`),
// load, length, then the space: by name when `space_name` is given, else by number.
std::string mapc_psect_line(std::string_view name, bool relocatable, uint32_t link, uint32_t load, uint32_t length,
                            const char *space_name, unsigned space);
// The same layout with the name column left empty and the space column alone.
std::string mapc_space_column(const char *space_name, unsigned space);

// ---- Reading -----------------------------------------------------------------------

struct MapPsectRow {
    std::string name;
    uint32_t link = 0, load = 0, length = 0;
};
struct MapClassBlock {
    std::string name;
    std::vector<MapPsectRow> psects;
};

// Reads the class table of an open map file: the columns are found from the
// TOTAL heading. Malformed lines are reported (162 with the line, then 1284
// for a class line without a name, 1285 to 1288 with the column a psect line
// lacks) and skipped; a read error is reported (1471). False when the file
// has no TOTAL heading.
bool mapc_read(std::FILE *map, std::vector<MapClassBlock> &classes);
