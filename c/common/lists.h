// Target memory: memory spaces, their classes, and sorted lists of address
// ranges, with the range text that carries a class's ranges
// between the driver and its passes.
//
// A range list is a pointer to its first MemRange (null: empty), sorted by
// low address with disjoint ranges. Each insertion chooses its shape: in merge
// mode ranges that overlap or touch become one; in non-merge mode touching
// ranges stay separate (banks and pages keep their boundaries) and only
// overlaps are resolved.
//
// A class holds three lists, selected by number: 0 the addresses of the
// class, 1 those reserved in it, 2 those already used. "Available" is
// ranges minus reserved, "free" is available minus used; every size, bound
// and containment query of a class works on the available list. Derived lists
// (subtractions, intersections, copies) belong to the caller, who frees them
// with mr_free.
//
// Records come from alloc_mem; names and texts are interned.
#pragma once

#include <cstdint>

#include "rangetext.h"
#include "stringcache.h"

// Address units of spaces, classes and psects.
enum AddrUnit : int { UNIT_NONE = 0, UNIT_BIT = 1, UNIT_BYTE = 2, UNIT_WORD = 3 };

// List numbers of a class.
enum : int { MC_RANGES = 0, MC_RESERVED = 1, MC_USED = 2, MC_LIST_COUNT = 3, MC_PROBE = 3 };

// Space numbers as the driver assigns them for a chip.
enum : int32_t {
    MS_OTHER = -1,
    MS_PROGRAM = 0,
    MS_DATA = 1,
    MS_EEPROM = 2,
    MS_CONFIG = 3,
    MS_IDLOC = 4,
};

struct MemRange {
    uint32_t lo;
    uint32_t hi;  // inclusive
    MemRange *next;
};

// A psect recorded in a class. Programs that keep more about a psect put this
// record first in their own and chain through the same next field.
struct MemPsect {
    InternedString name;
    int unit;  // a row of the program's unit table
    InternedString text;
    uint32_t length;
    uint32_t link;
    uint32_t load;
    MemPsect *next;
};

struct MemSpace;

struct MemClass {
    InternedString name;
    int unit;
    MemPsect *psects;
    uint32_t offset;  // the number after "/" of a range text
    uint32_t n;       // the third number of a range text
    MemRange *lists[MC_LIST_COUNT];
    uint8_t hidden;   // for the program's own use
    MemClass *next;
    MemSpace *space;
};

struct MemSpace {
    InternedString name;
    int32_t number;
    InternedString description;
    MemClass *classes;  // in creation order
    int unit;
    MemSpace *next;
    uint8_t cleared;      // set once the ranges of the space were freed
    uint32_t used_total;  // for the program's own use
    uint8_t hidden;       // for the program's own use
};

// ---- Range lists ----

// Adds [lo, hi]. A chunk size above 0 and at most the range's size enters the
// range as pieces of that many addresses (the last piece the remainder).
void mr_add(MemRange **mrp, uint32_t lo, uint32_t hi, uint32_t chunk, bool merge);
// Every address of a that no range of b holds (a copy of a when b is null).
MemRange *mr_subtract(const MemRange *a, const MemRange *b);
// The overlaps of a and b.
MemRange *mr_intersect(const MemRange *a, const MemRange *b);
MemRange *mr_copy(const MemRange *list);
void mr_free(MemRange *list);
// Frees the list; returns the number of addresses it held.
uint64_t mr_free_size(MemRange *list);
// Writes, for range i of the list, the assembler symbols __L<name><i> (low)
// and __H<name><i> (high + 1) on standard output.
void mr_print_bounds(const MemRange *list, const char *name);

// ---- Spaces ----

// The space of that name in *list; else a new one appended to the list.
MemSpace *ms_new(MemSpace **list, int32_t number, const char *name, const char *description, int unit);
// The first space of that name, ignoring letter case.
MemSpace *ms_find(MemSpace *list, const char *name);
// The first class of that name in the space or in any space after it.
MemClass *ms_find_class(MemSpace *space, const char *name);
// Adds [lo, hi] to list `list` of every class; merge mode when chunk is 0.
void ms_add_range(MemSpace *space, int list, uint32_t lo, uint32_t hi, uint32_t chunk);
void ms_clear_ranges(MemSpace *space);
void ms_free_classes(MemSpace *space);
void ms_clear_used(MemSpace *space);
void ms_unlink_class(MemSpace *space, MemClass *mc);
uint64_t ms_size(const MemSpace *space);
bool ms_has_address(const MemSpace *space, uint32_t address);
// Over the spaces of a list with that number (-1: every space).
bool ms_list_has_address(const MemSpace *list, int32_t number, uint32_t address);
// Adds every used range of each class to the reserved list of every class of
// the space (merge mode), then frees the used lists.
void ms_used_to_reserved(MemSpace *space);
// Unlinks the space from the list and frees the record (its classes stay
// with the caller).
void ms_remove(MemSpace **list, MemSpace *space);
// Puts `replacement` in the place of `old` in the list and frees the record old.
void ms_replace(MemSpace **list, MemSpace *old, MemSpace *replacement);
// A deep copy of a space list: its classes with their lists 0 and 1.
MemSpace *ms_copy_all(const MemSpace *list);
// Frees every space of the list with its classes; the list becomes empty.
void ms_free_all(MemSpace **list);

