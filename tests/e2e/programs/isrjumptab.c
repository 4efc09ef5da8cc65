/* e2e: runs=always families=qel14,qel14e interrupt=500/71/2000 cycles=3000000
   an interrupt function whose only use of FSR is the index of a jump-table
   switch: it saves FSR like any other, so that main's copies through
   pointers, which the interrupts land in at every point, stay right */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

volatile unsigned char acc_isr;
volatile unsigned int n_isr;

#pragma switch direct
void interrupt isr(void)
{
    switch ((unsigned char)n_isr & 15) {
    case 0: acc_isr += 1; break;
    case 1: acc_isr += 3; break;
    case 2: acc_isr ^= 5; break;
    case 3: acc_isr -= 7; break;
    case 4: acc_isr += 9; break;
    case 5: acc_isr ^= 11; break;
    case 6: acc_isr += 13; break;
    case 7: acc_isr -= 15; break;
    case 8: acc_isr += 17; break;
    case 9: acc_isr ^= 19; break;
    case 10: acc_isr += 21; break;
    case 11: acc_isr -= 23; break;
    }
    n_isr++;
}

unsigned char a[32], b[32];

int main(void)
{
    unsigned char i, j, bad = 0;
    unsigned char *p, *q;

    for (i = 0; i < 32; i++)
        a[i] = i * 7;
    INTCON |= 0x80;
    for (j = 0; j < 100; j++) {
        p = a;
        q = b;
        for (i = 0; i < 32; i++)
            *q++ = *p++ ^ j;
        for (i = 0; i < 32; i++)
            if (b[i] != (unsigned char)((i * 7) ^ j))
                bad = 1;
    }
    INTCON &= 0x7F;
    CHECK(1, bad == 0);
    CHECK(2, n_isr > 1000);
    {
        /* the interrupt function's sum worked out again */
        static const signed char step[12] = {1, 3, 0, -7, 9, 0, 13, -15, 17, 0, 21, -23};
        static const unsigned char flip[12] = {0, 0, 5, 0, 0, 11, 0, 0, 0, 19, 0, 0};
        unsigned char acc = 0;
        unsigned int n;
        for (n = 0; n < n_isr; n++) {
            i = (unsigned char)n & 15;
            if (i < 12)
                acc = (unsigned char)(acc + step[i]) ^ flip[i];
        }
        CHECK(3, acc == acc_isr);
    }
    e2e_finish();
    return 0;
}
