#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "listtest_support.h"

namespace lists_test {

using namespace listtest;

namespace {

constexpr uint32_t kMax = 0xFFFFFFFF;

struct Add {
    uint32_t lo, hi, chunk;
    bool merge;
};

MemRange *apply(const std::vector<Add> &adds) {
    MemRange *list = nullptr;
    for (const Add &a : adds) mr_add(&list, a.lo, a.hi, a.chunk, a.merge);
    return list;
}

// One space "DATA" with one class "RAM" of the given lists.
struct ClassFixture {
    MemSpace *spaces = nullptr;
    MemSpace *space;
    MemClass *mc;
    ClassFixture() {
        space = ms_new(&spaces, MS_DATA, "DATA", "Data space", UNIT_BYTE);
        mc = ms_class(space, "RAM", UNIT_BYTE, 0, 0);
    }
    ~ClassFixture() {
        // The program keeps its psects to the end; the test frees them.
        for (MemClass *c = space->classes; c; c = c->next)
            for (MemPsect *ps = c->psects; ps;) {
                MemPsect *next = ps->next;
                std::free(ps);
                ps = next;
            }
        ms_free_all(&spaces);
    }
};

}  // namespace

TEST(RangeList, AddKeepsTheShapeOfEachMode) {
    struct Case {
        const char *what;
        std::vector<Add> adds;
        Pairs expected;
    };
    const Case cases[] = {
        {"touching, non-merge", {{10, 19, 0, false}, {20, 29, 0, false}}, {{10, 19}, {20, 29}}},
        {"touching, merge", {{10, 19, 0, true}, {20, 29, 0, true}}, {{10, 29}}},
        {"touching below, merge", {{20, 29, 0, true}, {10, 19, 0, true}}, {{10, 29}}},
        {"overlap, non-merge", {{10, 19, 0, false}, {15, 25, 0, false}}, {{10, 19}, {20, 25}}},
        {"overlap, merge", {{10, 19, 0, true}, {15, 25, 0, true}}, {{10, 25}}},
        {"absorbs, non-merge", {{10, 19, 0, false}, {30, 39, 0, false}, {0, 50, 0, false}}, {{0, 50}}},
        {"absorbs, merge", {{10, 19, 0, true}, {30, 39, 0, true}, {0, 50, 0, true}}, {{0, 50}}},
        {"cut back at the top", {{20, 29, 0, false}, {40, 59, 0, false}, {10, 50, 0, false}}, {{10, 39}, {40, 59}}},
        {"cut at both ends", {{0, 15, 0, false}, {25, 40, 0, false}, {10, 30, 0, false}}, {{0, 15}, {16, 24}, {25, 40}}},
        {"chunks", {{0, 0x7FF, 0x200, false}}, {{0, 0x1FF}, {0x200, 0x3FF}, {0x400, 0x5FF}, {0x600, 0x7FF}}},
        {"chunk with remainder", {{0, 0x2FF, 0x200, false}}, {{0, 0x1FF}, {0x200, 0x2FF}}},
        {"chunk above the size", {{0, 0x7FF, 0x1000, false}}, {{0, 0x7FF}}},
        {"every chunk lands next to a held range",
         {{0x100, 0x1FF, 0, false}, {0, 0x3FF, 0x100, false}},
         {{0, 0xFF}, {0x100, 0x1FF}, {0x200, 0x2FF}, {0x300, 0x3FF}}},
        {"already held", {{0, 99, 0, false}, {10, 20, 0, false}, {0, 99, 0, true}}, {{0, 99}}},
        {"merge joins a chain of touching ranges",
         {{10, 19, 0, false}, {20, 29, 0, false}, {30, 35, 0, true}},
         {{10, 35}}},
        {"empty range", {{5, 4, 0, false}}, {}},
        {"top of the address space",
         {{0xFFFFFFF0, kMax, 0, true}, {0xFFFFFFE0, 0xFFFFFFEF, 0, true}},
         {{0xFFFFFFE0, kMax}}},
        {"top, non-merge", {{0xFFFFFFF0, kMax, 0, false}, {0xFFFFFFE0, 0xFFFFFFF7, 0, false}},
         {{0xFFFFFFE0, 0xFFFFFFEF}, {0xFFFFFFF0, kMax}}},
        {"whole address space", {{10, 20, 0, false}, {0, kMax, 0, false}}, {{0, kMax}}},
        {"whole space in chunks", {{0, kMax, 0x80000000, false}}, {{0, 0x7FFFFFFF}, {0x80000000, kMax}}},
    };
    for (const Case &c : cases) {
        MemRange *list = apply(c.adds);
        EXPECT_EQ(pairs(list), c.expected) << c.what;
        mr_free(list);
    }
}

TEST(RangeList, SubtractIntersectAndCopy) {
    struct Case {
        Pairs a, b, minus, both;
    };
    const Case cases[] = {
        {{{0, 0xFF}}, {{0x70, 0x7F}}, {{0, 0x6F}, {0x80, 0xFF}}, {{0x70, 0x7F}}},
        {{{0, 0xFF}}, {{0, 0xFF}}, {}, {{0, 0xFF}}},
        {{{0, 0xFF}}, {}, {{0, 0xFF}}, {}},
        {{}, {{0, 0xFF}}, {}, {}},
        // Touching ranges of the first list stay apart.
        {{{0, 0xF}, {0x10, 0x1F}}, {{8, 8}}, {{0, 7}, {9, 0xF}, {0x10, 0x1F}}, {{8, 8}}},
        // A range of b that starts where a range of a ends takes that address.
        {{{0, 0xF}}, {{0xF, 0x20}}, {{0, 0xE}}, {{0xF, 0xF}}},
        // A range of a that starts where a range of b ends begins after it.
        {{{0x10, 0x1F}}, {{0, 0x10}}, {{0x11, 0x1F}}, {{0x10, 0x10}}},
        // One range of b across two of a, and several of b in one of a.
        {{{0, 9}, {20, 29}}, {{5, 24}}, {{0, 4}, {25, 29}}, {{5, 9}, {20, 24}}},
        {{{0, 99}}, {{10, 19}, {30, 39}, {99, 200}}, {{0, 9}, {20, 29}, {40, 98}}, {{10, 19}, {30, 39}, {99, 99}}},
        {{{0, kMax}}, {{0xFFFFFFF0, kMax}}, {{0, 0xFFFFFFEF}}, {{0xFFFFFFF0, kMax}}},
    };
    for (const Case &c : cases) {
        MemRange *a = build(c.a), *b = build(c.b);
        MemRange *minus = mr_subtract(a, b), *both = mr_intersect(a, b), *copy = mr_copy(a);
        EXPECT_EQ(pairs(minus), c.minus);
        EXPECT_EQ(pairs(both), c.both);
        EXPECT_EQ(pairs(copy), c.a);
        if (a) {
            EXPECT_NE(copy, a);
        }
        for (MemRange *l : {minus, both, copy, b}) mr_free(l);
        uint64_t expected_size = 0;
        for (auto [lo, hi] : c.a) expected_size += uint64_t(hi) - lo + 1;
        EXPECT_EQ(mr_free_size(a), expected_size);
    }
}

// Random sequences of additions in both modes, checked after every step
// against a bitset of the addresses held.
TEST(RangeList, RandomAdditionsMatchABitsetModel) {
    constexpr uint32_t N = 160;
    std::mt19937 rng(12345);
    auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
    for (int mode = 0; mode < 3; ++mode) {  // 0 non-merge, 1 merge, 2 mixed
        for (int seq = 0; seq < 150; ++seq) {
            MemRange *list = nullptr;
            Bits model(N, false);
            for (int step = 0; step < 25; ++step) {
                const uint32_t lo = pick(N), hi = std::min(N - 1, lo + pick(30));
                const bool merge = mode == 1 || (mode == 2 && pick(2));
                const uint32_t chunk = merge || pick(3) ? 0 : 1 + pick(12);
                const Pairs before = pairs(list);
                mr_add(&list, lo, hi, chunk, merge);
                for (uint32_t a = lo; a <= hi; ++a) model[a] = true;
                const Pairs after = pairs(list);
                ASSERT_TRUE(sorted_disjoint(after));
                ASSERT_EQ(covered(list, N), model);
                if (mode == 1) {
                    ASSERT_EQ(after, runs(model));  // merge only: maximal runs
                }
                // The pieces of this addition.
                Pairs pieces;
                for (uint32_t p = lo; p <= hi; p += chunk ? chunk : hi - lo + 1)
                    pieces.emplace_back(p, std::min(hi, chunk ? p + chunk - 1 : hi));
                auto holds = [](std::pair<uint32_t, uint32_t> outer, std::pair<uint32_t, uint32_t> inner) {
                    return outer.first <= inner.first && inner.second <= outer.second;
                };
                auto in = [](const Pairs &ps, std::pair<uint32_t, uint32_t> r) {
                    return std::find(ps.begin(), ps.end(), r) != ps.end();
                };
                // In merge mode one range holds the addition; unless it was
                // held already, that range touches no other.
                std::pair<uint32_t, uint32_t> joined{1, 0};
                bool held = false;
                for (auto r : before) held |= holds(r, {lo, hi});
                if (merge) {
                    for (auto r : after)
                        if (holds(r, {lo, hi})) joined = r;
                    ASSERT_TRUE(holds(joined, {lo, hi}));
                    for (auto r : after) {
                        if (r != joined && !held) {
                            ASSERT_TRUE(r.second + 1 < joined.first || r.first > joined.second + 1);
                        }
                    }
                }
                // An old range goes only into a piece that holds it all, or in
                // merge mode into the joined range.
                for (auto old : before) {
                    bool absorbed = merge && holds(joined, old);
                    for (auto piece : pieces) absorbed |= holds(piece, old);
                    if (!absorbed) {
                        ASSERT_TRUE(in(after, old)) << old.first << "-" << old.second;
                    }
                }
                // A new range lies within one piece (non-merge) or is the joined one.
                for (auto r : after) {
                    if (in(before, r)) continue;
                    if (merge) {
                        ASSERT_EQ(r, joined);
                    } else {
                        bool within = false;
                        for (auto piece : pieces) within |= holds(piece, r);
                        ASSERT_TRUE(within);
                    }
                }
            }
            // Subtraction against a second random list.
            MemRange *other = nullptr;
            Bits other_bits(N, false);
            for (int step = 0; step < 6; ++step) {
                const uint32_t lo = pick(N), hi = std::min(N - 1, lo + pick(25));
                mr_add(&other, lo, hi, 0, pick(2));
                for (uint32_t a = lo; a <= hi; ++a) other_bits[a] = true;
            }
            Bits rest(N), both(N);
            for (uint32_t a = 0; a < N; ++a) {
                rest[a] = model[a] && !other_bits[a];
                both[a] = model[a] && other_bits[a];
            }
            MemRange *minus = mr_subtract(list, other), *inter = mr_intersect(list, other);
            ASSERT_EQ(pairs(minus), runs_per_range(pairs(list), rest));
            ASSERT_EQ(covered(inter, N), both);
            ASSERT_TRUE(sorted_disjoint(pairs(inter)));
            for (MemRange *l : {list, other, minus, inter}) mr_free(l);
        }
    }
}

// Reservations and allocations of a class, checked against bitsets of its
// ranges, reserved and used addresses.
TEST(RangeList, RandomReservationsAndAllocationsMatchTheModel) {
    constexpr uint32_t N = 200;
    std::mt19937 rng(777);
    auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
    for (int seq = 0; seq < 200; ++seq) {
        ClassFixture f;
        Bits reserved(N, false), used(N, false);
        for (int i = 0; i < 4; ++i) {
            const uint32_t lo = pick(N), hi = std::min(N - 1, lo + pick(60));
            mc_add_range(f.mc, MC_RANGES, lo, hi, pick(2) ? 0 : 1 + pick(20));
        }
        for (int i = 0; i < 3; ++i) {
            const uint32_t lo = pick(N), hi = std::min(N - 1, lo + pick(15));
            mc_add_range(f.mc, MC_RESERVED, lo, hi, 0);
            for (uint32_t a = lo; a <= hi; ++a) reserved[a] = true;
        }
        const Pairs ranges = pairs(f.mc->lists[MC_RANGES]);
        const Bits in_class = covered(f.mc->lists[MC_RANGES], N);
        Bits avail(N);
        for (uint32_t a = 0; a < N; ++a) avail[a] = in_class[a] && !reserved[a];
        const Pairs avail_runs = runs_per_range(ranges, avail);

        // Queries answer on the available list.
        uint64_t size = 0;
        for (bool b : avail) size += b;
        EXPECT_EQ(mc_size(f.mc), size);
        EXPECT_EQ(mc_low(f.mc), avail_runs.empty() ? kMax : avail_runs.front().first);
        EXPECT_EQ(mc_high(f.mc), avail_runs.empty() ? 0 : avail_runs.back().second);
        for (int q = 0; q < 20; ++q) {
            const uint32_t lo = pick(N), hi = std::min(N - 1, lo + pick(20));
            int expected = 0;
            for (auto [rlo, rhi] : avail_runs) expected |= rlo <= lo && hi <= rhi;
            const MemRange pair{lo, hi, nullptr};
            ASSERT_EQ(mc_contains(&pair, f.mc), expected) << lo << "-" << hi;
        }

        // Allocations take the first free range of exactly the size, else
        // the first larger one, from its top or its bottom.
        for (int step = 0; step < 12; ++step) {
            Bits spare(N);
            for (uint32_t a = 0; a < N; ++a) spare[a] = avail[a] && !used[a];
            const Pairs free_runs = runs_per_range(ranges, spare);
            const uint32_t want = 1 + pick(20);
            const bool top = pick(2);
            const std::pair<uint32_t, uint32_t> *found = nullptr;
            for (auto &r : free_runs)
                if (!found && r.second - r.first + 1 == want) found = &r;
            for (auto &r : free_runs)
                if (!found && r.second - r.first + 1 > want) found = &r;

            MemRange probe{}, block{};
            ASSERT_EQ(mc_alloc(f.space, f.mc, want, MC_PROBE, top, &probe), found != nullptr);
            ASSERT_EQ(mc_alloc(f.space, f.mc, want, MC_USED, top, &block), found != nullptr);
            if (!found) continue;
            EXPECT_EQ(std::make_pair(probe.lo, probe.hi), *found);
            const uint32_t blo = top ? found->second - want + 1 : found->first;
            EXPECT_EQ(std::make_pair(block.lo, block.hi), std::make_pair(blo, blo + want - 1));
            for (uint32_t a = blo; a < blo + want; ++a) used[a] = true;
            ASSERT_EQ(pairs(f.mc->lists[MC_USED]), runs(used));  // merged as it grows
        }
    }
}

TEST(MemSpaces, FindOrMakeSpacesAndClasses) {
    MemSpace *spaces = nullptr;
    MemSpace *code = ms_new(&spaces, MS_PROGRAM, "CODE", "Program space", UNIT_WORD);
    MemSpace *data = ms_new(&spaces, MS_DATA, "DATA", "Data space", UNIT_BYTE);
    EXPECT_EQ(spaces, code);
    EXPECT_EQ(code->next, data);
    // The same name again, first or last of the list, gives the same space.
    EXPECT_EQ(ms_new(&spaces, 7, "DATA", "other", UNIT_BIT), data);
    EXPECT_EQ(ms_new(&spaces, 7, "CODE", "other", UNIT_BIT), code);
    EXPECT_EQ(data->number, MS_DATA);
    EXPECT_EQ(data->next, nullptr);
    EXPECT_STREQ(data->description, "Data space");
    EXPECT_EQ(ms_find(spaces, "data"), data);
    EXPECT_EQ(ms_find(spaces, "EEPROM"), nullptr);
    EXPECT_EQ(ms_find(nullptr, "DATA"), nullptr);
    EXPECT_EQ(ms_find(spaces, nullptr), nullptr);

    MemClass *entry = ms_class(code, "ENTRY", UNIT_WORD, 0, 0x100);
    MemClass *bank0 = ms_class(data, "BANK0", UNIT_BYTE, 0, 0);
    MemClass *bank1 = ms_class(data, "BANK1", UNIT_BYTE, 0, 0);
    EXPECT_EQ(ms_class(code, "ENTRY", UNIT_BIT, 5, 6), entry);
    EXPECT_EQ(entry->unit, UNIT_WORD);
    EXPECT_EQ(entry->n, 0x100u);
    EXPECT_EQ(entry->space, code);
    EXPECT_EQ(ms_find_class(spaces, "BANK1"), bank1);  // searches the spaces after the first
    EXPECT_EQ(ms_find_class(data, "ENTRY"), nullptr);
    EXPECT_EQ(ms_find_class(spaces, "bank1"), nullptr);
    EXPECT_EQ(ms_find_class(spaces, nullptr), nullptr);

    // Adding to a space adds to every class of it.
    ms_add_range(data, MC_RANGES, 0x20, 0x6F, 0);
    ms_add_range(data, MC_RANGES, 0x70, 0x7F, 0);
    ms_add_range(data, MC_RESERVED, 0x70, 0x7F, 0x8);
    EXPECT_EQ(pairs(bank0->lists[MC_RANGES]), (Pairs{{0x20, 0x7F}}));
    EXPECT_EQ(pairs(bank1->lists[MC_RESERVED]), (Pairs{{0x70, 0x77}, {0x78, 0x7F}}));
    EXPECT_EQ(ms_size(data), 2u * 0x50);
    EXPECT_TRUE(ms_has_address(data, 0x7F));
    EXPECT_FALSE(ms_has_address(data, 0x80));
    EXPECT_TRUE(ms_list_has_address(spaces, -1, 0x20));
    EXPECT_TRUE(ms_list_has_address(spaces, MS_DATA, 0x20));
    EXPECT_FALSE(ms_list_has_address(spaces, MS_PROGRAM, 0x20));

    // Unlinking the first class makes the second the first.
    ms_unlink_class(data, bank0);
    EXPECT_EQ(data->classes, bank1);
    EXPECT_EQ(bank1->next, nullptr);
    mc_free_classes(bank0);

    mc_add_range(bank1, MC_USED, 0x20, 0x2F, 0);
    ms_clear_used(data);
    ms_clear_used(nullptr);
    EXPECT_EQ(bank1->lists[MC_USED], nullptr);
    EXPECT_NE(bank1->lists[MC_RANGES], nullptr);
    ms_clear_ranges(data);
    EXPECT_EQ(data->cleared, 1);
    EXPECT_EQ(bank1->lists[MC_RANGES], nullptr);
    EXPECT_EQ(data->classes, bank1);
    ms_free_classes(data);
    EXPECT_EQ(data->classes, nullptr);

    // Removing and replacing spaces, the head included.
    MemSpace *eeprom = ms_new(&spaces, MS_EEPROM, "EEDATA", "EEPROM space", UNIT_BYTE);
    ms_remove(&spaces, code);
    EXPECT_EQ(spaces, data);
    MemSpace *fresh = alloc_new<MemSpace>();
    fresh->name = sc_intern("FRESH");
    ms_replace(&spaces, data, fresh);
    EXPECT_EQ(spaces, fresh);
    EXPECT_EQ(fresh->next, eeprom);
    ms_free_all(&spaces);
    EXPECT_EQ(spaces, nullptr);
    mc_free_classes(entry);  // removing a space frees only its record
}

TEST(MemClasses, QueriesWorkOnTheAvailableList) {
    ClassFixture f;
    // Nothing available: every address reserved.
    mc_add_range(f.mc, MC_RANGES, 0, 0xFF, 0);
    mc_add_range(f.mc, MC_RESERVED, 0, 0xFF, 0);
    EXPECT_EQ(mc_low(f.mc), kMax);
    EXPECT_EQ(mc_high(f.mc), 0u);
    EXPECT_EQ(mc_size(f.mc), 0u);
    EXPECT_EQ(mc_top(f.mc), 0xFFu);
    EXPECT_TRUE(mc_has_address(f.mc, 0x10));  // list 0 alone
    const MemRange pair{0x10, 0x10, nullptr};
    EXPECT_EQ(mc_contains(&pair, f.mc), 0);
    EXPECT_EQ(mc_contains(nullptr, f.mc), 0);
    EXPECT_EQ(mc_contains(&pair, nullptr), 0);
    EXPECT_EQ(mc_low(nullptr), kMax);
    EXPECT_EQ(mc_high(nullptr), 0u);
    EXPECT_EQ(mc_size(nullptr), 0u);

    // Other list numbers do nothing.
    mc_add_range(f.mc, 3, 0x300, 0x3FF, 0);
    mc_add_range(f.mc, -1, 0x300, 0x3FF, 0);
    mc_add_range(nullptr, 0, 0x300, 0x3FF, 0);
    EXPECT_EQ(pairs(f.mc->lists[MC_RANGES]), (Pairs{{0, 0xFF}}));
}

TEST(MemClasses, RepeatedRangesStopBelowTheTopOfTheClass) {
    ClassFixture f;
    mc_add_range(f.mc, MC_RANGES, 0, 0x1FF, 0);
    mc_add_repeated(f.mc, MC_RESERVED, 0x70, 0x7F, 0x80);
    EXPECT_EQ(pairs(f.mc->lists[MC_RESERVED]), (Pairs{{0x70, 0x7F}, {0xF0, 0xFF}, {0x170, 0x17F}, {0x1F0, 0x1FF}}));
    mc_add_repeated(f.mc, MC_USED, 0x1FF, 0x1FF, 0x80);  // not below the top: nothing
    EXPECT_EQ(f.mc->lists[MC_USED], nullptr);
    mc_add_repeated(f.mc, MC_USED, 0, 3, 0);  // no step: added once
    EXPECT_EQ(pairs(f.mc->lists[MC_USED]), (Pairs{{0, 3}}));
    // Repeating into list 0 itself stops at the top it had at the start.
    mc_add_repeated(f.mc, MC_RANGES, 0x100, 0x1FF, 0x100);
    EXPECT_EQ(mc_top(f.mc), 0x1FFu);
    mc_add_repeated(nullptr, MC_RANGES, 0, 1, 1);
}

TEST(MemClasses, AllocationAcrossTheClassesOfASpace) {
    ClassFixture f;
    MemClass *other = ms_class(f.space, "COMMON", UNIT_BYTE, 0, 0);
    mc_add_range(f.mc, MC_RANGES, 0, 0x1F, 0);
    mc_add_range(f.mc, MC_RANGES, 0x40, 0x4F, 0);
    mc_add_range(f.mc, MC_RANGES, 0x80, 0xFF, 0);
    MemRange r{};
    ASSERT_TRUE(mc_smallest_free(f.mc, &r));
    EXPECT_EQ(std::make_pair(r.lo, r.hi), std::make_pair(0x40u, 0x4Fu));
    ASSERT_TRUE(mc_largest_free(f.mc, &r));
    EXPECT_EQ(std::make_pair(r.lo, r.hi), std::make_pair(0x80u, 0xFFu));

    ASSERT_TRUE(mc_alloc(f.space, f.mc, 0x10, MC_USED, true, &r));  // the exact fit first
    EXPECT_EQ(std::make_pair(r.lo, r.hi), std::make_pair(0x40u, 0x4Fu));
    ASSERT_TRUE(mc_alloc_bottom(f.space, f.mc, 8, MC_USED, &r));
    EXPECT_EQ(std::make_pair(r.lo, r.hi), std::make_pair(0u, 7u));
    ASSERT_TRUE(mc_alloc(f.space, f.mc, 8, MC_RESERVED, true, &r));
    EXPECT_EQ(std::make_pair(r.lo, r.hi), std::make_pair(0x18u, 0x1Fu));
    // The block goes to that list of every class of the space.
    EXPECT_EQ(pairs(other->lists[MC_USED]), (Pairs{{0, 7}, {0x40, 0x4F}}));
    EXPECT_EQ(pairs(other->lists[MC_RESERVED]), (Pairs{{0x18, 0x1F}}));
    EXPECT_FALSE(mc_alloc(f.space, f.mc, 0x81, MC_USED, true, &r));
    EXPECT_FALSE(mc_alloc(f.space, f.mc, 0, MC_USED, true, &r));
    EXPECT_FALSE(mc_alloc(f.space, nullptr, 1, MC_USED, true, &r));

    // A list that cannot be allocated into draws 1314 for each fitting range.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mc_alloc(f.space, f.mc, 0x10, MC_RANGES, true, &r));
    EXPECT_EQ(numbers_in(testing::internal::GetCapturedStderr()), (std::vector<unsigned>{1314, 1314}));

    // Used addresses become reserved in every class.
    ms_used_to_reserved(f.space);
    EXPECT_EQ(f.mc->lists[MC_USED], nullptr);
    EXPECT_EQ(pairs(f.mc->lists[MC_RESERVED]), (Pairs{{0, 7}, {0x18, 0x1F}, {0x40, 0x4F}}));
    EXPECT_EQ(pairs(other->lists[MC_RESERVED]), pairs(f.mc->lists[MC_RESERVED]));
}

TEST(MemClasses, MoveIntersectAndCopy) {
    ClassFixture f;
    mc_add_range(f.mc, MC_RANGES, 0, 0xFF, 0x80);
    EXPECT_TRUE(mc_move_range(f.mc, 0x80, 0x200, 0));
    EXPECT_EQ(pairs(f.mc->lists[MC_RANGES]), (Pairs{{0, 0x7F}, {0x200, 0x27F}}));
    EXPECT_TRUE(mc_move_range(f.mc, 0, 0x100, 0x10F));
    EXPECT_EQ(pairs(f.mc->lists[MC_RANGES]), (Pairs{{0x100, 0x10F}, {0x200, 0x27F}}));
    EXPECT_FALSE(mc_move_range(f.mc, 0x50, 0x300, 0));
    EXPECT_FALSE(mc_move_range(f.mc, 0x100, 0x300, 0x2FF));  // would end before it starts
    EXPECT_EQ(pairs(f.mc->lists[MC_RANGES]), (Pairs{{0x100, 0x10F}, {0x200, 0x27F}}));

    MemClass *window = ms_class(f.space, "WINDOW", UNIT_BYTE, 0, 0);
    mc_add_range(window, MC_RANGES, 0x108, 0x20F, 0);
    mc_add_range(window, MC_RESERVED, 0x200, 0x201, 0);
    mc_add_range(f.mc, MC_RESERVED, 0x100, 0x100, 0);
    mc_intersect_ranges(f.mc, window, false);
    EXPECT_EQ(pairs(f.mc->lists[MC_RANGES]), (Pairs{{0x108, 0x10F}, {0x200, 0x20F}}));
    EXPECT_EQ(pairs(f.mc->lists[MC_RESERVED]), (Pairs{{0x100, 0x100}}));
    mc_intersect_ranges(f.mc, window, true);
    EXPECT_EQ(pairs(f.mc->lists[MC_RESERVED]), (Pairs{{0x200, 0x201}}));
    EXPECT_NE(f.mc->lists[MC_RESERVED], window->lists[MC_RESERVED]);

    // Deep copies carry lists 0 and 1, not the used list.
    mc_add_range(f.mc, MC_USED, 0x108, 0x108, 0);
    f.mc->hidden = 1;
    MemSpace *copy = ms_copy_all(f.spaces);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, f.space);
    EXPECT_EQ(copy->name, f.space->name);
    MemClass *c = copy->classes;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->space, copy);
    EXPECT_EQ(c->hidden, 1);
    EXPECT_EQ(pairs(c->lists[MC_RANGES]), pairs(f.mc->lists[MC_RANGES]));
    EXPECT_EQ(pairs(c->lists[MC_RESERVED]), pairs(f.mc->lists[MC_RESERVED]));
    EXPECT_EQ(c->lists[MC_USED], nullptr);
    mc_add_range(c, MC_RANGES, 0, 0, 0);
    EXPECT_EQ(pairs(f.mc->lists[MC_RANGES]).front().first, 0x108u);
    ASSERT_NE(c->next, nullptr);
    EXPECT_STREQ(c->next->name, "WINDOW");
    ms_free_all(&copy);
}

