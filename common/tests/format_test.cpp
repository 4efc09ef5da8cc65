#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <limits>

#include "format.h"

TEST(Format, MatchesPrintfForTheUsualConversions) {
    EXPECT_EQ(fmt("%d|%5u|%-4x|%08lX|%c|%s|%.3s|%%", -3, 42u, 255, 0xBEEFul, 'z', "abc", "abcdef"),
              "-3|   42|ff  |0000BEEF|z|abc|abc|%");
    EXPECT_EQ(fmt("%*d|%-*s|%.*s", 4, 7, 3, "a", 2, "xyz"), "   7|a  |xy");
    EXPECT_EQ(fmt("%.2f %e", 1.5, 100.0), "1.50 1.000000e+02");
    EXPECT_EQ(fmt("%lu %lld %hhu", 5ul, -9ll, 300), "5 -9 300");
}

TEST(Format, PlainConversionsMatchPrintfAtTheEdges) {
    // Strings and whole numbers without precision, and with no flag but '-'
    // or '+', take a shorter path than the other conversions.
    const long long values[] = {0, 1, -1, 9, 10, -10, 255, 65535, INT32_MIN, INT32_MAX, INT64_MIN, INT64_MAX};
    const char *const specs[] = {"", "-", "+", "5", "-5", "+5", "-+5", "25", "-25", "1", "05"};
    for (const char *spec : specs) {
        for (char conv : {'d', 'i', 'u', 'x'}) {
            const std::string ours = std::string("<%") + spec + conv + ">";
            const std::string theirs = std::string("<%") + spec + "ll" + conv + ">";
            for (long long v : values) {
                char want[128];
                std::snprintf(want, sizeof want, theirs.c_str(), v);
                EXPECT_EQ(fmt(ours, v), want) << ours << " " << v;
                std::snprintf(want, sizeof want, theirs.c_str(), static_cast<unsigned long long>(v));
                EXPECT_EQ(fmt(ours, static_cast<unsigned long long>(v)), want) << ours << " " << v << "u";
            }
        }
        const std::string ours = std::string("<%") + spec + "s>";
        for (const char *text : {"", "a", "abcdefghij", static_cast<const char *>(nullptr)}) {
            char want[128];
            std::snprintf(want, sizeof want, ours.c_str(), text != nullptr ? text : "(null)");
            EXPECT_EQ(fmt(ours, text), want) << ours;
        }
    }
    // A number for %s prints as %d (signed) or %u (unsigned) would.
    EXPECT_EQ(fmt("%s|%-4s|%+s|%3s", -12, 7, 5, 18446744073709551615ull), "-12|7   |+5|18446744073709551615");
    EXPECT_EQ(fmt("[%s]", std::string(300, 'q')), "[" + std::string(300, 'q') + "]");
    const FmtArg a[] = {FmtArg(-123456), FmtArg("tail")};
    EXPECT_EQ(fmt_format("%6d%s", FmtArgs(a, 2), 4), "-123");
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
