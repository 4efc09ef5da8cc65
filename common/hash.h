// HashTable: a chained hash table with caller-given hash and compare
// callbacks. Keys and values are pointer-sized and belong to the caller.
// Entries are pooled process-wide and reused.
#pragma once

#include <cstdint>

#include "vector.h"

using HashFn = unsigned (*)(const void *key);
using HashCmpFn = int (*)(const void *a, const void *b);
using HashForeachFn = int (*)(void *user, void *key, void *value);

struct HashEntry {
    void *value;
    void *key;
    HashEntry *next;
};

struct HashTable {
    unsigned bucket_count;
    unsigned entry_count;
    HashFn hash;
    HashCmpFn compare;
    HashEntry **buckets;
};

HashTable *hash_new(unsigned buckets, HashFn hash, HashCmpFn compare);
int hash_insert(HashTable *t, void *key, void *value);
void *hash_lookup(const HashTable *t, const void *key);
bool hash_contains(const HashTable *t, const void *key);
void *hash_remove(HashTable *t, const void *key);
unsigned hash_count(const HashTable *t);
void hash_clear(HashTable *t);
void hash_free(HashTable *t);
int hash_foreach(HashTable *t, void *user, HashForeachFn fn);
Vector *hash_values(const HashTable *t);
Vector *hash_keys(const HashTable *t);
HashTable *hash_copy(const HashTable *t);
HashTable *hash_assign(HashTable *target, const HashTable *source);
unsigned hash_identity(const void *key);
int hash_cmp_default(const void *a, const void *b);
unsigned hash_string(const void *s);
