#include "set.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "check.h"

namespace {
constexpr const char *kModule = "set";

IntSet *g_pool = nullptr;
unsigned g_pool_count = 0;
unsigned g_serial = 0;

// Members 0 to 63 live in the mask; of those, 32 to 63 count with the larger
// members wherever the order or the choice of members shows.
constexpr unsigned kMaskBits = 64;
constexpr unsigned kLowBits = 32;
bool small(uintptr_t m) { return m < kMaskBits; }
uint32_t low_mask(const IntSet *s) { return static_cast<uint32_t>(s->mask); }
uint32_t high_mask(const IntSet *s) { return static_cast<uint32_t>(s->mask >> kLowBits); }

// The larger members are ordered as whole numbers: the hash is the part of
// the word above its low 32 bits (0 for members that fit 32 bits), the
// compare callback the default one.
uint32_t order_hash(uintptr_t m) {
    if constexpr (sizeof(uintptr_t) > 4) return static_cast<uint32_t>(static_cast<uint64_t>(m) >> 32);
    return 0;
}

SkipList *new_list() { return skiplist_new(order_hash, nullptr); }
uint64_t bit(uintptr_t m) { return uint64_t{1} << m; }

unsigned large_count(const IntSet *s) { return s->list ? skiplist_count(s->list) : 0; }

// Numeric order: the mask's members 32 to 63 come before every member of the
// list, so an iteration reads them straight from the mask.
bool numeric_order(const IntSet *s) { return s->cmpfunc == set_member_cmp; }

uintptr_t slot_member(const void *slot) {
    uintptr_t m;
    std::memcpy(&m, slot, sizeof m);
    return m;
}

// A set from the pool, or a new one; its skip list (a cleared one kept in
// the pool) is left in place.
IntSet *take(SetCmpFn cmpfunc) {
    IntSet *s = g_pool;
    if (s) {
        g_pool = s->pool_next;
        --g_pool_count;
        s->pool_next = nullptr;
        s->mask = 0;
    } else {
        s = alloc_new<IntSet>();
    }
    s->cmpfunc = cmpfunc;
    s->id = ++g_serial;
    return s;
}

// The members of a set's list in list order (empty without a list).
Vector *large_members(const IntSet *s) { return s->list ? skiplist_values(s->list) : vec_new(); }

// Appends the mask's members from..63 to a vector, in ascending order.
void push_mask_members(Vector *v, const IntSet *s, unsigned from) {
    for (uint64_t rest = from < kMaskBits ? s->mask >> from << from : 0; rest != 0; rest &= rest - 1)
        vec_push(v, vec_int(static_cast<int>(std::countr_zero(rest))));
}

void require_cmpfunc(const IntSet *s, int line) {
    if (s->cmpfunc == nullptr) check_failed("sp->cmpfunc != NULL", kModule, line);
}

// The iteration vector: the list's members, and in any order but the numeric
// one the mask's members 32 to 63 too, sorted with cmpfunc.
void build_iter(IntSet *s, int line) {
    require_cmpfunc(s, line);
    s->iter = large_members(s);
    if (!numeric_order(s)) push_mask_members(s->iter, s, kLowBits);
    vec_sort(s->iter, s->cmpfunc);
}

// Whether larger members are left for the iteration vector to give.
bool vector_members(const IntSet *s) { return s->list || (!numeric_order(s) && high_mask(s) != 0); }

// Every member of `a` is in `b`.
bool subset(const IntSet *a, const IntSet *b) {
    if ((a->mask & ~b->mask) != 0) return false;
    if (large_count(a) == 0) return true;
    if (large_count(b) == 0) return false;
    for (SkipNode *n = skip_forward(a->list->header)[0]; n; n = skip_forward(n)[0])
        if (!skiplist_find(b->list, n->key)) return false;
    return true;
}
}  // namespace

unsigned set_pool_count() { return g_pool_count; }

IntSet *set_new(SetCmpFn cmpfunc) { return take(cmpfunc); }

void set_free(IntSet *s) {
    if (!s) return;
    set_iter_end(s);
    if (g_pool_count >= kSetPoolMax) {
        skiplist_free(s->list);
        std::free(s);
        return;
    }
    if (s->list) skiplist_clear(s->list);
    s->mask = 0;
    s->pool_next = g_pool;
    g_pool = s;
    ++g_pool_count;
}

