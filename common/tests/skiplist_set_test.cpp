#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "check.h"
#include "set.h"
#include "skiplist.h"
#include "vecvalues.h"
#include "vector.h"

namespace {

using qeltest::take_ints;

// Every level of the list is sorted and is a sub-list of the level below;
// levels stay within 1..16 and within the list's level.
void expect_well_formed(const SkipList *l) {
    int top = skiplist_level(l);
    ASSERT_GE(top, 1);
    ASSERT_LE(top, kSkipMaxLevel);
    unsigned n = 0;
    for (SkipNode *x = skip_forward(l->header)[0]; x; x = skip_forward(x)[0]) {
        ++n;
        ASSERT_GE(x->level, 1);
        ASSERT_LE(x->level, top);
    }
    ASSERT_EQ(n, skiplist_count(l));
    for (int i = 1; i < top; ++i) {
        SkipNode *below = skip_forward(l->header)[i - 1];
        for (SkipNode *x = skip_forward(l->header)[i]; x; x = skip_forward(x)[i]) {
            while (below && below != x) below = skip_forward(below)[i - 1];
            ASSERT_EQ(below, x) << "level " << i << " is not a sub-list of the level below";
        }
    }
}

uint32_t mod7(uintptr_t k) { return static_cast<uint32_t>(k % 7); }

// Order of a list with the given hash and the default compare.
struct ListOrder {
    SkipHashFn hash;
    bool operator()(uintptr_t a, uintptr_t b) const {
        return std::make_tuple(hash(a), a) < std::make_tuple(hash(b), b);
    }
};

}  // namespace

// Random operation sequences against std::map. Keys span the whole word
// (also keys that share their low 32 bits and keys far more than 2^31 apart),
// so an order made by subtraction would go wrong.
TEST(SkipList, RandomOperationsMatchOrderedMap) {
    struct Case {
        SkipHashFn hash;  // null: default
        uintptr_t key_spread;
    };
    const Case cases[] = {
        {nullptr, 200},
        {nullptr, 0},  // whole word
        {mod7, 0},     // many equal hashes: the compare callback decides
    };
    skiplist_seed(12345);
    std::mt19937_64 rng(99);
    for (const Case &c : cases) {
        ListOrder order{c.hash ? c.hash : skiplist_identity};
        std::map<uintptr_t, uintptr_t, ListOrder> ref(order);
        SkipList *l = skiplist_new(c.hash, nullptr);
        std::vector<uintptr_t> pool;
        for (int i = 0; i < 300; ++i) {
            uintptr_t k = c.key_spread ? rng() % c.key_spread : static_cast<uintptr_t>(rng());
            pool.push_back(k);
            if (i % 5 == 0) pool.push_back(k ^ (uintptr_t{1} << 40));  // same low 32 bits
        }
        for (int step = 0; step < 6000; ++step) {
            uintptr_t k = pool[rng() % pool.size()];
            uintptr_t v = rng() | 1;
            switch (rng() % 4) {
            case 0:
            case 1: {
                bool fresh = ref.emplace(k, v).second;
                ASSERT_EQ(skiplist_insert(l, k, v), fresh ? 1 : 0);
                break;
            }
            case 2: {
                auto it = ref.find(k);
                uintptr_t want = it == ref.end() ? 0 : it->second;
                if (it != ref.end()) ref.erase(it);
                ASSERT_EQ(skiplist_delete(l, k), want);
                break;
            }
            default: {
                auto it = ref.find(k);
                ASSERT_EQ(skiplist_find(l, k), it == ref.end() ? 0 : it->second);
            }
            }
            ASSERT_EQ(skiplist_count(l), ref.size());
            ASSERT_EQ(skiplist_first(l), ref.empty() ? 0 : ref.begin()->second);
        }
        expect_well_formed(l);
        std::vector<uintptr_t> keys, values;
        for (auto &[k, v] : ref) {
            keys.push_back(k);
            values.push_back(v);
        }
        EXPECT_EQ(take_ints(skiplist_keys(l)), keys);
        EXPECT_EQ(take_ints(skiplist_values(l)), values);
        SkipList *copy = skiplist_copy(l);
        EXPECT_EQ(copy->hash, l->hash);
        EXPECT_EQ(take_ints(skiplist_values(copy)), values);
        skiplist_free(copy);
        skiplist_free(l);
    }
}

