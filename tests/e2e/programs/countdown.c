/* e2e: countdown: loops counted up to a constant by a byte that nothing
   else reads, which the code generator counts down with one decfsz: 1, 7
   and 255 passes, a start above zero, continue and break in the body,
   nested loops, a call in the body; and the loops it must leave alone: the
   counter read in the body, read after the loop, volatile, or its address
   taken, or written in the body; and CRC-8 of "123456789" (a loop of
   eight shifts per byte)
   e2e: runs=always */
#include "e2e.h"

unsigned char crc;
unsigned int calls;
unsigned char big[12];   /* moves the frames up */

static void crc8(unsigned char b)
{
    unsigned char i;
    crc ^= b;
    for (i = 0; i < 8; i++) {
        if (crc & 0x80)
            crc = (crc << 1) ^ 0x07;
        else
            crc <<= 1;
    }
}

static unsigned int passes(unsigned char which)
{
    unsigned char a, b, c, d, e;     /* a counter of its own per loop */
    unsigned int k = 0;
    switch (which) {
    case 0: for (a = 0; a < 1; a++) k++; break;
    case 1: for (b = 0; b < 255; b++) k++; break;
    case 2: for (c = 3; c < 10; c++) k++; break;
    case 3: for (d = 254; d < 255; d++) k += 2; break;
    default: for (e = 5; e < 5; e++) k++; break;
    }
    return k;
}

static void note(void) { calls++; }

static unsigned int shapes(void)
{
    unsigned char a, b, c, d, e;
    unsigned int k = 0;
    for (a = 0; a < 10; a++) {      /* continue: steps still count */
        if (k & 1) { k += 2; continue; }
        k += 1;
    }
    if (k != 19) return 1;
    k = 0;
    for (b = 0; b < 200; b++) {     /* break leaves early */
        if (++k == 17) break;
    }
    if (k != 17) return 2;
    k = 0;
    for (c = 0; c < 12; c++)        /* nested, both counted down */
        for (d = 0; d < 21; d++)
            k++;
    if (k != 252) return 3;
    calls = 0;
    for (e = 0; e < 6; e++)
        note();
    if (calls != 6) return 4;
    return 0;
}

static unsigned int kept(void)
{
    unsigned char i, j, *p;
    volatile unsigned char v;
    unsigned int k = 0;
    for (i = 0; i < 8; i++)          /* read in the body */
        k += i;
    if (k != 28) return 1;
    for (i = 2; i < 9; i++)          /* read after the loop */
        big[i] = i;
    if (i != 9 || big[8] != 8) return 2;
    k = 0;
    for (v = 0; v < 5; v++)          /* volatile */
        k++;
    if (k != 5 || v != 5) return 3;
    p = &i;                          /* address taken */
    for (i = 0; i < 4; i++)
        (*p)++;
    if (i != 4) return 4;            /* stepped twice a pass */
    k = 0;
    for (j = 100; j < 128; j++)      /* read in the body and after */
        k += j;
    if (j != 128 || k != 3178) return 5;
    k = 0;
    for (j = 0; j < 16; j++) {       /* written in the body */
        if (j == 3)
            j = 35;
        k++;
    }
    if (k != 4 || j != 36) return 6;
    return 0;
}

int main(void)
{
    const char *s = "123456789";

    crc = 0;
    while (*s)
        crc8((unsigned char)*s++);
    CHECK(1, crc == 0xF4);
    CHECK(2, passes(0) == 1 && passes(1) == 255 && passes(2) == 7);
    CHECK(3, passes(3) == 2 && passes(9) == 0);
    CHECK(4, shapes() == 0);
    CHECK(5, kept() == 0);
    e2e_finish();
    return 0;
}
