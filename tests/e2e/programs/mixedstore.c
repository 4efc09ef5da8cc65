/* e2e: runs=always
   Stores through two-byte pointers that may reach data memory or program
   memory: RAM of several banks is written, a byte store and a compound
   assignment through a pointer that reaches program memory change nothing
   (program memory cannot be written at run time). Qel12 and Qel14 stopped
   with 712 on these. */
#include <string.h>
#include "e2e.h"

char buf[8] = "abcabc";
bank1 unsigned char r1[4] = {4, 5, 6, 7};
bank2 unsigned char r2[3] = {20, 21, 22};
bank3 unsigned char r3[3] = {30, 31, 32};
const unsigned char k[4] = {1, 2, 3, 4};
unsigned char u0[4] = {40, 41, 42, 43};
unsigned char guard[3] = {0x55, 0x66, 0x77};
volatile unsigned char sel = 1, idx = 2, val = 9;
volatile unsigned char v;

/* Program memory for 0, RAM of a bank chosen by s otherwise. */
static unsigned char *pick(unsigned char s)
{
    if (s == 1)
        return r1;
    if (s == 2)
        return r2;
    if (s == 3)
        return r3;
    if (s == 4)
        return u0;
    return (unsigned char *)k;
}

static unsigned char sum(const unsigned char *p, unsigned char n)
{
    unsigned char t = 0;
    while (n--)
        t += *p++;
    return t;
}

int main(void)
{
    unsigned char *p;
    char *q;

    /* strchr also sees a string literal: its result may reach program memory. */
    v = *strchr("xyz", 'y');
    CHECK(1, v == 'y');
    *strchr(buf, 'b') = 'B';
    CHECK(2, buf[1] == 'B' && buf[4] == 'b');

    /* A choice of RAM or a literal; written only when it is RAM. */
    q = sel ? buf : (char *)"lit";
    if (sel)
        *q = 'x';
    CHECK(3, buf[0] == 'x');
    q = sel == 0 ? buf : (char *)"lit";
    *q = 'y';
    CHECK(4, buf[0] == 'x' && q[0] == 'l' && guard[0] == 0x55);

    /* Indexed stores and compound assignments into each bank. */
    for (unsigned char s = 1; s <= 4; ++s) {
        p = pick(s);
        p[idx] = val;
        p[0] += 3;
        p[1] |= 0x80;
        p[1] &= 0xF7;
        p[0] ^= 1;
        p[1] -= 2;
        *p += 1;
        (*p)++;
    }
    CHECK(5, r1[0] == ((4 + 3) ^ 1) + 2 && r1[1] == ((5 | 0x80) & 0xF7) - 2 && r1[2] == 9 && r1[3] == 7);
    CHECK(6, r2[0] == ((20 + 3) ^ 1) + 2 && r2[1] == ((21 | 0x80) & 0xF7) - 2 && r2[2] == 9);
    CHECK(7, r3[0] == ((30 + 3) ^ 1) + 2 && r3[1] == ((31 | 0x80) & 0xF7) - 2 && r3[2] == 9);
    CHECK(8, u0[0] == ((40 + 3) ^ 1) + 2 && u0[1] == ((41 | 0x80) & 0xF7) - 2 && u0[2] == 9 && buf[0] == 'x');

    /* Through the same pointer when it reaches program memory: nothing
       changes, and reading through it still gives the table. */
    unsigned char before = sum(r1, 4) + sum(r2, 3) + sum(r3, 3) + sum(u0, 4) + sum(guard, 3);
    p = pick(0);
    p[idx] = val;
    *p = 0xEE;
    p[0] += 3;
    p[1] |= 0x80;
    (*p)++;
    CHECK(9, p[0] == 1 && p[1] == 2 && p[2] == 3 && k[3] == 4);
    CHECK(10, (unsigned char)(sum(r1, 4) + sum(r2, 3) + sum(r3, 3) + sum(u0, 4) + sum(guard, 3)) == before);
    CHECK(11, guard[0] == 0x55 && guard[1] == 0x66 && guard[2] == 0x77);

    /* The value read through the pointer that is written (the read takes
       FSR as well). */
    p = pick(2);
    *p = *p + 1;
    p[2] = p[1];
    CHECK(12, r2[0] == ((20 + 3) ^ 1) + 3 && r2[2] == ((21 | 0x80) & 0xF7) - 2);
    p = pick(0);
    *p = *p + 1;
    p[2] = p[1];
    CHECK(13, p[0] == 1 && p[2] == 3 && guard[0] == 0x55 && u0[3] == 43);

    e2e_finish();
    return 0;
}