TEST(SkipList, InsertDeleteClearAndForeach) {
    SkipList *l = skiplist_new(nullptr, nullptr);
    EXPECT_EQ(skiplist_first(l), 0u);
    EXPECT_EQ(skiplist_insert(l, 50, 500), 1);
    EXPECT_EQ(skiplist_insert(l, 40, 400), 1);
    EXPECT_EQ(skiplist_insert(l, 45, 0), 1);
    EXPECT_EQ(skiplist_insert(l, 40, 999), 0);  // present: old value kept
    EXPECT_EQ(skiplist_find(l, 40), 400u);
    EXPECT_EQ(take_ints(skiplist_values(l)), (std::vector<uintptr_t>{400, 0, 500}));
    EXPECT_EQ(skiplist_delete(l, 46), 0u);
    EXPECT_EQ(skiplist_delete(l, 45), 0u);  // stored with value 0, but gone all the same
    EXPECT_EQ(skiplist_count(l), 2u);

    std::vector<std::pair<uintptr_t, uintptr_t>> seen;
    auto collect = [](uintptr_t data, uintptr_t k, uintptr_t v) {
        reinterpret_cast<decltype(seen) *>(data)->push_back({k, v});
    };
    EXPECT_EQ(skiplist_foreach(l, reinterpret_cast<uintptr_t>(&seen), collect), 0);
    EXPECT_EQ(seen, (decltype(seen){{40, 400}, {50, 500}}));

    for (uintptr_t k = 100; k < 2000; ++k) skiplist_insert(l, k, k);
    EXPECT_GT(skiplist_level(l), 1);
    skiplist_clear(l);
    EXPECT_EQ(skiplist_count(l), 0u);
    EXPECT_EQ(skiplist_level(l), 1);
    EXPECT_EQ(skiplist_find(l, 40), 0u);
    EXPECT_EQ(skiplist_insert(l, 7, 70), 1);
    EXPECT_EQ(take_ints(skiplist_values(l)), (std::vector<uintptr_t>{70}));
    skiplist_free(l);
    skiplist_free(nullptr);
}

TEST(SkipList, LevelsGrowOneAtATimeAndRepeatWithTheSeed) {
    auto build = [](unsigned seed, std::vector<int> &levels) {
        skiplist_seed(seed);
        SkipList *l = skiplist_new(nullptr, nullptr);
        for (uintptr_t k = 0; k < 4000; ++k) {
            int before = skiplist_level(l);
            skiplist_insert(l, k * 2654435761u, k);
            EXPECT_LE(skiplist_level(l), before + 1);
        }
        for (SkipNode *x = skip_forward(l->header)[0]; x; x = skip_forward(x)[0]) levels.push_back(x->level);
        skiplist_free(l);
    };
    std::vector<int> a, b;
    build(7, a);
    build(7, b);
    EXPECT_EQ(a, b);
    // About three nodes in four stay on level 1.
    auto ones = std::count(a.begin(), a.end(), 1);
    EXPECT_GT(ones, 2700);
    EXPECT_LT(ones, 3300);
}

TEST(SkipList, StringHash) {
    const char *text = "ab";
    // ((0 * 2 + 'a') * 2 + 'b') * 2 + 0
    EXPECT_EQ(skiplist_string_hash(reinterpret_cast<uintptr_t>(text)), uint32_t((97 * 2 + 98) * 2));
    const char high[] = {'\xff', 0};
    EXPECT_EQ(skiplist_string_hash(reinterpret_cast<uintptr_t>(high)), uint32_t(-2));
}

