// The printing engine of lib/doprnt.c built as for a sprintf call, whose
// format the compiler does not read: the features are the ones its
// arguments' types imply, and the flags of the format must still work.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

// Integer arguments: every sign and fill flag but '+' is among their features.
namespace dpint {
#define sprintf int_sprintf
#define SPRINTF
#define SPCSIGN
#define FILL
#define LEFT
#define ALTERN
#define TEN
#define EIGHT
#define UNSIGN
#define WIDTH
#define PRECISION
#define STAR
#define CHAR
#define HEXUPCASE
#define HEXLOWCASE
#include "../../lib/doprnt.c"
}  // namespace dpint

#undef sprintf
#undef SPCSIGN
#undef FILL
#undef TEN
#undef EIGHT
#undef UNSIGN
#undef STAR
#undef CHAR
#undef HEXUPCASE
#undef HEXLOWCASE
#undef DP_HEX
#undef DP_INT
#undef DP_FIELD
#undef DP_SIGNS
#undef DP_FILL
#undef DP_BUFSIZE
#undef DP_OUT

// Floating arguments: '+' is among their features, ' ' and '0' are not.
namespace dpfloat {
#define sprintf float_sprintf
#define MANSIGN
#define UPCASE
#define EFMT
#define GFMT
#define FFMT
#include "../../lib/doprnt.c"
}  // namespace dpfloat
#undef sprintf

namespace {

template <typename... Args>
std::string host(const char *format, Args... args) {
    char text[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, format, args...);
#pragma GCC diagnostic pop
    return text;
}

}  // namespace

TEST(DoprntArgumentFeatures, IntegerFlagsOfAnUnreadFormat) {
    char ours[64];
    for (const char *format : {"%+d|%+d", "% d|% d", "%05d|%-5d|", "%#x|%#o"}) {
        dpint::int_sprintf(ours, format, 42, -7);
        EXPECT_EQ(std::string(ours), host(format, 42, -7)) << format;
    }
}

TEST(DoprntArgumentFeatures, FloatFlagsOfAnUnreadFormat) {
    char ours[64];
    for (const char *format : {"%+.1f|%+.1f", "% .2f|% .2f", "%08.2f|%-8.1f|", "%+.2e|%010.3g"}) {
        dpfloat::float_sprintf(ours, format, 2.5, -0.75);
        EXPECT_EQ(std::string(ours), host(format, 2.5, -0.75)) << format;
    }
}