IntSet *set_clone(const IntSet *a) {
    IntSet *s = take(a->cmpfunc);
    skiplist_free(s->list);
    s->list = a->list ? skiplist_copy(a->list) : nullptr;
    s->mask = a->mask;
    return s;
}

void set_assign(IntSet *a, const IntSet *b) {
    if (a == b) return;
    a->mask = b->mask;
    skiplist_free(a->list);
    a->list = large_count(b) != 0 ? skiplist_copy(b->list) : nullptr;
}

void set_add(IntSet *s, uintptr_t m) {
    if (small(m)) {
        s->mask |= bit(m);
        return;
    }
    if (!s->list) s->list = new_list();
    skiplist_insert(s->list, m, m);
}

int set_remove(IntSet *s, uintptr_t m) {
    if (small(m)) {
        if (!(s->mask & bit(m))) return 0;
        s->mask &= ~bit(m);
        return 1;
    }
    return s->list && skiplist_delete(s->list, m) != 0 ? 1 : 0;
}

int set_member(const IntSet *s, uintptr_t m) {
    if (small(m)) return (s->mask & bit(m)) ? 1 : 0;
    return s->list && skiplist_find(s->list, m) != 0 ? 1 : 0;
}

void set_clear(IntSet *s) {
    s->mask = 0;
    skiplist_free(s->list);
    s->list = nullptr;
}

int set_empty(const IntSet *s) { return !s || (s->mask == 0 && large_count(s) == 0) ? 1 : 0; }

unsigned set_size(const IntSet *s) { return static_cast<unsigned>(std::popcount(s->mask)) + large_count(s); }

uint32_t set_hash(const IntSet *s) {
    uint32_t h = low_mask(s);
    for (uint32_t rest = high_mask(s); rest != 0; rest &= rest - 1)
        h += kLowBits + static_cast<uint32_t>(std::countr_zero(rest));
    if (s->list)
        for (SkipNode *n = skip_forward(s->list->header)[0]; n; n = skip_forward(n)[0])
            h += static_cast<uint32_t>(n->key);
    return h;
}

uintptr_t set_pick(const IntSet *s) {
    if (!s) return 0;
    if (high_mask(s) != 0) return kLowBits + static_cast<uintptr_t>(std::countr_zero(high_mask(s)));
    if (large_count(s) != 0) return skiplist_first(s->list);
    if (s->mask == 0) return 0;
    return static_cast<uintptr_t>(std::countr_zero(s->mask));
}

Vector *set_members(const IntSet *s) {
    require_cmpfunc(s, 423);
    Vector *v = large_members(s);
    push_mask_members(v, s, 0);
    vec_sort(v, s->cmpfunc);
    return v;
}

void set_union(IntSet *a, const IntSet *b) {
    if (a == b) return;
    a->mask |= b->mask;
    if (!b->list) return;
    if (!a->list) a->list = new_list();
    for (SkipNode *n = skip_forward(b->list->header)[0]; n; n = skip_forward(n)[0])
        skiplist_insert(a->list, n->key, n->value);
}

void set_intersect(IntSet *a, const IntSet *b) {
    if (a == b) return;
    a->mask &= b->mask;
    if (!a->list) return;
    if (large_count(b) == 0) {
        skiplist_free(a->list);
        a->list = nullptr;
        return;
    }
    Vector *mine = skiplist_values(a->list);
    for (unsigned i = 0; i < mine->count; ++i) {
        auto m = static_cast<uintptr_t>(vec_as_int(mine->items[i]));
        if (!skiplist_find(b->list, m)) skiplist_delete(a->list, m);
    }
    vec_free(mine);
}

void set_diff(IntSet *a, const IntSet *b) {
    a->mask &= ~b->mask;
    if (!a->list || !b->list) return;
    // Collected first: b may be a itself.
    Vector *theirs = skiplist_values(b->list);
    for (unsigned i = 0; i < theirs->count; ++i)
        skiplist_delete(a->list, static_cast<uintptr_t>(vec_as_int(theirs->items[i])));
    vec_free(theirs);
}

