// The printing engine of lib/doprnt.c, built for the host with every
// feature but %p (host pointers are wider than the target's) and compared
// with the host's own printf on the same formats and arguments.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace dphost {
std::string out;
void putch(char c) { out += c; }
}  // namespace dphost

namespace dphost {
#define printf host_printf
#define sprintf host_sprintf
#define putch dphost::putch
#define PRINTF
#define SPRINTF
#define SPCSIGN
#define MANSIGN
#define FILL
#define LEFT
#define LONG
#define ALTERN
#define UPCASE
#define TEN
#define EIGHT
#define COUNT
#define UNSIGN
#define EFMT
#define GFMT
#define FFMT
#define WIDTH
#define PRECISION
#define STAR
#define STRING
#define CHAR
#define PERCPERC
#define HEXUPCASE
#define HEXLOWCASE
#include "../../lib/doprnt.c"
#undef printf
#undef sprintf
#undef putch
}  // namespace dphost

namespace {

// Ours, through the buffer and through putch, against the host's.
template <typename... Args>
void same(const char *format, Args... args) {
    char ours[128] = {}, host[128] = {};
    const int n = dphost::host_sprintf(ours, format, args...);
    // Every caller passes a literal format; the template only hides it from the compiler.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int m = std::snprintf(host, sizeof host, format, args...);
#pragma GCC diagnostic pop
    EXPECT_STREQ(ours, host) << format;
    EXPECT_EQ(n, m) << format;
    dphost::out.clear();
    EXPECT_EQ(dphost::host_printf(format, args...), m) << format;
    EXPECT_EQ(dphost::out, host) << format;
}

}  // namespace

TEST(Doprnt, IntegerConversionsAndFlags) {
    same("%d|%i|%u", -1234, 42, 65535u);
    same("%x %X %o", 0xBEEFu, 255u, 8u);
    same("[%5d][%-4u][%03d][%+d][% d]", 42, 7u, 5, 3, 3);
    same("%#x %#o %#X %#o", 255u, 8u, 0u, 0u);
    same("%ld %lu %lx", -123456L, 4000000000UL, 0xDEADBEEFUL);
    same("%.3d|%.0d|%5.2d|%-6.3x|", 7, 0, -3, 0xAu);
    same("%*d|%-*d|%.*d", 6, -12, 4, 9, 3, 5);
    same("%d %d", 32767, -32767 - 1);
    same("%ld", -2147483647L - 1);
}

TEST(Doprnt, TextConversions) {
    same("%s-%c%c", "qel", 'o', 'k');
    same("[%6s][%-6s][%.2s][%c]", "ab", "cd", "efgh", 'x');
    same("100%% %s", "done");
    same("plain text");
    char buffer[16];
    int count = 0;
    dphost::host_sprintf(buffer, "abc%n", &count);
    EXPECT_EQ(count, 3);
}

TEST(Doprnt, FloatConversions) {
    same("%f %f %f", 3.25, -0.5, 0.0);
    same("%.2f|%8.3f|%-8.1f|%+.1f", 2.345, 3.14159, 2.5, 1.0);
    same("%e %E %.2e", 12345.678, 0.00012, -9.999);
    same("%g %g %g %g %G", 100000.0, 1000000.0, 0.0001, 0.00001, 1e-10);
    same("%g %.3g %#g", 3.5, 1234.5, 2.0);
    // A value exactly halfway rounds away from zero here (the host rounds
    // such ties to even), so the last case holds no exact tie.
    same("%.0f %.0e", 2.7, 15.0);
    // Past an unsigned long, %f prints nine digits and zeros for the rest.
    same("%.0f|%.2f|%18.1f|%-16.0f|", 1e10, 5e11, -1.25e15, 12345678900000.0);
    same("%f|%.11g|%#.0f", 4294967040.0, 1e10, 3e20);
}
