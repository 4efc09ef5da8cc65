// Doubly linked list of untyped pointers with a node count. The list owns its
// header and nodes (zeroed blocks, freed by the list), never the data.
#pragma once

#include <cstdint>

#include "vector.h"

struct LListNode {
    void *data;
    LListNode *prev;
    LListNode *next;
};

// l_size always equals the number of nodes reachable from first; last is the
// node whose next is null. An empty list has neither node.
struct LList {
    uint32_t l_size;
    LListNode *first;
    LListNode *last;
};

// Visitor: gets the caller's argument and a node's data (or the node itself
// for llist_walk with LLIST_WALK_NODES); a nonzero result stops the walk.
using LListFn = int (*)(void *arg, void *data);
// Comparison of two data pointers: negative, zero or positive.
using LListCompareFn = int (*)(const void *a, const void *b);

// Flags of llist_walk.
enum : unsigned {
    LLIST_WALK_BACKWARD = 0x1,  // follow prev instead of next
    LLIST_WALK_NODES = 0x2,     // hand the function the node, not its data
};

LList *llist_new();
void llist_free(LList *l);
void llist_clear(LList *l);
LList *llist_copy(const LList *l);

void llist_push_front(LList *l, void *data);
void llist_push_back(LList *l, void *data);
void llist_insert_after(LList *l, LListNode *node, void *data);
void llist_insert_before(LList *l, LListNode *node, void *data);
// Unlinks and frees the node; returns its data.
void *llist_remove(LList *l, LListNode *node);

// Move every node of `other` to the front / end of `l` and free other's header.
void llist_prepend_list(LList *l, LList *other);
void llist_append_list(LList *l, LList *other);
// Detach the nodes before / after `node` into a new list.
LList *llist_split_before(LList *l, LListNode *node);
LList *llist_split_after(LList *l, LListNode *node);

LListNode *llist_first(const LList *l);
LListNode *llist_last(const LList *l);
LListNode *llist_next(const LListNode *node);
void *llist_data(const LListNode *node);
void llist_set_data(LListNode *node, void *data);
uint32_t llist_size(const LList *l);
bool llist_is_empty(const LList *l);

// Calls fn(arg, data) for each node in order; returns the first nonzero
// result, else 0.
int llist_for_each(const LList *l, void *arg, LListFn fn);
int llist_for_each_reverse(const LList *l, void *arg, LListFn fn);
int llist_walk_forward_from(const LList *l, LListNode *node, void *arg, LListFn fn);
int llist_walk_backward_from(const LList *l, LListNode *node, void *arg, LListFn fn);
// From `start`, forward or backward (flags), wrapping around at the ends of
// the list, until `end` has been visited. A walk never visits more nodes
// than the list holds, so an end node outside the list ends it after one lap.
int llist_walk(const LList *l, LListNode *start, LListNode *end, void *arg, LListFn fn, unsigned flags);

// Inserts the data of the sorted list `other` into the sorted list `l`, each
// before the first node that compares greater; `other` is left as it was.
void llist_merge_sorted(LList *l, const LList *other, LListCompareFn compare);
Vector *llist_to_vector(const LList *l);
void llist_sort(LList *l, LListCompareFn compare);