TEST(MemClasses, BoundsAreWrittenAsAssemblerSymbols) {
    MemRange *list = build({{0x20, 0x6F}, {0xA0, 0xEF}});
    testing::internal::CaptureStdout();
    mr_print_bounds(list, "RAM");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\tGLOBAL\t__LRAM0\n__LRAM0\tEQU\t32\n\tGLOBAL\t__HRAM0\n__HRAM0\tEQU\t112\n"
              "\tGLOBAL\t__LRAM1\n__LRAM1\tEQU\t160\n\tGLOBAL\t__HRAM1\n__HRAM1\tEQU\t240\n");
    mr_free(list);
}

TEST(MemPsects, RecordingPsectsInAClass) {
    ClassFixture f;
    mc_add_psect(f.mc, "text", 2, "code of functions", 0x100, 0x100, 0x40);
    mc_add_psect(f.mc, "bank_1", 2, "bank one", 0x200, 0x200, 0);
    mc_add_psect(f.mc, "text12", 3, nullptr, 0x180, 0x180, 0x10);  // takes the text of "text"
    mc_add_psect(f.mc, "bank_12", 2, nullptr, 0, 0, 4);            // "_" keeps the number
    mc_add_psect(f.mc, "text", 1, nullptr, 0x300, 0x300, 0x20);    // listed twice: both extents
    mc_add_psect(f.mc, "bank_1", 3, nullptr, 0x210, 0x210, 8);     // found with no length: filled in

    std::vector<std::string> names;
    for (MemPsect *ps = f.mc->psects; ps; ps = ps->next) names.push_back(ps->name);
    EXPECT_EQ(names, (std::vector<std::string>{"text", "text", "bank_1", "text12", "bank_12"}));
    MemPsect *text = f.mc->psects, *text2 = text->next, *bank1 = text2->next;
    MemPsect *text12 = bank1->next, *bank12 = text12->next;
    EXPECT_EQ(text2->link, 0x300u);
    EXPECT_EQ(text2->unit, 1);
    EXPECT_STREQ(text12->text, "code of functions");
    EXPECT_EQ(bank12->text, nullptr);
    EXPECT_EQ(bank1->unit, 2);  // the unit is kept once set
    EXPECT_EQ(bank1->length, 8u);
    EXPECT_EQ(bank1->link, 0x210u);
    EXPECT_STREQ(bank1->text, "bank one");

    EXPECT_EQ(mc_find_psect(f.mc, "text12"), text12);
    EXPECT_EQ(mc_lookup_psect(nullptr, "text"), nullptr);
    EXPECT_EQ(mc_lookup_psect(f.mc, nullptr), nullptr);
    EXPECT_EQ(mc_lookup_psect(f.mc, "tex"), nullptr);
    EXPECT_EQ(mc_psect_unit(f.mc, "text99"), 2);  // the first psect whose name begins it
    EXPECT_EQ(mc_psect_unit(f.mc, "data"), 0);
    EXPECT_EQ(mc_psect_base_text(f.mc->psects, "bank_1"), bank1->text);
    EXPECT_EQ(mc_psect_base_text(f.mc->psects, "data7"), nullptr);
    EXPECT_EQ(mc_psect_base_text(f.mc->psects, std::string(300, 't').c_str()), nullptr);

    EXPECT_EQ(mc_psect_total(f.mc), 0x40u + 0x20 + 8 + 0x10 + 4);
    text12->unit = 5;  // outside the unit table
    EXPECT_EQ(mc_psect_total(f.mc), 0x40u + 0x20 + 8 + 4);
    EXPECT_EQ(mc_psect_total(nullptr), 0u);

    // Sorting keeps the order of equal keys.
    mc_sort_psects(f.mc, 3);
    names.clear();
    for (MemPsect *ps = f.mc->psects; ps; ps = ps->next) names.push_back(fmt("%s:%u", ps->name, ps->length));
    EXPECT_EQ(names, (std::vector<std::string>{"bank_12:4", "bank_1:8", "text12:16", "text:32", "text:64"}));
    mc_sort_psects(f.mc, 1);
    EXPECT_EQ(f.mc->psects, bank12);
    EXPECT_EQ(f.mc->psects->next, text);

    MemPsect bit{};
    mc_psect_append(text, &bit);
    mc_psect_append(nullptr, &bit);
    MemPsect *last = f.mc->psects;
    while (last->next) last = last->next;
    EXPECT_EQ(last, &bit);
    last = f.mc->psects;
    while (last->next != &bit) last = last->next;
    last->next = nullptr;
    mc_add_psect(nullptr, "x", 1, nullptr, 0, 0, 1);
}

