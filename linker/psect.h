// Psect records: the attributes, size and placement of every psect and
// class of a link. Pass 0 fills the attributes from PSECT, XPSECT, PSECTLIM
// and PSECTBOUND records; pass 1 makes up the sizes module by module.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "classes.h"

struct LinkSymbol;

struct PsectRecord {
    uint32_t link = 0;            // link address
    uint32_t load = 0;            // load address
    uint32_t boundary = 0;
    uint32_t limit = 0;
    uint32_t alignment = 0;
    uint32_t size = 0;            // pass 1: the offset of the current module's part; then the total
    uint32_t module_size = 0;     // the current module's part
    uint32_t allocated_length = 0;
    uint32_t common_size = 0;
    uint32_t selector = 0;
    uint32_t bounds_low = 0;
    uint32_t bounds_high = 0;
    LinkSymbol *owner = nullptr;
    std::vector<PsectRecord *> members;   // psects chained to this one
    uint32_t chain_total = 0;
    LinkSymbol *cls = nullptr;            // class symbol, or none
    RangeList ranges;                     // a class's free ranges
    uint8_t attribute = 0;
    uint8_t space = 0;
    uint8_t placement_space = 0;
    uint8_t scale = 1;
    uint8_t delta = 0;
    uint8_t placement_state = 0;
    uint8_t member_flag = 0;
    // Every psect chained below this one is chained to one psect only, so
    // nothing below is reached by another way (set once cycles are cut).
    bool tree_below = false;
    // Automatic placement: this psect or one chained below it is unplaced
    // and larger than every free range of its class, so no placement of
    // the chain from here can succeed (ranges only shrink while it runs).
    bool unfit_below = false;
    uint32_t range_total = 0;
    uint32_t index = 0;           // place in the list of all records
    // A psect appended to another by "-Pa+b": until placement ends, its link
    // address is its offset in that psect and its symbols count from there;
    // then it has addresses of its own and `own_address` is set.
    PsectRecord *appended_to = nullptr;
    bool own_address = false;
    // A global psect of a class with ranges: the copies kept per module, which
    // hold its parts and are placed in its stead.
    std::vector<PsectRecord *> module_copies;
};

// Calls visit(r) for R and every psect chained below it, each once, parents
// before their members and members in order. A visitor that returns a bool
// is not taken below a psect for which it returns false. The walk keeps its
// own stack, so a chain may be as long as the psects are many.
template <class Visit>
void chain_preorder(PsectRecord *r, Visit &&visit) {
    auto descend = [&visit](PsectRecord *p) {
        if constexpr (std::is_same_v<decltype(visit(p)), bool>) {
            return visit(p);
        } else {
            visit(p);
            return true;
        }
    };
    if (!descend(r) || r->members.empty()) return;
    std::vector<PsectRecord *> todo(r->members.rbegin(), r->members.rend());
    std::unordered_set<const PsectRecord *> seen{r};
    while (!todo.empty()) {
        PsectRecord *m = todo.back();
        todo.pop_back();
        if (!seen.insert(m).second) continue;
        if (descend(m)) todo.insert(todo.end(), m->members.rbegin(), m->members.rend());
    }
}

// A new record for a psect or class symbol (scale 8 for a bit psect),
// appended to the list of all records.
PsectRecord *psect_new(LinkSymbol *owner, bool bit_psect);
// Every record in creation order.
const std::vector<PsectRecord *> &psect_all();
void psect_init();

// The -C<psect>=<class> table, read from the options before pass 0.
void psect_class_option(const std::string &text);
// The class name the -C options give a psect, or null.
const char *psect_class_for(const char *psect);

// The names that occur in -P options, sorted; asked whether a psect is
// named by a placement.
void psect_collect_placement_names(const std::vector<std::string> &placements);
bool psect_named_by_placement(const char *name);

// Record handlers.
void psect_record();
void xpsect_record();
void psectlim_record();
void psectbound_record();
// TEXT in pass 1: the psect's part of the current module grows to the end
// of the record's data.
void text_scan();
void text_measure(uint32_t offset, const char *psect, uint32_t data_length);
// Every psect's module size folded into its size (an overlaid psect takes
// the larger of the two), and cleared.
void psect_fold_sizes();
// END in passes 1 and 2: the module's parts are folded into the sizes.
void psect_end_record();
// The records to which the current module adds (a nonzero module size), in
// creation order.
std::vector<PsectRecord *> psect_module_parts();