namespace {

using Ref = std::set<uintptr_t>;

std::vector<uintptr_t> iterate(IntSet *s) {
    std::vector<uintptr_t> out;
    set_iter_end(s);
    while (set_more(s)) out.push_back(set_next(s));
    EXPECT_EQ(set_next(s), 0u);
    set_iter_end(s);
    return out;
}

// Small members ascending, then the larger ones ascending (numeric cmpfunc).
std::vector<uintptr_t> expected_iteration(const Ref &r) { return std::vector<uintptr_t>(r.begin(), r.end()); }

uint32_t expected_hash(const Ref &r) {
    uint32_t h = 0;
    for (uintptr_t m : r) h += m < 32 ? uint32_t{1} << m : static_cast<uint32_t>(m);
    return h;
}

void expect_same(IntSet *s, const Ref &r) {
    ASSERT_EQ(set_size(s), r.size());
    ASSERT_EQ(set_empty(s), r.empty() ? 1 : 0);
    ASSERT_EQ(set_hash(s), expected_hash(r));
    ASSERT_EQ(iterate(s), expected_iteration(r));
    std::vector<uintptr_t> members = take_ints(set_members(s));
    ASSERT_EQ(members, expected_iteration(r));
    uintptr_t pick = 0;
    auto large = r.lower_bound(32);
    if (large != r.end()) pick = *large;
    else if (!r.empty()) pick = *r.begin();
    ASSERT_EQ(set_pick(s), pick);
}

}  // namespace

// Random operation sequences against std::set, members small and large
// (pointer-like words), sets going through the pool between rounds.
TEST(IntSet, RandomOperationsMatchStdSet) {
    std::mt19937_64 rng(4242);
    std::vector<uintptr_t> universe;
    for (uintptr_t m = 0; m < 40; ++m) universe.push_back(m);
    for (uintptr_t m = 60; m < 70; ++m) universe.push_back(m);  // both sides of the mask's end
    for (int i = 0; i < 40; ++i) universe.push_back(static_cast<uintptr_t>(rng()) | 0x1000);
    universe.push_back(UINTPTR_MAX);
    universe.push_back(uintptr_t{0x80000000});
    auto any = [&] { return universe[rng() % universe.size()]; };
    auto random_pair = [&](IntSet *s, Ref &r) {
        for (int k = rng() % 12; k > 0; --k) {
            uintptr_t m = any();
            set_add(s, m);
            r.insert(m);
        }
    };

    for (int round = 0; round < 150; ++round) {
        IntSet *a = set_new(set_member_cmp);
        IntSet *b = set_new(set_member_cmp);
        Ref ra, rb;
        // An in-place operation of A with B, and the same on the references.
        auto combine = [&](void (*op)(IntSet *, const IntSet *), auto algorithm) {
            Ref out;
            algorithm(ra.begin(), ra.end(), rb.begin(), rb.end(), std::inserter(out, out.end()));
            op(a, b);
            ra = out;
        };
        random_pair(a, ra);
        random_pair(b, rb);
        for (int step = 0; step < 40; ++step) {
            uintptr_t m = any();
            switch (rng() % 10) {
            case 0:
                set_add(a, m);
                ra.insert(m);
                break;
            case 1:
                ASSERT_EQ(set_remove(a, m), ra.erase(m) ? 1 : 0);
                break;
            case 2:
                ASSERT_EQ(set_member(a, m), ra.count(m) ? 1 : 0);
                break;
            case 3: {
                set_union(a, b);
                ra.insert(rb.begin(), rb.end());
                break;
            }
            case 4:
                combine(set_intersect, [](auto... x) { return std::set_intersection(x...); });
                break;
            case 5:
                combine(set_diff, [](auto... x) { return std::set_difference(x...); });
                break;
            case 6:
                combine(set_symdiff, [](auto... x) { return std::set_symmetric_difference(x...); });
                break;
            case 7: {
                bool sub = std::includes(rb.begin(), rb.end(), ra.begin(), ra.end());
                bool super = std::includes(ra.begin(), ra.end(), rb.begin(), rb.end());
                Ref common;
                std::set_intersection(ra.begin(), ra.end(), rb.begin(), rb.end(),
                                      std::inserter(common, common.end()));
                ASSERT_EQ(set_not_subset(a, b), sub ? 0 : 1);
                ASSERT_EQ(set_superset(a, b), super ? 1 : 0);
                ASSERT_EQ(set_intersects(a, b), common.empty() ? 0 : 1);
                ASSERT_EQ(set_equal(a, b), ra == rb ? 1 : 0);
                ASSERT_EQ(set_equal(b, a), ra == rb ? 1 : 0);
                break;
            }
            case 8: {
                // A fresh B, sometimes a copy of A.
                set_free(b);
                rb.clear();
                if (rng() % 3 == 0) {
                    b = set_clone(a);
                    rb = ra;
                    ASSERT_EQ(set_equal(a, b), 1);
                } else {
                    b = set_new(set_member_cmp);
                    random_pair(b, rb);
                }
                break;
            }
            default: {
                IntSet *c = set_new(set_member_cmp);
                set_add(c, any());
                set_assign(c, b);
                expect_same(c, rb);
                set_assign(a, c);
                ra = rb;
                set_free(c);
            }
            }
            expect_same(a, ra);
            expect_same(b, rb);
        }
        set_free(a);
        set_free(b);
    }
}

