#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "alert.h"
#include "rangetext.h"

namespace {

// The message numbers in a text of standard error, in order.
std::vector<unsigned> numbers_in(const std::string &err) {
    std::vector<unsigned> numbers;
    const std::regex number(R"(\((\d+)\))");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), number); it != std::sregex_iterator(); ++it)
        numbers.push_back(unsigned(std::stoul((*it)[1])));
    return numbers;
}

// The message numbers reported on standard error while `f` runs.
template <typename F>
std::vector<unsigned> messages_of(F f) {
    alert_set_limit(UINT32_MAX);  // the tests report far more errors than a run may
    testing::internal::CaptureStderr();
    f();
    return numbers_in(testing::internal::GetCapturedStderr());
}

}  // namespace

TEST(RangeNumber, ReadsEveryBaseAndStopsAfterTheSuffix) {
    struct Case {
        const char *text;
        uint32_t value;
        size_t consumed;
    };
    const Case cases[] = {
        {"0x100", 256, 5},  {"0X100,", 256, 5}, {"100h-", 256, 4}, {"0100H", 256, 5}, {"400o", 256, 4},
        {"400Q", 256, 4},   {"400q", 256, 4},   {"256", 256, 3},   {"256d-", 256, 4}, {"256D", 256, 4},
        {"0FFh", 255, 4},   {"ABh", 0xAB, 3},   {"0x1F", 31, 4},   {"0", 0, 1},       {"7FFhx2", 0x7FF, 4},
        {"100D-1FFh", 100, 4},
        // The suffix decides the base even after a prefix.
        {"0x17o", 15, 5},
        // Values wrap in 32 bits.
        {"100000000h", 0, 10}, {"0FFFFFFFFh", 0xFFFFFFFF, 10},
    };
    for (const Case &c : cases) {
        const char *p = c.text;
        uint32_t value = 12345;
        EXPECT_EQ(mc_parse_number(&p, &value), 0) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(size_t(p - c.text), c.consumed) << c.text;
    }
}

TEST(RangeNumber, RejectsBadDigitsAndLeavesTheResult) {
    struct Case {
        const char *text;
        size_t cursor_after;  // where the cursor stands after the failure
    };
    const Case cases[] = {
        {"", 0},      {"-5", 0},   {"g1", 0},  {"0x", 0},   {"0xg", 0},  {"h", 0},
        {"1F", 2},    {"1F-3", 2}, {"8o", 2},  {"19q,", 3}, {"0xAo", 4}, {"d", 1},
    };
    for (const Case &c : cases) {
        const char *p = c.text;
        uint32_t value = 777;
        EXPECT_NE(mc_parse_number(&p, &value), 0) << c.text;
        EXPECT_EQ(value, 777u) << c.text;
        EXPECT_EQ(size_t(p - c.text), c.cursor_after) << c.text;
    }
}

TEST(RangeSpecText, LinkFormReadsTopLoadAndCount) {
    RangeSpec spec;
    std::vector<unsigned> msgs = messages_of([&] {
        EXPECT_TRUE(range_spec_read("CODE=0-7FFh-0FFFh/8000h*2,1000h-10FFh,2000h-20FFhX3", RangeSpecForm::Link, spec));
    });
    EXPECT_TRUE(msgs.empty());
    EXPECT_EQ(spec.name, "CODE");
    ASSERT_EQ(spec.ranges.size(), 3u);
    const RangeSpecItem &a = spec.ranges[0];
    EXPECT_EQ(a.lo, 0u);
    EXPECT_EQ(a.hi, 0x7FFu);
    EXPECT_TRUE(a.has_third);
    EXPECT_EQ(a.third, 0xFFFu);
    EXPECT_TRUE(a.has_load);
    EXPECT_EQ(a.load, 0x8000u);
    EXPECT_EQ(a.count, 2u);
    EXPECT_FALSE(spec.ranges[1].has_third);
    EXPECT_FALSE(spec.ranges[1].has_load);
    EXPECT_EQ(spec.ranges[1].count, 1u);
    EXPECT_EQ(spec.ranges[2].count, 3u);
}

TEST(RangeSpecText, EachMalformedFormHasItsMessage) {
    struct Case {
        RangeSpecForm form;
        const char *text;
        std::vector<unsigned> expected;  // in report order
        size_t ranges_kept;
        const char *argument;            // a text the report must carry (null: none)
    };
    const RangeSpecForm C = RangeSpecForm::Class, L = RangeSpecForm::Link;
    const Case cases[] = {
        {L, "CODE0-7FF", {441}, 0, "CODE0-7FF"},
        {C, "CODE0-7FF", {442}, 0, nullptr},
        {C, "X=", {442}, 0, nullptr},
        {L, "X=0-0Fh,", {442}, 1, nullptr},
        {C, "X=zz-10", {443, 444, 445, 449}, 0, "X=zz-10"},
        {L, "RAM=zz-10", {443, 444, 445, 449}, 0, "RAM"},
        {C, "X=10+20", {444}, 0, nullptr},
        {C, "X=10", {444, 445}, 0, nullptr},
        {C, "X=10-1F", {445}, 0, "X=10-1F"},
        {C, "X=20h-10h,30h-3Fh", {445}, 1, nullptr},
        {L, "RAM=0-10-zz", {446, 449}, 0, "RAM"},
        {C, "X=0-10-zz", {448, 449}, 0, "X=0-10-zz"},
        {L, "RAM=0-10/zz", {447, 449}, 0, "RAM"},
        {C, "X=0-7Fhx", {448}, 0, nullptr},
        {L, "RAM=0-7Fh*q", {448, 449}, 0, "RAM"},
        {C, "X=0-7Fh/zz", {442, 449}, 1, nullptr},
        {C, "X=0-FFh more", {449}, 1, " more"},
        // The class form takes "/" only after the last range.
        {C, "X=20h-7Fh/120h,0A0h-0EFh/1A0h", {449}, 1, ",0A0h-0EFh/1A0h"},
    };
    for (const Case &c : cases) {
        RangeSpec spec;
        alert_set_limit(UINT32_MAX);
        testing::internal::CaptureStderr();
        const bool ok = range_spec_read(c.text, c.form, spec);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(numbers_in(err), c.expected) << c.text;
        EXPECT_EQ(spec.reports, c.expected.size()) << c.text;
        EXPECT_EQ(spec.ranges.size(), c.ranges_kept) << c.text;
        if (c.argument) {
            EXPECT_NE(err.find(c.argument), std::string::npos) << c.text << "\n" << err;
        }
    }
}

TEST(RangeSpecText, LinkFormStopsAtMissingEquals) {
    RangeSpec spec;
    EXPECT_EQ(messages_of([&] { range_spec_read("CODE,0-10", RangeSpecForm::Link, spec); }),
              std::vector<unsigned>{441});
    EXPECT_TRUE(spec.ranges.empty());
    EXPECT_EQ(messages_of([&] { range_spec_read(nullptr, RangeSpecForm::Class, spec); }),
              std::vector<unsigned>{442});
}
