// Memory classes and their free address ranges.
//
// A class is a named group of psects that may only be placed in the class's
// address ranges. The command line gives the ranges (-A), the class of a
// psect (-C), a class's delta (-D) and its boundary, alignment and limit
// (-S). Before placement every class range is gathered into one free list,
// the master list; ranges that end inside another range of the same space
// are marked TOP, and the areas that RESERVE and PSECTBOUND records claim are
// cut out. Placement then cuts every psect it places out of the master list;
// what is left is the unused memory of the map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PsectRecord;
struct LinkSymbol;

constexpr uint32_t RANGE_TOP = 1;   // placements in this range go from its top down

// One free range. Addresses and lengths are in delta units while delta mode
// is on, else in address units.
struct FreeRange {
    uint32_t link = 0;
    uint32_t length = 0;
    uint32_t extension = 0;   // addresses above the range, up to the top of its -A text
    uint32_t load = 0;
    PsectRecord *owner = nullptr;   // the class
    uint32_t flags = 0;
};
using RangeList = std::vector<FreeRange>;

// Back to the state of a fresh link.
void classes_init();

// The class options, applied after the options are read (before pass 0).
void class_range_option(const std::string &text);   // -A<class>=<ranges>
void class_delta_option(const std::string &text);   // -D<class>=<delta>
void class_bounds_option(const std::string &text);  // -S<class>=[boundary][,[alignment][,limit]]

// The classes that received ranges, in the order of their first -A option.
const std::vector<LinkSymbol *> &class_list();

// Delta mode: on after any -D class option; range operations then count in
// the delta units of each range's class.
bool delta_mode();
// A record's delta, 1 when none is set.
uint32_t delta_of(const PsectRecord *r);

// Adds a range to a list: the duplicate test (unless no_check), the SPACELIM
// clip of the owner's space, the owner's range total. `before` inserts it in
// front of that index of the list, else it is appended.
void add_range(RangeList &list, PsectRecord *owner, uint32_t link, uint32_t length, uint32_t extension,
               uint32_t load, bool no_check, int before = -1);
// Removes the load interval [low, high) of a space from every range of the
// list (emptied ranges stay with length 0).
void sub_range(RangeList &list, uint32_t low, uint32_t high, unsigned space);
// The load address of a link address of a space, by the master list as it
// was when it had been built (unchanged when no range holds the address).
uint32_t map_link_to_load(uint32_t address, unsigned space);

// Builds the master list: every class range, the TOP marks, the RESERVE
// areas removed.
void build_master_list();
RangeList &master_list();

// The space-top table: the highest end placed in each space (at most 16
// spaces; message 525 for a 17th).
struct SpaceTop {
    unsigned space;
    uint32_t end;
};
void space_top_raise(unsigned space, uint32_t end);
std::vector<SpaceTop> &space_tops();
