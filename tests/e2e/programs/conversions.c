/* e2e: runs=always
   integer conversions between every size and signedness */
#include "e2e.h"

volatile signed char sc = -5;
volatile unsigned char uc = 250;
volatile int si = -1000;
volatile unsigned int ui = 65000u;
volatile long sl = -100000L;
volatile unsigned long ul = 0x89ABCDEFUL;

static long widen(signed char c) { return c; }
static unsigned int narrow(unsigned long v) { return (unsigned int)v; }

/* The checks stand in three functions: on Qel12 a function's code must fit
   in one page of program memory. */
static void widening(void)
{
    int i;
    long l;
    unsigned long lu;
    unsigned int u;

    i = sc;
    CHECK(1, i == -5);                       /* sign extension */
    i = uc;
    CHECK(2, i == 250);                      /* zero extension */
    l = sc;
    CHECK(3, l == -5L);
    lu = uc;
    CHECK(4, lu == 250UL);
    l = si;
    CHECK(5, l == -1000L);
    l = ui;
    CHECK(6, l == 65000L);
    lu = (unsigned long)si;                  /* -1000 -> 4294966296 */
    CHECK(7, lu == 4294966296UL);
    u = (unsigned int)sc;
    CHECK(8, u == 65531u);
}

static void narrowing(void)
{
    int i;
    unsigned int u;
    unsigned char c;
    signed char s;

    c = (unsigned char)si;                   /* -1000 = 0xFC18 */
    CHECK(9, c == 0x18);
    s = (signed char)ui;                     /* 65000 = 0xFDE8 */
    CHECK(10, s == -24);
    i = (int)sl;                             /* -100000 = 0xFFFE7960 */
    CHECK(11, i == 0x7960);
    u = narrow(ul);
    CHECK(12, u == 0xCDEFu);
    c = (unsigned char)(ul >> 24);
    CHECK(13, c == 0x89);
    CHECK(14, widen(sc) == -5L && widen((signed char)uc) == -6L);
}

static void usual(void)
{
    int i;
    unsigned char c;

    /* the usual arithmetic conversions */
    CHECK(15, si < 0 && (unsigned int)si > 0u);
    CHECK(16, sc + uc == 245);
    CHECK(17, ui + sl == -35000L);
    CHECK(18, (long)ui * 2 == 130000L);
    CHECK(19, (unsigned char)(uc + 10) == 4);
    CHECK(20, sc * ui == (unsigned int)(-325000L));
    i = -1;
    CHECK(21, (unsigned long)i == 0xFFFFFFFFUL);
    CHECK(22, (unsigned long)(unsigned int)i == 0xFFFFUL);
    c = 0x80;
    CHECK(23, (signed char)c == -128 && (int)c == 128);
    CHECK(24, (long)(signed char)c == -128L);
}

int main(void)
{
    widening();
    narrowing();
    usual();
    e2e_finish();
    return 0;
}
