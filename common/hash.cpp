#include "hash.h"

#include <cstdlib>

#include "alloc.h"
#include "check.h"

namespace {
constexpr const char *kModule = "hash";

HashEntry *g_free_entries = nullptr;

HashEntry *take_entry() {
    if (HashEntry *e = g_free_entries) {
        g_free_entries = e->next;
        e->next = nullptr;
        return e;
    }
    return alloc_new<HashEntry>();
}

void give_entry(HashEntry *e) {
    e->key = e->value = nullptr;
    e->next = g_free_entries;
    g_free_entries = e;
}

unsigned bucket_of(const HashTable *t, const void *key) { return t->hash(key) % t->bucket_count; }

// Appends a copy of every entry of `src` to `dst`, keeping buckets and chain order
// (both tables have the same bucket count).
void copy_entries(HashTable *dst, const HashTable *src) {
    for (unsigned b = 0; b < src->bucket_count; ++b) {
        HashEntry **tail = &dst->buckets[b];
        while (*tail) tail = &(*tail)->next;
        for (HashEntry *e = src->buckets[b]; e; e = e->next) {
            HashEntry *n = take_entry();
            n->key = e->key;
            n->value = e->value;
            *tail = n;
            tail = &n->next;
            ++dst->entry_count;
        }
    }
}
}  // namespace

HashTable *hash_new(unsigned size, HashFn hash, HashCmpFn compare) {
    QEL_CHECK(size != 0, kModule);
    HashTable *t = alloc_new<HashTable>();
    t->bucket_count = size;
    t->hash = hash ? hash : hash_identity;
    t->compare = compare ? compare : hash_cmp_default;
    t->buckets = alloc_new<HashEntry *>(size);
    return t;
}

int hash_insert(HashTable *t, void *key, void *value) {
    HashEntry **link = &t->buckets[bucket_of(t, key)];
    for (; *link; link = &(*link)->next)
        if (t->compare(key, (*link)->key) == 0) return 0;
    HashEntry *e = take_entry();
    e->key = key;
    e->value = value;
    *link = e;
    ++t->entry_count;
    return 1;
}

void *hash_lookup(const HashTable *t, const void *key) {
    for (HashEntry *e = t->buckets[bucket_of(t, key)]; e; e = e->next)
        if (t->compare(key, e->key) == 0) return e->value;
    return nullptr;
}

bool hash_contains(const HashTable *t, const void *key) {
    for (HashEntry *e = t->buckets[bucket_of(t, key)]; e; e = e->next)
        if (t->compare(key, e->key) == 0) return true;
    return false;
}

void *hash_remove(HashTable *t, const void *key) {
    for (HashEntry **link = &t->buckets[bucket_of(t, key)]; *link; link = &(*link)->next) {
        HashEntry *e = *link;
        if (t->compare(key, e->key) == 0) {
            void *value = e->value;
            *link = e->next;
            give_entry(e);
            --t->entry_count;
            return value;
        }
    }
    return nullptr;
}

unsigned hash_count(const HashTable *t) { return t ? t->entry_count : 0; }

void hash_clear(HashTable *t) {
    for (unsigned b = 0; b < t->bucket_count; ++b) {
        HashEntry *e = t->buckets[b];
        while (e) {
            HashEntry *next = e->next;
            give_entry(e);
            e = next;
        }
        t->buckets[b] = nullptr;
    }
    t->entry_count = 0;
}

void hash_free(HashTable *t) {
    if (!t) return;
    hash_clear(t);
    std::free(t->buckets);
    std::free(t);
}

int hash_foreach(HashTable *t, void *user, HashForeachFn fn) {
    for (unsigned b = 0; b < t->bucket_count; ++b) {
        for (HashEntry *e = t->buckets[b]; e;) {
            HashEntry *next = e->next;  // the callback may remove the entry
            if (int r = fn(user, e->key, e->value)) return r;
            e = next;
        }
    }
    return 0;
}

Vector *hash_values(const HashTable *t) {
    Vector *v = vec_new();
    for (unsigned b = 0; b < t->bucket_count; ++b)
        for (HashEntry *e = t->buckets[b]; e; e = e->next) vec_push(v, e->value);
    return v;
}

Vector *hash_keys(const HashTable *t) {
    Vector *v = vec_new();
    for (unsigned b = 0; b < t->bucket_count; ++b)
        for (HashEntry *e = t->buckets[b]; e; e = e->next) vec_push(v, e->key);
    return v;
}

HashTable *hash_copy(const HashTable *t) {
    if (!t) return nullptr;
    HashTable *c = hash_new(t->bucket_count, t->hash, t->compare);
    copy_entries(c, t);
    return c;
}

HashTable *hash_assign(HashTable *target, const HashTable *source) {
    if (!target) return hash_copy(source);
    if (!source) {
        hash_free(target);
        return nullptr;
    }
    if (target == source) return target;
    hash_clear(target);
    if (target->bucket_count != source->bucket_count) {
        std::free(target->buckets);
        target->bucket_count = source->bucket_count;
        target->buckets = alloc_new<HashEntry *>(source->bucket_count);
    }
    copy_entries(target, source);
    return target;
}

unsigned hash_identity(const void *key) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(key));
}

int hash_cmp_default(const void *a, const void *b) { return a == b ? 0 : 1; }

unsigned hash_string(const void *key) {
    const char *s = static_cast<const char *>(key);
    uint32_t h = 0;
    for (;; ++s) {
        h = 2 * h + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*s)));
        if (!*s) break;
    }
    return h;
}
