// IntSet: a set of pointer-sized unsigned numbers. Members 0 to 63 live in one
// 64-bit mask (register numbers, register classes and the pseudo registers
// of the code generator all fit there, so register sets never allocate);
// larger members (often the addresses of records) in a SkipList that keeps
// them in ascending numeric order. What the set shows of itself is that of a
// 32-bit mask beside the list: members 32 to 63 count with the larger ones
// (set_pick, set_hash, and their order in an iteration).
// Freed sets go to a pool of at most 8192 sets and are reused.
//
// The iteration idiom:
//     set_iter_end(s);
//     while (set_more(s)) { uintptr_t m = set_next(s); ... }
// set_next gives 0 both for the member 0 and at the end, so loops test
// set_more. Members below 32 come first in ascending order, then the larger
// ones in the order of the set's compare callback.
#pragma once

#include <cstdint>

#include "skiplist.h"
#include "vector.h"

// Compare callback over two pointers to members (the form vec_sort passes).
using SetCmpFn = VecCompareFn;

struct IntSet {
    SkipList *list;     // members above 63 (key and value both the member), or null
    Vector *iter;       // larger members in cmpfunc order while an iteration runs
    uint64_t mask;      // bit m set when m (0 to 63) is a member
    unsigned cursor;    // bit cursor of the iteration, 0 to 64
    unsigned id;        // serial number, new at every creation
    SetCmpFn cmpfunc;   // orders set_members and the iteration; may be null
    IntSet *pool_next;  // next set of the pool while this one lies there
};

IntSet *set_new(SetCmpFn cmpfunc);
void set_free(IntSet *s);
IntSet *set_clone(const IntSet *s);
void set_assign(IntSet *a, const IntSet *b);
void set_add(IntSet *s, uintptr_t m);
int set_remove(IntSet *s, uintptr_t m);
int set_member(const IntSet *s, uintptr_t m);
void set_clear(IntSet *s);
int set_empty(const IntSet *s);
unsigned set_size(const IntSet *s);
uint32_t set_hash(const IntSet *s);
uintptr_t set_pick(const IntSet *s);
Vector *set_members(const IntSet *s);

void set_union(IntSet *a, const IntSet *b);
void set_intersect(IntSet *a, const IntSet *b);
void set_diff(IntSet *a, const IntSet *b);
void set_symdiff(IntSet *a, const IntSet *b);
IntSet *set_union_new(const IntSet *a, const IntSet *b);
IntSet *set_intersect_new(const IntSet *a, const IntSet *b);
IntSet *set_diff_new(const IntSet *a, const IntSet *b);

int set_not_subset(const IntSet *a, const IntSet *b);
int set_superset(const IntSet *a, const IntSet *b);
int set_intersects(const IntSet *a, const IntSet *b);
int set_equal(const IntSet *a, const IntSet *b);
// Orders members as numbers.
int set_member_cmp(const void *a, const void *b);

void set_iter_end(IntSet *s);
uintptr_t set_first(IntSet *s);
uintptr_t set_next(IntSet *s);
int set_more(IntSet *s);
uintptr_t set_current(IntSet *s);

// Number of sets waiting in the pool.
unsigned set_pool_count();
constexpr unsigned kSetPoolMax = 8192;
