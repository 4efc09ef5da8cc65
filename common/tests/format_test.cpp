#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "format.h"

TEST(Format, MatchesPrintfForTheUsualConversions) {
    EXPECT_EQ(fmt("%d|%5u|%-4x|%08lX|%c|%s|%.3s|%%", -3, 42u, 255, 0xBEEFul, 'z', "abc", "abcdef"),
              "-3|   42|ff  |0000BEEF|z|abc|abc|%");
    EXPECT_EQ(fmt("%*d|%-*s|%.*s", 4, 7, 3, "a", 2, "xyz"), "   7|a  |xy");
    EXPECT_EQ(fmt("%.2f %e", 1.5, 100.0), "1.50 1.000000e+02");
    EXPECT_EQ(fmt("%lu %lld %hhu", 5ul, -9ll, 300), "5 -9 300");
}

TEST(Format, MismatchedArgumentsAreNeverReadPast) {
    // Too few arguments: the missing conversions print nothing.
    EXPECT_EQ(fmt("a %s b %d c"), "a  b  c");
    EXPECT_EQ(fmt("%s and %s", "one"), "one and ");
    // Wrong kinds: converted sensibly, never reinterpreted.
    EXPECT_EQ(fmt("%s", 12), "12");
    EXPECT_EQ(fmt("%d", "text"), "?");
    EXPECT_EQ(fmt("%s", static_cast<const char *>(nullptr)), "(null)");
    // %n never writes.
    EXPECT_EQ(fmt("x%ny", 5), "xy");
    // An unknown conversion and a final lone % are kept or dropped safely.
    EXPECT_EQ(fmt("%k %"), "%k ");
}

TEST(Format, NumbersOutOfRangeAreClampedNotOverflowed) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(fmt("%d|%d|%d", nan, 1e300, -1e300), "0|9223372036854775807|-9223372036854775808");
    EXPECT_EQ(fmt("%u", -1e300), "9223372036854775808");
    // Widths from the arguments: the largest magnitudes are cut to 100000.
    EXPECT_EQ(fmt("%*d", INT64_MIN, 1).size(), 100000u);
    EXPECT_EQ(fmt("%*d", UINT64_MAX, 1).size(), 100000u);
    EXPECT_EQ(fmt("%.*s|", nan, "ab"), "|");
}

TEST(Format, ResultIsCutAtTheLimit) {
    const FmtArg a[] = {FmtArg("abcdefgh")};
    EXPECT_EQ(fmt_format("<%s>", FmtArgs(a, 1), 5), "<abcd");
}

TEST(Format, SignatureListsTheExpectedArguments) {
    EXPECT_EQ(fmt_signature("%s: %d %%, %*.*s %lX %f %p"), "siiisifp");
    EXPECT_EQ(fmt_signature("no conversions"), "");
}
