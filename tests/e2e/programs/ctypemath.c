/* e2e: runs=always families=qel14,qel14e ctype.h over every code 0..127
   and EOF against a table of the classes each code belongs to, tolower
   and toupper over the same codes, and math.h: sqrt, fabs, floor, ceil,
   fmod, modf, frexp and ldexp with tolerances */
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include "e2e.h"

/* The class bits a code has, worked out from its value alone. */
#define C_UP 0x01
#define C_LO 0x02
#define C_DI 0x04
#define C_SP 0x08
#define C_PU 0x10
#define C_CN 0x20
#define C_HX 0x40
#define C_BL 0x80 /* the blank ' ', printable but not graphic */

static unsigned char expected(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return (unsigned char)(C_UP | (c <= 'F' ? C_HX : 0));
    if (c >= 'a' && c <= 'z')
        return (unsigned char)(C_LO | (c <= 'f' ? C_HX : 0));
    if (c >= '0' && c <= '9')
        return C_DI | C_HX;
    if (c == ' ')
        return C_SP | C_BL;
    if (c >= 9 && c <= 13)
        return C_SP | C_CN;
    if (c < 32 || c == 127)
        return C_CN;
    return C_PU;
}

static unsigned char actual(int c)
{
    unsigned char m = 0;
    if (isupper(c)) m |= C_UP;
    if (islower(c)) m |= C_LO;
    if (isdigit(c)) m |= C_DI;
    if (isspace(c)) m |= C_SP;
    if (ispunct(c)) m |= C_PU;
    if (iscntrl(c)) m |= C_CN;
    if (isxdigit(c)) m |= C_HX;
    if (isprint(c) && !isgraph(c)) m |= C_BL;
    return m;
}

static volatile double vneg = -2.5;
static volatile double vpos = 7.75;

static int close_to(double a, double b, double tol)
{
    double d = a - b;
    return (d < 0 ? -d : d) <= tol;
}

int main(void)
{
    int c;
    unsigned char bad = 0, derived = 0, cases = 0;
    double ip, fr;
    int e;

    for (c = 0; c < 128; ++c) {
        unsigned char m = actual(c);
        if (m != expected((unsigned char)c) && bad == 0)
            bad = (unsigned char)c | 0x80;
        /* the derived classes agree with the basic ones */
        if ((isalpha(c) != 0) != ((m & (C_UP | C_LO)) != 0) ||
            (isalnum(c) != 0) != ((m & (C_UP | C_LO | C_DI)) != 0) ||
            (isgraph(c) != 0) != ((m & (C_UP | C_LO | C_DI | C_PU)) != 0) ||
            (isprint(c) != 0) != (isgraph(c) != 0 || c == ' '))
            derived = 1;
        if (toupper(c) != (islower(c) ? c - 32 : c) || tolower(c) != (isupper(c) ? c + 32 : c))
            cases = 1;
    }
    CHECK(1, bad == 0);
    CHECK(2, derived == 0);
    CHECK(3, cases == 0);
    CHECK(4, !isalpha(EOF) && !isspace(EOF) && !isprint(EOF) && !iscntrl(EOF) && toupper(EOF) == EOF);
    /* a char argument: widening keeps the value */
    {
        char ch = 'q';
        unsigned char uc = 'Q';
        CHECK(5, toupper(ch) == 'Q' && tolower(uc) == 'q' && isalpha(ch) && isxdigit((char)'e'));
    }

    CHECK(10, sqrt(16.0) == 4.0 && close_to(sqrt(2.0), 1.41421356, 1e-5) && sqrt(0.0) == 0.0);
    CHECK(11, close_to(sqrt(vpos * 100.0), 27.8388218, 1e-4) && close_to(sqrt(0.0625), 0.25, 1e-6));
    CHECK(12, fabs(vneg) == 2.5 && fabs(vpos) == 7.75 && fabs(-0.0) == 0.0);
    CHECK(13, floor(vneg) == -3.0 && ceil(vneg) == -2.0 && floor(vpos) == 7.0 && ceil(vpos) == 8.0);
    CHECK(14, floor(-3.0) == -3.0 && ceil(3.0) == 3.0 && floor(0.5) == 0.0 && ceil(-0.5) == 0.0);
    CHECK(15, floor(123456.5) == 123456.0 && ceil(-123456.5) == -123456.0);
    CHECK(16, close_to(fmod(vpos, 2.0), 1.75, 1e-6) && close_to(fmod(vneg, 1.0), -0.5, 1e-6));
    fr = modf(vneg, &ip);
    CHECK(17, ip == -2.0 && fr == -0.5);
    fr = modf(vpos, &ip);
    CHECK(18, ip == 7.0 && fr == 0.75);
    fr = frexp(vpos, &e);
    CHECK(19, e == 3 && fr == 0.96875);
    fr = frexp(-1.0, &e);
    CHECK(20, e == 1 && fr == -0.5);
    CHECK(21, ldexp(0.75, 4) == 12.0 && ldexp(vneg, -2) == -0.625 && ldexp(1.0, 0) == 1.0);
    e2e_finish();
    return 0;
}