// ---- Classes ----

// The class of that name in the space (unchanged); else a new one.
MemClass *ms_class(MemSpace *space, const char *name, int unit, uint32_t offset, uint32_t n);
// Adds [lo, hi] to a list of the class; merge mode when chunk is 0.
void mc_add_range(MemClass *mc, int list, uint32_t lo, uint32_t hi, uint32_t chunk);
// Adds [lo, hi], [lo + step, hi + step], ... while the start stays below the
// highest address of list 0, each in pieces of `step` in non-merge mode.
void mc_add_repeated(MemClass *mc, int list, uint32_t lo, uint32_t hi, uint32_t step);
uint32_t mc_low(const MemClass *mc);   // 0xFFFFFFFF when nothing is available
uint32_t mc_high(const MemClass *mc);  // 0 when nothing is available
uint64_t mc_size(const MemClass *mc);
// 1 when one available range holds both pair->lo and pair->hi.
int mc_contains(const MemRange *pair, const MemClass *mc);
bool mc_has_address(const MemClass *mc, uint32_t address);
uint32_t mc_top(const MemClass *mc);  // highest address of list 0
void mc_clear_lists(MemClass *mc);
// Replaces list 0 by its overlap with other's list 0; with take_reserved the
// class also gets a copy of other's reserved list in place of its own.
void mc_intersect_ranges(MemClass *mc, const MemClass *other, bool take_reserved);
// Moves the range of list 0 that starts at `start` to begin at new_start and
// end at new_end (0: keep its length). False when no range starts there.
bool mc_move_range(MemClass *mc, uint32_t start, uint32_t new_start, uint32_t new_end);
// The smallest and largest free ranges (the first of equal sizes).
bool mc_smallest_free(const MemClass *mc, MemRange *out);
bool mc_largest_free(const MemClass *mc, MemRange *out);
// Takes `size` addresses from the free list: the first free range of exactly
// that size, else the first larger one, cut from its top or its bottom. With
// list 1 or 2 the block is added (merge mode) to that list of every class of
// the space and *out receives the block; with list 3 (MC_PROBE) nothing is
// taken and *out receives the free range found. Any other list draws message
// 1314. Returns false when nothing was found.
bool mc_alloc(MemSpace *space, MemClass *mc, uint32_t size, int list, bool from_top, MemRange *out);
bool mc_alloc_bottom(MemSpace *space, MemClass *mc, uint32_t size, int list, MemRange *out);
// A deep copy of a chain of classes with lists 0 and 1, owned by `space`.
MemClass *mc_copy_classes(const MemClass *chain, MemSpace *space);
void mc_free_classes(MemClass *chain);

// ---- Range text ----

// The available ranges as "<prefix><name>=<ranges>" (empty text when nothing
// is available). Numbers print as "0<hex>h"; equal touching ranges print as
// one run "lo-hi x<count>"; a class with n prints every range as
// "lo-(lo+n-1)-hi"; a class with an offset appends "/(offset+lo)".
InternedString mc_ranges_text(const MemClass *mc, const char *prefix, const char *name);
// The same text for the class's ranges clipped to [lo, hi].
InternedString mc_bank_ranges_text(const MemClass *mc, const char *prefix, const char *name, uint32_t lo,
                                   uint32_t hi);
// Adds the ranges of a class-form range text to list 0 (non-merge)
// and takes over its third number and offset. Returns true when the text was
// well formed.
bool mc_parse_ranges(MemClass *mc, const char *text);

// ---- Psects ----

void mc_add_psect(MemClass *mc, const char *name, int unit, const char *text, uint32_t link, uint32_t load,
                  uint32_t length);
void mc_psect_append(MemPsect *chain, MemPsect *record);
// The text of the first psect whose name begins with `name` less a trailing
// number (text12 finds text; bank_1 stays bank_1). Null when none.
InternedString mc_psect_base_text(const MemPsect *chain, const char *name);
// The unit of the first psect whose whole name begins the given name.
int mc_psect_unit(const MemClass *mc, const char *name);
// Sum of the lengths of the psects whose unit is a row 0 to 4 of the unit table.
uint64_t mc_psect_total(const MemClass *mc);
MemPsect *mc_find_psect(const MemClass *mc, const char *name);
MemPsect *mc_lookup_psect(const MemClass *mc, const char *name);  // null arguments allowed
// Sorts the psects by link address (key 1), load address (2) or length (3),
// keeping the order of equal keys.
void mc_sort_psects(MemClass *mc, int key);

// ---- Helpers ----

uint32_t unit_convert(uint32_t value, int from, int to);
double percent_of(uint32_t a, uint32_t b);
