/* e2e: runs=always families=qel14,qel14e clib=object interrupt=900/6001/30
   cycles=3000000 functions of the object C library that only the interrupt
   function calls (string functions, and the byte and word multiply, divide
   and modulo routines): the program names them and their parameter areas
   as it names those main calls, so it assembles and links, and their
   frames stay clear of main's */
#include <string.h>
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

volatile unsigned char n_isr;
volatile unsigned char isr_bad;
char isr_text[8];

void interrupt isr(void)
{
    char t[8];
    unsigned char k = n_isr;
    unsigned int w;

    memset(t, 'a' + (k & 7), 5);
    t[5] = 0;
    strcpy(isr_text, t);
    if (strlen(isr_text) != 5 || isr_text[4] != 'a' + (k & 7))
        isr_bad |= 1;
    w = (unsigned int)k * 301u;
    if (w / 301u != k || w % 7u != ((unsigned int)k * 301u) % 7u)
        isr_bad |= 2;
    if ((unsigned char)(k * 5) / 5 != (unsigned char)(k * 5) / 5u)
        isr_bad |= 4;
    n_isr = k + 1;
}

unsigned char a[24];

int main(void)
{
    unsigned int j;
    unsigned char i, bad = 0;

    INTCON |= 0x80;
    for (j = 0; j < 2000 && n_isr < 30; j++) {
        for (i = 0; i < 24; i++)
            a[i] = (unsigned char)j + i;
        for (i = 0; i < 24; i++)
            if (a[i] != (unsigned char)((unsigned char)j + i))
                bad = 1;
    }
    INTCON &= 0x7F;
    CHECK(1, bad == 0);
    CHECK(2, n_isr == 30);
    CHECK(3, isr_bad == 0);
    CHECK(4, isr_text[0] == 'a' + (29 & 7) && isr_text[5] == 0);
    e2e_finish();
    return 0;
}