void set_symdiff(IntSet *a, const IntSet *b) {
    a->mask ^= b->mask;
    if (!b->list) return;
    Vector *theirs = skiplist_values(b->list);
    for (unsigned i = 0; i < theirs->count; ++i) {
        auto m = static_cast<uintptr_t>(vec_as_int(theirs->items[i]));
        if (!set_remove(a, m)) set_add(a, m);
    }
    vec_free(theirs);
}

IntSet *set_union_new(const IntSet *a, const IntSet *b) {
    IntSet *s = set_clone(a);
    set_union(s, b);
    return s;
}

IntSet *set_intersect_new(const IntSet *a, const IntSet *b) {
    IntSet *s = set_clone(a);
    set_intersect(s, b);
    return s;
}

IntSet *set_diff_new(const IntSet *a, const IntSet *b) {
    IntSet *s = set_clone(a);
    set_diff(s, b);
    return s;
}

int set_not_subset(const IntSet *a, const IntSet *b) { return subset(a, b) ? 0 : 1; }

int set_superset(const IntSet *a, const IntSet *b) { return subset(b, a) ? 1 : 0; }

int set_intersects(const IntSet *a, const IntSet *b) {
    if (a->mask & b->mask) return 1;
    if (large_count(a) == 0 || large_count(b) == 0) return 0;
    const IntSet *walk = large_count(a) <= large_count(b) ? a : b;
    const IntSet *other = walk == a ? b : a;
    for (SkipNode *n = skip_forward(walk->list->header)[0]; n; n = skip_forward(n)[0])
        if (skiplist_find(other->list, n->key)) return 1;
    return 0;
}

int set_equal(const IntSet *a, const IntSet *b) {
    if (a->mask != b->mask) return 0;
    if (large_count(a) != large_count(b)) return 0;
    if (large_count(a) == 0) return 1;
    // Both lists use the same callbacks, so equal member sets come in the
    // same order.
    SkipNode *x = skip_forward(a->list->header)[0];
    SkipNode *y = skip_forward(b->list->header)[0];
    for (; x && y; x = skip_forward(x)[0], y = skip_forward(y)[0])
        if (x->key != y->key) return 0;
    return x == nullptr && y == nullptr ? 1 : 0;
}

int set_member_cmp(const void *a, const void *b) {
    uintptr_t x = slot_member(a), y = slot_member(b);
    return (x > y) - (x < y);
}

void set_iter_end(IntSet *s) {
    vec_free(s->iter);
    s->iter = nullptr;
    s->cursor = 0;
}

uintptr_t set_first(IntSet *s) {
    set_iter_end(s);
    return set_next(s);
}

// The iteration reads the mask's members below 32 with the cursor (0 to 32);
// in numeric order it goes on through the members 32 to 63 (cursor 32 to 64),
// and the rest comes from the iteration vector.
namespace {
unsigned mask_end(const IntSet *s) { return numeric_order(s) ? kMaskBits : kLowBits; }
}  // namespace

uintptr_t set_next(IntSet *s) {
    for (unsigned end = mask_end(s); s->cursor < end;) {
        unsigned m = s->cursor++;
        if (s->mask & bit(m)) return m;
    }
    if (!s->iter) {
        if (!vector_members(s)) return 0;
        build_iter(s, 509);
    }
    return static_cast<uintptr_t>(vec_as_int(vec_next(s->iter)));
}

int set_more(IntSet *s) {
    if (s->cursor < kLowBits && (low_mask(s) >> s->cursor) != 0) return 1;
    if (s->cursor < kLowBits) s->cursor = kLowBits;
    if (numeric_order(s) && s->cursor < kMaskBits) {
        if ((s->mask >> s->cursor) != 0) return 1;
        s->cursor = kMaskBits;
    }
    if (s->iter) return vec_more(s->iter) ? 1 : 0;
    return large_count(s) != 0 || (!numeric_order(s) && high_mask(s) != 0) ? 1 : 0;
}

uintptr_t set_current(IntSet *s) {
    for (unsigned end = mask_end(s); s->cursor < end; ++s->cursor)
        if (s->mask & bit(s->cursor)) return s->cursor;
    if (!s->iter) {
        if (!vector_members(s)) return 0;
        build_iter(s, 554);
    }
    return static_cast<uintptr_t>(vec_as_int(vec_current(s->iter)));
}
