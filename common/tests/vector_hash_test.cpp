#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <random>
#include <vector>

#include "check.h"
#include "hash.h"
#include "osdep.h"
#include "vector.h"

namespace {
void *P(intptr_t i) { return vec_int(i); }
}  // namespace

TEST(Vector, GrowsFromTenByDoubling) {
    Vector *v = vec_new();
    EXPECT_EQ(v->count, 0u);
    EXPECT_EQ(v->items, nullptr);
    vec_push(v, P(1));
    EXPECT_EQ(v->capacity, 10u);
    for (int i = 2; i <= 11; ++i) vec_push(v, P(i));
    EXPECT_EQ(v->capacity, 20u);
    EXPECT_EQ(vec_size(v), 11u);
    vec_free(v);
    Vector *c = vec_new_cap(3);
    for (int i = 0; i < 4; ++i) vec_push(c, P(i));
    EXPECT_EQ(c->capacity, 6u);
    vec_free(c);
}

TEST(Vector, SetInsertRemoveAndCursors) {
    Vector *v = vec_new();
    vec_set(v, P(9), 5);
    EXPECT_EQ(vec_size(v), 6u);
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(vec_get(v, i), nullptr);
    EXPECT_EQ(vec_get(v, 6), nullptr);
    EXPECT_EQ(vec_insert(v, P(7), 100), 6u);
    EXPECT_EQ(vec_top(v), P(7));
    EXPECT_EQ(vec_index(v, P(9)), 5);
    EXPECT_EQ(vec_index(v, P(42)), -1);
    vec_free(v);

    v = vec_new();
    for (int i = 1; i <= 5; ++i) vec_push(v, P(i));
    // Removing the element just returned keeps the walk on the next one.
    std::vector<intptr_t> seen;
    for (vec_rewind(v); vec_more(v);) {
        void *e = vec_next(v);
        seen.push_back(vec_as_int(e));
        if (e == P(2)) vec_remove(v, e);
    }
    EXPECT_EQ(seen, (std::vector<intptr_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(vec_next(v), nullptr);
    EXPECT_EQ(v->items[4], nullptr);  // the freed slot is cleared
    // Inserting before cursor A moves it up.
    vec_rewind(v);
    vec_next(v);
    vec_insert(v, P(0), 0);
    EXPECT_EQ(vec_current(v), P(3));
    EXPECT_EQ(vec_remove_at(v, 99), 0);
    EXPECT_EQ(vec_pop(v), P(5));
    // Cursor B is independent of cursor A.
    EXPECT_EQ(vec_first2(v), P(0));
    EXPECT_EQ(vec_next2(v), P(1));
    EXPECT_EQ(vec_current(v), P(3));
    vec_clear(v);
    EXPECT_EQ(vec_first(v), nullptr);
    EXPECT_EQ(v->cursor_a, 0u);
    EXPECT_EQ(vec_pop(v), nullptr);
    vec_free(v);
}

TEST(Vector, MoveCopyAppendSort) {
    Vector *v = vec_new();
    for (int i = 0; i < 5; ++i) vec_push(v, P(i));
    vec_move(v, 0, 3);
    std::vector<intptr_t> got;
    for (unsigned i = 0; i < vec_size(v); ++i) got.push_back(vec_as_int(vec_get(v, i)));
    EXPECT_EQ(got, (std::vector<intptr_t>{1, 2, 3, 0, 4}));
    Vector *c = vec_copy(v);
    EXPECT_EQ(vec_size(c), 5u);
    EXPECT_EQ(vec_append(c, v), 5u);
    EXPECT_EQ(vec_size(c), 10u);
    EXPECT_EQ(v->cursor_a, 5u);
    vec_sort(c, [](const void *a, const void *b) {
        intptr_t x = vec_as_int(*static_cast<void *const *>(a)), y = vec_as_int(*static_cast<void *const *>(b));
        return x < y ? -1 : x > y ? 1 : 0;
    });
    EXPECT_EQ(vec_get(c, 0), P(0));
    EXPECT_EQ(vec_get(c, 9), P(4));
    Vector *u = vec_new();
    vec_push(u, P(3));
    vec_append_unique(u, v);
    EXPECT_EQ(vec_size(u), 5u);
    EXPECT_EQ(vec_push_unique(u, P(3)), 0u);
    vec_free(u);
    vec_free(c);
    vec_free(v);
    vec_free(nullptr);
}

TEST(VectorDeathTest, NullPushIsAConsistencyFailure) {
    EXPECT_EXIT(vec_push(nullptr, nullptr), testing::ExitedWithCode(1), "Assertion failed: p, file vector");
}

TEST(Qsort, SortsLikeStdSort) {
    std::mt19937 rng(7);
    for (int n : {0, 1, 2, 3, 10, 1000}) {
        std::vector<int> a(static_cast<size_t>(n));
        for (int &x : a) x = static_cast<int>(rng() % 50);
        std::vector<int> b = a;
        os_qsort(a.data(), a.size(), sizeof(int), [](const void *x, const void *y) {
            int p = *static_cast<const int *>(x), q = *static_cast<const int *>(y);
            return p < q ? -1 : p > q;
        });
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
    }
}

TEST(Hash, InsertLookupRemoveKeepOrder) {
    HashTable *t = hash_new(1, nullptr, nullptr);  // one bucket: chain order is insertion order
    EXPECT_EQ(hash_insert(t, P(1), P(10)), 1);
    EXPECT_EQ(hash_insert(t, P(2), nullptr), 1);
    EXPECT_EQ(hash_insert(t, P(3), P(30)), 1);
    EXPECT_EQ(hash_insert(t, P(1), P(99)), 0);
    EXPECT_EQ(hash_lookup(t, P(1)), P(10));
    EXPECT_EQ(hash_lookup(t, P(2)), nullptr);
    EXPECT_TRUE(hash_contains(t, P(2)));
    EXPECT_FALSE(hash_contains(t, P(4)));
    Vector *k = hash_keys(t);
    EXPECT_EQ(vec_get(k, 0), P(1));
    EXPECT_EQ(vec_get(k, 2), P(3));
    vec_free(k);
    EXPECT_EQ(hash_remove(t, P(1)), P(10));
    EXPECT_EQ(hash_count(t), 2u);
    HashTable *c = hash_copy(t);
    Vector *vals = hash_values(c);
    EXPECT_EQ(vec_get(vals, 1), P(30));
    vec_free(vals);
    int visits = 0;
    EXPECT_EQ(hash_foreach(c, &visits, [](void *u, void *, void *) { return ++*static_cast<int *>(u) == 2 ? 7 : 0; }), 7);
    HashTable *big = hash_new(17, nullptr, nullptr);
    EXPECT_EQ(hash_assign(big, t), big);
    EXPECT_EQ(big->bucket_count, 1u);
    EXPECT_EQ(hash_count(big), 2u);
    EXPECT_EQ(hash_assign(big, nullptr), nullptr);
    hash_clear(t);
    EXPECT_EQ(hash_count(t), 0u);
    hash_free(t);
    hash_free(c);
}

TEST(Hash, StringHashAndRandomAgainstStdMap) {
    EXPECT_EQ(hash_string("a"), 194u);
    HashTable *t = hash_new(13, hash_string, [](const void *a, const void *b) {
        return std::strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
    });
    std::mt19937 rng(3);
    std::vector<std::string> keys;
    for (int i = 0; i < 200; ++i) keys.push_back(std::string("k").append(std::to_string(rng() % 100)));
    std::map<std::string, int> model;
    for (size_t i = 0; i < keys.size(); ++i) {
        bool fresh = !model.count(keys[i]);
        if (fresh) model[keys[i]] = static_cast<int>(i);
        EXPECT_EQ(hash_insert(t, const_cast<char *>(keys[i].c_str()), P(static_cast<intptr_t>(i))), fresh ? 1 : 0);
    }
    EXPECT_EQ(hash_count(t), model.size());
    for (auto &[k, v] : model) EXPECT_EQ(hash_lookup(t, k.c_str()), P(v));
    hash_free(t);
}

TEST(HashDeathTest, ZeroBucketsIsAConsistencyFailure) {
    EXPECT_EXIT(hash_new(0, nullptr, nullptr), testing::ExitedWithCode(1), "size != 0");
}