TEST(IntSet, OperationsOnItself) {
    IntSet *a = set_new(set_member_cmp);
    for (uintptr_t m : {1u, 40u, 50u}) set_add(a, m);
    set_union(a, a);
    set_intersect(a, a);
    set_assign(a, a);
    EXPECT_EQ(take_ints(set_members(a)), (std::vector<uintptr_t>{1, 40, 50}));
    IntSet *b = set_clone(a);
    set_symdiff(b, b);
    EXPECT_EQ(set_empty(b), 1);
    set_diff(a, a);
    EXPECT_EQ(set_empty(a), 1);
    set_free(a);
    set_free(b);
}

TEST(IntSet, SmallAndLargeMembers) {
    IntSet *s = set_new(set_member_cmp);
    set_add(s, 5);
    set_add(s, 40);
    EXPECT_EQ(set_size(s), 2u);
    EXPECT_EQ(set_hash(s), 72u);  // bit 5 (32) + 40
    EXPECT_EQ(set_pick(s), 40u);
    EXPECT_EQ(set_remove(s, 40), 1);
    EXPECT_EQ(set_remove(s, 40), 0);
    EXPECT_EQ(set_pick(s), 5u);
    set_clear(s);
    EXPECT_EQ(s->list, nullptr);
    EXPECT_EQ(set_empty(nullptr), 1);
    EXPECT_EQ(set_pick(nullptr), 0u);

    // Iteration gives member 0 and the end both as 0: set_more tells them apart.
    for (uintptr_t m : {40u, 3u, 0u}) set_add(s, m);
    set_iter_end(s);
    EXPECT_EQ(set_current(s), 0u);
    EXPECT_EQ(set_more(s), 1);
    EXPECT_EQ(set_next(s), 0u);
    EXPECT_EQ(set_current(s), 3u);
    EXPECT_EQ(set_next(s), 3u);
    EXPECT_EQ(set_more(s), 1);
    EXPECT_EQ(set_current(s), 40u);
    EXPECT_EQ(set_next(s), 40u);
    EXPECT_EQ(set_more(s), 0);
    EXPECT_EQ(set_next(s), 0u);
    EXPECT_EQ(set_first(s), 0u);
    set_iter_end(s);
    set_free(s);
}

