#include <gtest/gtest.h>

#include <random>
#include <string>

#include "alert.h"
#include "listtest_support.h"

namespace class_ranges_text_test {

using namespace listtest;

namespace {

constexpr uint32_t kMax = 0xFFFFFFFF;

struct SpaceFixture {
    MemSpace *spaces = nullptr;
    MemSpace *space = ms_new(&spaces, MS_PROGRAM, "CODE", "Program space", UNIT_WORD);
    MemClass *make(const char *name) { return ms_class(space, name, UNIT_WORD, 0, 0); }
    ~SpaceFixture() { ms_free_all(&spaces); }
};

// Parses with the reports captured; returns the message numbers.
std::vector<unsigned> parse(MemClass *mc, const char *text, bool *ok = nullptr) {
    alert_set_limit(UINT32_MAX);  // the tests report far more errors than a run may
    testing::internal::CaptureStderr();
    const bool good = mc_parse_ranges(mc, text);
    if (ok) *ok = good;
    return numbers_in(testing::internal::GetCapturedStderr());
}

}  // namespace

TEST(RangeText, PrintsRunsSinglesThirdNumbersAndOffsets) {
    struct Case {
        Pairs ranges, reserved;
        uint32_t n, offset;
        const char *prefix, *name, *expected;
    };
    const Case cases[] = {
        {{{0, 0x7FF}, {0x800, 0xFFF}}, {}, 0, 0, "-A", "CODE", "-ACODE=00h-07FFhx2"},
        {{{0x20, 0x7F}, {0xA0, 0xEF}}, {}, 0, 0, "", "RAM", "RAM=020h-07Fh,0A0h-0EFh"},
        {{{0, 0xFF}}, {{0x70, 0x7F}}, 0, 0, "", "RAM", "RAM=00h-06Fh,080h-0FFh"},
        {{{0, 0x1FF}}, {}, 256, 0, "", "ENTRY", "ENTRY=00h-0FFh-01FFh"},
        {{{0x20, 0x7F}}, {}, 0, 0x100, nullptr, "X", "X=020h-07Fh/0120h"},
        {{{0, 0xFF}, {0x100, 0x1FF}}, {}, 0, 0x1000, "", "X", "X=00h-0FFh/01000hx2"},
        {{{0x20, 0x2F}, {0x30, 0x3F}}, {}, 0, 0x100, "", "X", "X=020h-02Fh/0120hx2"},
        {{{0x20, 0x2F}, {0x40, 0x5F}}, {}, 0, 0x100, "", "X", "X=020h-02Fh/0120h,040h-05Fh/0140h"},
        // Runs end where the size changes or a gap opens, and start again.
        {{{0, 0xF}, {0x10, 0x1F}, {0x20, 0x3F}, {0x40, 0x5F}, {0x70, 0x7F}},
         {}, 0, 0, "", "X", "X=00h-0Fhx2,020h-03Fhx2,070h-07Fh"},
        // A class with n never forms runs.
        {{{0, 0xFF}, {0x100, 0x1FF}}, {}, 0x80, 0, "", "X", "X=00h-07Fh-0FFh,0100h-017Fh-01FFh"},
        {{{0xFFFFFF00, kMax}}, {}, 0, 0, "", "TOP", "TOP=0FFFFFF00h-0FFFFFFFFh"},
        // Nothing available: the empty text, without prefix or name.
        {{{0, 0xFF}}, {{0, 0xFF}}, 0, 0, "-A", "RAM", ""},
        {{}, {}, 0, 0, "-A", "RAM", ""},
    };
    for (const Case &c : cases) {
        SpaceFixture f;
        MemClass *mc = f.make("C");
        mc->lists[MC_RANGES] = build(c.ranges);
        mc->lists[MC_RESERVED] = build(c.reserved);
        mc->n = c.n;
        mc->offset = c.offset;
        EXPECT_STREQ(mc_ranges_text(mc, c.prefix, c.name), c.expected);
    }
    EXPECT_STREQ(mc_ranges_text(nullptr, "-A", "X"), "");
}

TEST(RangeText, BankTextClipsTheRanges) {
    SpaceFixture f;
    MemClass *mc = f.make("RAM");
    mc->lists[MC_RANGES] = build({{0x20, 0x7F}, {0xA0, 0xEF}, {0x120, 0x16F}});
    mc->lists[MC_RESERVED] = build({{0x70, 0x7F}});
    EXPECT_STREQ(mc_bank_ranges_text(mc, "-A", "BANK0", 0, 0x7F), "-ABANK0=020h-06Fh");
    EXPECT_STREQ(mc_bank_ranges_text(mc, "", "B", 0x50, 0xBF), "B=050h-06Fh,0A0h-0BFh");
    EXPECT_STREQ(mc_bank_ranges_text(mc, "", "B", 0x200, 0x2FF), "");
    EXPECT_EQ(pairs(mc->lists[MC_RANGES]).size(), 3u);  // the class itself is untouched
}

TEST(RangeText, ParsesRangesCountsThirdNumbersAndOffset) {
    struct Case {
        const char *text;
        Pairs expected;
        uint32_t n, offset;
    };
    const Case cases[] = {
        {"CODE=0-7FFhx2", {{0, 0x7FF}, {0x800, 0xFFF}}, 0, 0},
        {"X=20h-7Fh,0A0h-0EFh", {{0x20, 0x7F}, {0xA0, 0xEF}}, 0, 0},
        {"X=20h-7Fh/100h", {{0x20, 0x7F}}, 0, 0x100},
        {"X=10-1Fh", {{10, 0x1F}}, 0, 0},
        {"X=100D-1FFh", {{100, 0x1FF}}, 0, 0},
        {"X=0x10-0x1F*3", {{0x10, 0x1F}, {0x20, 0x2F}, {0x30, 0x3F}}, 0, 0},
        {"X=0-0FFhX2,200h-2FFh", {{0, 0xFF}, {0x100, 0x1FF}, {0x200, 0x2FF}}, 0, 0},
        // The third number of the last range becomes n; the printed ENTRY
        // text reads back as its first extent.
        {"ENTRY=00h-0FFh-01FFh", {{0, 0xFF}}, 0x1FF, 0},
        {"X=0-0Fh-1Fh,20h-2Fh", {{0, 0xF}, {0x20, 0x2F}}, 0, 0},
        // The class name before "=" is not read; the caller gives the class.
        {"-PMS0:CODE@CODE=0-0FFh", {{0, 0xFF}}, 0, 0},
        {"X=0-0FFFFFFFFh", {{0, kMax}}, 0, 0},
        {"X=0-7FFFFFFFhx2", {{0, 0x7FFFFFFF}, {0x80000000, kMax}}, 0, 0},
        // No copies at all.
        {"X=0-0FFh*0", {}, 0, 0},
    };
    for (const Case &c : cases) {
        SpaceFixture f;
        MemClass *mc = f.make("X");
        bool ok = false;
        EXPECT_TRUE(parse(mc, c.text, &ok).empty()) << c.text;
        EXPECT_TRUE(ok) << c.text;
        EXPECT_EQ(pairs(mc->lists[MC_RANGES]), c.expected) << c.text;
        EXPECT_EQ(mc->n, c.n) << c.text;
        EXPECT_EQ(mc->offset, c.offset) << c.text;
    }
}

TEST(RangeText, MalformedTextReportsAndAddsOnlyGoodRanges) {
    struct Case {
        const char *text;
        std::vector<unsigned> expected;
        Pairs added;
    };
    const Case cases[] = {
        {"CODE", {442}, {}},
        {"X=", {442}, {}},
        {"X=0-7Fh,", {442}, {{0, 0x7F}}},
        {"X=zz-10", {443, 444, 445, 449}, {}},
        {"X=10+20", {444}, {}},
        {"X=10", {444, 445}, {}},
        {"X=10-1F", {445}, {}},
        {"X=20h-10h,30h-3Fh", {445}, {{0x30, 0x3F}}},
        {"X=0-7Fh-zz", {448, 449}, {}},
        {"X=0-7Fhx", {448}, {}},
        {"X=0-7Fh*q,80h-8Fh", {448, 449}, {}},
        {"X=0-7Fh/zz", {442, 449}, {{0, 0x7F}}},
        {"X=0-FFh more", {449}, {{0, 0xFF}}},
        {"X=20h-7Fh/120h,0A0h-0EFh/1A0h", {449}, {{0x20, 0x7F}}},
        // Copies that would run past the last address.
        {"X=0F0000000h-0FFFFFFFFh*2", {448}, {}},
    };
    for (const Case &c : cases) {
        SpaceFixture f;
        MemClass *mc = f.make("X");
        bool ok = true;
        EXPECT_EQ(parse(mc, c.text, &ok), c.expected) << c.text;
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(pairs(mc->lists[MC_RANGES]), c.added) << c.text;
    }
}

// Random classes printed and read back give the same list, piece for piece.
TEST(RangeText, PrintThenParseGivesTheSameLists) {
    std::mt19937 rng(4242);
    auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
    for (int seq = 0; seq < 400; ++seq) {
        SpaceFixture f;
        MemClass *mc = f.make("CODE");
        const uint32_t base = pick(4) == 0 ? 0xFFFFF000 : 0;
        for (int i = 0, count = 1 + int(pick(5)); i < count; ++i) {
            const uint32_t lo = base + pick(0x800), hi = std::min<uint64_t>(kMax, uint64_t(lo) + pick(0x300));
            mc_add_range(mc, MC_RANGES, lo, hi, pick(2) ? 0 : 1 + pick(0x100));
        }
        for (int i = 0, count = int(pick(3)); i < count; ++i) {
            const uint32_t lo = base + pick(0x800);
            mc_add_range(mc, MC_RESERVED, lo, std::min<uint64_t>(kMax, uint64_t(lo) + pick(0x40)), 0);
        }
        MemRange *avail = mr_subtract(mc->lists[MC_RANGES], mc->lists[MC_RESERVED]);
        const std::string text = mc_ranges_text(mc, "-A", "CODE");
        MemClass *back = f.make("BACK");
        bool ok = false;
        ASSERT_TRUE(parse(back, text.c_str(), &ok).empty()) << text;
        EXPECT_TRUE(ok);
        ASSERT_EQ(pairs(back->lists[MC_RANGES]), pairs(avail)) << text;
        // The text the code generator is given holds the same ranges.
        const std::string option = fmt("%s%d:%s@%s", "-PMS", f.space->number, f.space->name,
                                       mc_ranges_text(mc, "", "CODE"));
        MemClass *again = f.make("AGAIN");
        ASSERT_TRUE(parse(again, option.c_str() + option.find('@') + 1).empty()) << option;
        ASSERT_EQ(pairs(again->lists[MC_RANGES]), pairs(avail));
        mr_free(avail);
    }
}

// Any text at all: reports at most, never a crash, and the class's list stays
// sorted and disjoint.
TEST(RangeText, ArbitraryTextNeverBreaksTheClass) {
    const std::string alphabet = "0123456789aAbBdDfFhHoOqQxX*-=,/ ";
    std::mt19937 rng(99);
    for (int i = 0; i < 3000; ++i) {
        std::string text = i % 3 ? "X=" : "";
        for (int n = int(rng() % 24); n > 0; --n) text += alphabet[rng() % alphabet.size()];
        SpaceFixture f;
        MemClass *mc = f.make("X");
        parse(mc, text.c_str());
        ASSERT_TRUE(sorted_disjoint(pairs(mc->lists[MC_RANGES]))) << text;
        RangeSpec spec;
        testing::internal::CaptureStderr();
        range_spec_read(text.c_str(), RangeSpecForm::Link, spec);
        testing::internal::GetCapturedStderr();
        for (const RangeSpecItem &item : spec.ranges) ASSERT_LE(item.lo, item.hi) << text;
    }
}

}  // namespace class_ranges_text_test
