// Psect placement at the end of pass 1.
//
// Every psect gets a link address (the address code refers to, in bits for
// a bit psect) and a load address (where its bytes go), in this order:
// the -P options, then automatic placement of the psects of classes with
// address ranges, then default catenation of the rest after the last -P
// item. Automatic placement sorts the psects (higher spaces first, classes
// with less room first, chains of psects before single ones, larger first)
// and places each chain in one block of its class's free ranges, retrying
// its chained psects in reverse order before the next range.
//
// A -P option is a list of items separated by ",":
//   name[+name...][=[-](.|class|psect|address)][+min][%boundary][/load[+min]]
// where load is %boundary, ".", a class, a psect or an address. Kinds,
// cursors and targets carry over from item to item and option to option.
#pragma once

#include <cstdint>
#include <vector>

#include "classes.h"

struct LinkSymbol;
struct PsectRecord;

// Steps of the end of pass 1 that other parts of the link fill in.
struct PlaceHooks {
    // Call-graph frame layout, first of all; true when a frame psect grew.
    bool (*frames)() = nullptr;
    // The address-space map file of -V.
    void (*avmap)() = nullptr;
    // After placement: final symbol values and undefined symbols, the
    // output's psect and symbol records, the symbol file, the map head.
    void (*finish)() = nullptr;
};
void place_set_hooks(const PlaceHooks &hooks);

// Back to the state of a fresh link (the hooks stay).
void place_init();

// The end-of-pass-1 handler: commons, size fold, local psects merged, the
// master list, -P options, automatic placement, default catenation, the
// linker symbols.
void end_of_pass1();

// Places psect P with its chained psects in the free ranges of its class
// within the load addresses [lo, hi]; `top` prefers the top of a range.
// On success the ranges taken are cut out of `ranges`.
bool place_chain(RangeList &ranges, LinkSymbol *p, uint32_t lo, uint32_t hi, bool top);
// Returns a tentatively placed psect and its chained psects to unplaced.
void unroll(PsectRecord *r);
// Sorts the allocation list of automatic placement (records whose chain
// totals are known) into the order psects are placed in.
void sort_allocation_list(std::vector<PsectRecord *> &list);
// Default catenation at the placement cursors.
void def_cat(PsectRecord *r);

// The psects made for merged local psects, in creation order.
const std::vector<LinkSymbol *> &merged_psects();