TEST(MemUnits, ConvertAndPercent) {
    struct Case {
        uint32_t value;
        int from, to;
        uint32_t expected;
    };
    const Case cases[] = {
        {9, UNIT_BIT, UNIT_BYTE, 2},  {9, UNIT_BYTE, UNIT_WORD, 5}, {3, UNIT_WORD, UNIT_BIT, 48},
        {17, UNIT_BIT, UNIT_WORD, 2}, {3, UNIT_BYTE, UNIT_BIT, 24}, {3, UNIT_WORD, UNIT_BYTE, 6},
        {9, UNIT_NONE, UNIT_BIT, 9},  {9, UNIT_BYTE, UNIT_NONE, 9}, {9, UNIT_BYTE, UNIT_BYTE, 9},
        {9, UNIT_BIT, 7, 9},          {kMax, UNIT_BIT, UNIT_BYTE, 0x20000000},
    };
    for (const Case &c : cases) EXPECT_EQ(unit_convert(c.value, c.from, c.to), c.expected) << c.value;
    EXPECT_EQ(percent_of(1, 0), 0.0);
    EXPECT_DOUBLE_EQ(percent_of(1, 4), 25.0);
    EXPECT_DOUBLE_EQ(percent_of(kMax, kMax), 100.0);
}

TEST(MemChecks, MisuseStopsThroughTheAssertionHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MemRange *list = nullptr;
    EXPECT_DEATH(mr_add(nullptr, 0, 1, 0, false), "mrp");
    EXPECT_DEATH(mr_add(&list, 10, 5, 0, false), "size >= 0");
    EXPECT_DEATH(ms_new(nullptr, 0, "CODE", "", UNIT_WORD), "mspp");
    EXPECT_DEATH(ms_class(nullptr, "RAM", UNIT_BYTE, 0, 0), "ms");
    EXPECT_DEATH(mc_sort_psects(nullptr, 1), "cp");
    EXPECT_DEATH(mc_move_range(nullptr, 0, 1, 0), "cp");
}

}  // namespace lists_test
