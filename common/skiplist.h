// SkipList: an ordered map from one machine word (the key) to another (the
// value). Nodes are ordered by the hash callback's 32-bit result, compared as
// unsigned numbers, and then by the compare callback; two keys are the same
// when their hashes are equal and compare gives 0. With the default callbacks
// the order is ascending numeric order of the low 32 bits of the key, then of
// the whole key.
//
// Keys and values are pointer-sized integers, so records can be stored by
// their address; the list never frees them. Orders are never computed by
// subtraction, which would wrap for words further apart than the result type.
//
// Nodes have 1 to 16 forward levels; each further level is drawn with
// probability 1/4 and a new node is at most one level above the list.
#pragma once

#include <cstdint>

#include "vector.h"

using SkipHashFn = uint32_t (*)(uintptr_t key);
using SkipCmpFn = int (*)(uintptr_t a, uintptr_t b);
using SkipForeachFn = void (*)(uintptr_t data, uintptr_t key, uintptr_t value);

constexpr int kSkipMaxLevel = 16;

// One entry. The node is allocated with exactly `level` forward slots, which
// follow the record in memory (see skip_forward).
struct SkipNode {
    uintptr_t value;
    uintptr_t key;
    uint32_t hash;
    int level;
};

struct SkipList {
    SkipNode *header;                   // 16 forward slots; its level is the list's
    SkipNode *update[kSkipMaxLevel];    // scratch of insert and delete
    unsigned count;
    SkipHashFn hash;
    SkipCmpFn compare;
};

// The forward slots of a node.
inline SkipNode **skip_forward(SkipNode *n) { return reinterpret_cast<SkipNode **>(n + 1); }

SkipList *skiplist_new(SkipHashFn hash, SkipCmpFn compare);
int skiplist_insert(SkipList *list, uintptr_t key, uintptr_t value);
uintptr_t skiplist_find(const SkipList *list, uintptr_t key);
uintptr_t skiplist_delete(SkipList *list, uintptr_t key);
uintptr_t skiplist_first(const SkipList *list);
unsigned skiplist_count(const SkipList *list);
Vector *skiplist_values(const SkipList *list);
Vector *skiplist_keys(const SkipList *list);
int skiplist_foreach(const SkipList *list, uintptr_t data, SkipForeachFn fn);
SkipList *skiplist_copy(const SkipList *list);
void skiplist_clear(SkipList *list);
void skiplist_free(SkipList *list);
// The level of the whole list (1 for a new or cleared list).
int skiplist_level(const SkipList *list);

uint32_t skiplist_identity(uintptr_t key);
int skiplist_cmp_default(uintptr_t a, uintptr_t b);
// h = 2h + c over the characters (signed bytes), the terminating zero included.
uint32_t skiplist_string_hash(uintptr_t text);

// The random levels are seeded from the time on the first draw of the
// process; a test seeds them itself to make the node levels repeatable.
void skiplist_seed(unsigned seed);