TEST(IntSet, EqualityIgnoresEmptySkipLists) {
    IntSet *a = set_new(nullptr), *b = set_new(nullptr);
    set_add(a, 400);
    set_add(b, 400);
    set_add(b, 500);
    EXPECT_EQ(set_equal(a, b), 0);
    EXPECT_EQ(set_equal(b, a), 0);
    set_remove(a, 400);  // a keeps an empty skip list
    set_clear(b);       // b has none
    EXPECT_NE(a->list, nullptr);
    EXPECT_EQ(set_equal(a, b), 1);
    EXPECT_EQ(set_equal(b, a), 1);
    set_free(a);
    set_free(b);
}

TEST(IntSet, IntersectWithoutLargeMembersDropsTheSkipList) {
    IntSet *a = set_new(nullptr), *b = set_new(nullptr);
    set_add(a, 1);
    set_add(a, 400);
    set_add(b, 1);
    set_intersect(a, b);
    EXPECT_EQ(a->list, nullptr);
    EXPECT_EQ(set_size(a), 1u);
    EXPECT_EQ(set_member(a, 1), 1);
    set_free(a);
    set_free(b);
}

TEST(IntSet, PoolKeepsSkipListsAndStopsAtItsLimit) {
    // Drain what earlier tests left in the pool.
    std::vector<IntSet *> held;
    while (set_pool_count() > 0) held.push_back(set_new(nullptr));
    for (IntSet *s : held) set_free(s);
    held.clear();

    IntSet *s = set_new(nullptr);
    unsigned first_id = s->id;
    set_add(s, 100);
    SkipList *kept = s->list;
    set_free(s);
    IntSet *again = set_new(set_member_cmp);
    EXPECT_EQ(again, s);
    EXPECT_EQ(again->list, kept);  // cleared, kept for reuse
    EXPECT_EQ(set_empty(again), 1);
    EXPECT_EQ(again->cmpfunc, set_member_cmp);
    EXPECT_GT(again->id, first_id);
    IntSet *clone = set_clone(again);
    EXPECT_NE(clone->id, again->id);
    set_free(clone);
    set_free(again);

    for (unsigned i = 0; i < kSetPoolMax + 10; ++i) held.push_back(set_new(nullptr));
    EXPECT_EQ(set_pool_count(), 0u);
    for (IntSet *h : held) set_free(h);
    EXPECT_EQ(set_pool_count(), kSetPoolMax);
}

TEST(IntSetDeathTest, ListingNeedsACompareCallback) {
    IntSet *s = set_new(nullptr);
    set_add(s, 3);  // even a set of small members only
    EXPECT_EXIT(set_members(s), testing::ExitedWithCode(1), "sp->cmpfunc != NULL.*set.*423");
    set_add(s, 64);
    EXPECT_EXIT({ while (set_more(s)) set_next(s); }, testing::ExitedWithCode(1),
                "sp->cmpfunc != NULL.*set.*509");
    set_free(s);
}

// Members 32 to 63 are kept in the mask but still count with the larger
// members: under a compare callback other than the numeric one they come
// after the members below 32, in the callback's order, among the others.
TEST(IntSet, MembersAbove31FollowTheCompareCallback) {
    auto descending = [](const void *a, const void *b) { return set_member_cmp(b, a); };
    IntSet *s = set_new(descending);
    for (uintptr_t m : {1000u, 63u, 1u, 64u, 40u, 0u}) set_add(s, m);
    EXPECT_EQ(iterate(s), (std::vector<uintptr_t>{0, 1, 1000, 64, 63, 40}));
    EXPECT_EQ(take_ints(set_members(s)), (std::vector<uintptr_t>{1000, 64, 63, 40, 1, 0}));
    EXPECT_EQ(set_pick(s), 40u);
    EXPECT_EQ(set_hash(s), 3u + 40 + 63 + 64 + 1000);
    EXPECT_EQ(set_size(s), 6u);
    set_remove(s, 1000);
    set_remove(s, 64);
    EXPECT_EQ(iterate(s), (std::vector<uintptr_t>{0, 1, 63, 40}));
    set_free(s);
}
