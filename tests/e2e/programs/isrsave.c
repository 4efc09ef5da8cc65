/* e2e: runs=always families=qel14,qel14e interrupt=700/97/1500 cycles=3000000
   an interrupt function without calls whose own code works in the btemp
   byte (a bit-field stored from a variable), FSR (a store through a
   pointer) and W and STATUS: it lands every 97 cycles in main's 16- and
   32-bit comparisons, bit-field stores, pointer walks and carries, and
   main's results stay right */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

struct isrflags {
    unsigned lo : 3;
    unsigned mid : 4;
};
volatile struct isrflags iflags;
volatile unsigned char ticks;
volatile unsigned int taken;
unsigned char isrbuf[8];
unsigned char *volatile isrp = isrbuf;

void interrupt isr(void)
{
    unsigned char t = ticks + 1;
    iflags.mid = t;
    iflags.lo = t >> 2;
    *isrp = t;
    isrp = &isrbuf[t & 7];
    ticks = t;
    taken++;
}

struct mainflags {
    unsigned a : 2;
    unsigned b : 5;
    unsigned c : 1;
};
struct mainflags mflags[3];
volatile unsigned int wa = 0x1234, wb = 0x1235;
volatile unsigned long la = 0x12345678UL, lb = 0x12345679UL;
volatile int sa = -300;
unsigned char table[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

int main(void)
{
    unsigned char i, v, bad = 0;
    unsigned int w, rounds = 0;
    unsigned long l, sum;
    unsigned char *p;
    struct mainflags *fp;

    INTCON |= 0x80;
    while (rounds != 40) {
        rounds++;
        w = wa;
        l = la;
        /* 16- and 32-bit equality and order tests */
        if (w == wb || w + 1 != wb || !(w < wb) || wb <= w)
            bad |= 1;
        if (l == lb || l + 1 != lb || !(l < lb) || lb <= l)
            bad |= 2;
        if (sa >= -299 || sa < -300 || (long)sa * 1000 != -300000L)
            bad |= 4;
        /* bit-fields stored from variables through a pointer */
        v = (unsigned char)rounds;
        fp = &mflags[rounds % 3];
        fp->b = v;
        fp->a = v >> 5;
        fp->c = v >> 7;
        if (fp->b != (v & 31) || fp->a != ((v >> 5) & 3) || fp->c != (v >> 7))
            bad |= 8;
        /* a pointer walk with a 32-bit sum */
        sum = 0;
        p = table;
        for (i = 0; i < 10; i++)
            sum += (unsigned long)*p++ << 20;
        if (sum != 55UL << 20)
            bad |= 16;
        /* a carry across the bytes of a sum */
        l = 0xFFFFFFFFUL - rounds;
        if (l + rounds != 0xFFFFFFFFUL || (unsigned int)(w + 0xEDCB) != 0xFFFFu)
            bad |= 32;
    }
    INTCON &= 0x7F;
    CHECK(1, bad == 0);
    CHECK(2, taken >= 1000 && (unsigned char)taken == ticks);
    CHECK(3, iflags.mid == (ticks & 15) && iflags.lo == ((ticks >> 2) & 7));
    CHECK(4, isrbuf[(ticks - 1) & 7] == ticks);
    e2e_finish();
    return 0;
}
