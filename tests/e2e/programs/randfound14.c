/* e2e: runs=always families=qel14,qel14e more faults found by the
   random-program tester (tests/e2e/randprog), each as the smallest program
   that showed it (together they need more data memory than the Qel12 chip
   has) */
#include "e2e.h"

volatile int nine = 9, zero = 0;
int x = 1, m = 5, n = 0, q;
short long sl = -2188301;
unsigned short long usl = 8;
int w = -2188;
unsigned int uw = 8;
unsigned char calls;
struct S0 { short long f0; int f2; };
struct S0 s0, s0a[2];
unsigned short long a0[3] = {8061877, 16777215, 13596520};
unsigned long ul = 1692807194;
short long sg = 5817435;
int five = 5;
short long sla[2] = {8388607, 19788};
long la[2] = {19788, 8388607};

static int count_word(void) { calls++; return nine; }
static int add(int a, int b) { return a + b; }
static int mul(int a, int b) { return a * b; }

int main(void)
{
    /* A comparison passed to a run-time routine whose other argument calls
       the same routine: the answer was stored into the parameter area
       before the other call ran over it. */
    q = (x < m) / ((n / 3) + 1);
    CHECK(1, q == 1);
    q = ((n / 3) + 2) / (x < m);
    CHECK(2, q == 2);
    q = (x > m || zero) % ((nine / 3) + 1);
    CHECK(3, q == 0);
    /* The same with functions of the program: one argument a condition,
       the other a call of a function whose frame may share memory. */
    q = add(x < m ? 40 : 50, mul(nine, 2));
    CHECK(4, q == 58);
    q = mul(nine > m && x, add(nine, 1));
    CHECK(5, q == 10);

    /* "x = y ^ 0" of 2 and 3 bytes, taken apart into "x = y; x ^= 0":
       the whole statement was left out with the "^= 0". */
    sl = usl ^ 0;
    CHECK(6, sl == 8);
    w = uw ^ 0;
    CHECK(7, w == 8);
    /* A sum whose value is dropped: its call stays. */
    nine + count_word();
    CHECK(8, calls == 1);

    /* Conditional values kept in temporaries: each round of the
       allocation took new ones, placed them anew and went round again
       until it gave up ("Looping around allocGlobals()"). */
    {
        unsigned short long *p0 = &a0[0];
        if ((signed char)p0[(unsigned char)(119u << (s0a[1].f0 & 7u)) % 3u] >
            (signed char)((signed char)!(signed char)s0a[1].f2 & (signed char)(85ul >= (unsigned short long)s0.f2)))
            q = 1;
        else
            q = 2;
    }
    CHECK(9, q == 1);

    /* An argument taken apart into x = a; x -= b in the parameter area of a
       run-time routine, and a later argument that calls the same routine:
       the later call was not moved ahead and ran over the first. */
    {
        int big = 32767;
        usl = ((unsigned short long)five - (unsigned short long)la[0]) %
              (((unsigned short long)sg % ((big & 127) + 1) & 7) + 1);
    }
    CHECK(10, usl == 1);
    /* An argument taken apart into x = a; x = x >> 4 (a call): the second
       part reads the first and stays behind it. */
    usl = ((unsigned short long)ul >> 4) / (((unsigned short long)-(unsigned short long)sla[0] & 7) + 1);
    CHECK(11, usl == 0x73180);

    e2e_finish();
    return 0;
}
