#include "skiplist.h"

#include <cstdlib>
#include <ctime>
#include <random>

#include "alloc.h"
#include "check.h"

namespace {
constexpr const char *kModule = "skiplist";

// One generator for every list of the process, seeded on the first draw.
bool g_seeded = false;
std::mt19937 g_random;

uint32_t draw() {
    if (!g_seeded) {
        g_random.seed(static_cast<unsigned>(std::time(nullptr)));
        g_seeded = true;
    }
    return static_cast<uint32_t>(g_random());
}

SkipNode *node_new(int level) {
    auto *n = static_cast<SkipNode *>(alloc_mem(sizeof(SkipNode) + sizeof(SkipNode *) * level));
    n->level = level;
    return n;
}

SkipNode *next_of(SkipNode *n, int level) { return skip_forward(n)[level]; }

// Three-way comparison of two numbers, without subtraction.
template <typename T>
int three_way(T a, T b) {
    return (a > b) - (a < b);
}

// True when `key` (with hash `h`) sorts after node `n`; the compare callback
// runs only for equal hashes.
bool sorts_after(const SkipList *list, uintptr_t key, uint32_t h, const SkipNode *n) {
    if (h != n->hash) return h > n->hash;
    return list->compare(key, n->key) > 0;
}

bool same_key(const SkipList *list, uintptr_t key, uint32_t h, const SkipNode *n) {
    return n && n->hash == h && list->compare(key, n->key) == 0;
}

// Fills the update slots of every level of the list with the last node that
// sorts before the key; returns the node that follows on level 1.
SkipNode *search(SkipList *list, uintptr_t key, uint32_t h) {
    SkipNode *x = list->header;
    for (int i = list->header->level - 1; i >= 0; --i) {
        while (SkipNode *f = next_of(x, i)) {
            if (!sorts_after(list, key, h, f)) break;
            x = f;
        }
        list->update[i] = x;
    }
    return next_of(x, 0);
}

void clear_update(SkipList *list) {
    for (int i = 0; i < list->header->level; ++i) list->update[i] = nullptr;
}

int random_level(const SkipList *list) {
    int level = 1;
    for (;;) {
        if ((draw() & 3) != 0) break;
        if (level > list->header->level || level == kSkipMaxLevel) break;
        ++level;
    }
    return level;
}

void free_nodes(SkipList *list) {
    SkipNode *n = next_of(list->header, 0);
    while (n) {
        SkipNode *next = next_of(n, 0);
        std::free(n);
        n = next;
    }
    for (int i = 0; i < kSkipMaxLevel; ++i) skip_forward(list->header)[i] = nullptr;
    list->count = 0;
    list->header->level = 1;
}
}  // namespace

void skiplist_seed(unsigned seed) {
    g_random.seed(seed);
    g_seeded = true;
}

uint32_t skiplist_identity(uintptr_t key) { return static_cast<uint32_t>(key); }

int skiplist_cmp_default(uintptr_t a, uintptr_t b) { return three_way(a, b); }

uint32_t skiplist_string_hash(uintptr_t text) {
    const auto *s = reinterpret_cast<const signed char *>(text);
    uint32_t h = 0;
    for (;; ++s) {
        h = 2 * h + static_cast<uint32_t>(static_cast<int32_t>(*s));
        if (*s == 0) break;
    }
    return h;
}

SkipList *skiplist_new(SkipHashFn hash, SkipCmpFn compare) {
    auto *list = alloc_new<SkipList>();
    list->header = node_new(kSkipMaxLevel);
    list->header->level = 1;
    list->hash = hash ? hash : skiplist_identity;
    list->compare = compare ? compare : skiplist_cmp_default;
    return list;
}

int skiplist_insert(SkipList *list, uintptr_t key, uintptr_t value) {
    clear_update(list);
    uint32_t h = list->hash(key);
    if (same_key(list, key, h, search(list, key, h))) return 0;

    int level = random_level(list);
    SkipNode *n = node_new(level);
    if (level > list->header->level) {
        list->header->level = level;
        skip_forward(list->header)[level - 1] = nullptr;
        list->update[level - 1] = list->header;
    }
    n->key = key;
    n->value = value;
    n->hash = list->hash(key);
    for (int i = level - 1; i >= 0; --i) {
        SkipNode *op = list->update[i];
        if (!op) check_failed("op", kModule, 293);
        skip_forward(n)[i] = skip_forward(op)[i];
        skip_forward(op)[i] = n;
    }
    ++list->count;
    return 1;
}

uintptr_t skiplist_find(const SkipList *list, uintptr_t key) {
    uint32_t h = list->hash(key);
    SkipNode *x = list->header;
    for (int i = list->header->level - 1; i >= 0; --i) {
        while (SkipNode *f = next_of(x, i)) {
            if (same_key(list, key, h, f)) return f->value;
            if (!sorts_after(list, key, h, f)) break;
            x = f;
        }
    }
    return 0;
}

uintptr_t skiplist_delete(SkipList *list, uintptr_t key) {
    clear_update(list);
    uint32_t h = list->hash(key);
    SkipNode *n = search(list, key, h);
    if (!same_key(list, key, h, n)) return 0;
    for (int i = n->level - 1; i >= 0; --i) {
        SkipNode *op = list->update[i];
        if (!op) check_failed("op", kModule, 316);
        skip_forward(op)[i] = skip_forward(n)[i];
    }
    --list->count;
    uintptr_t value = n->value;
    std::free(n);
    return value;
}

uintptr_t skiplist_first(const SkipList *list) {
    SkipNode *n = next_of(list->header, 0);
    return n ? n->value : 0;
}

unsigned skiplist_count(const SkipList *list) { return list->count; }

int skiplist_level(const SkipList *list) { return list->header->level; }

Vector *skiplist_values(const SkipList *list) {
    Vector *v = vec_new();
    for (SkipNode *n = next_of(list->header, 0); n; n = next_of(n, 0)) vec_push(v, vec_int(n->value));
    return v;
}

Vector *skiplist_keys(const SkipList *list) {
    Vector *v = vec_new();
    for (SkipNode *n = next_of(list->header, 0); n; n = next_of(n, 0)) vec_push(v, vec_int(n->key));
    return v;
}

int skiplist_foreach(const SkipList *list, uintptr_t data, SkipForeachFn fn) {
    for (SkipNode *n = next_of(list->header, 0); n; n = next_of(n, 0)) fn(data, n->key, n->value);
    return 0;
}

SkipList *skiplist_copy(const SkipList *list) {
    SkipList *copy = skiplist_new(list->hash, list->compare);
    for (SkipNode *n = next_of(list->header, 0); n; n = next_of(n, 0)) skiplist_insert(copy, n->key, n->value);
    return copy;
}

void skiplist_clear(SkipList *list) {
    if (list->count == 0) return;
    free_nodes(list);
}

void skiplist_free(SkipList *list) {
    if (!list) return;
    free_nodes(list);
    std::free(list->header);
    std::free(list);
}
