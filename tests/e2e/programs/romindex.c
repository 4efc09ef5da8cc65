/* e2e: romindex: tables in program memory read by index and through
   pointers into arrays in RAM (the table read by an offset in W on Qel12,
   through fsr1 on Qel14E, so that the destination's address is worked out
   first), and loops whose counter's start value passes their first test
   (no jump to the test): the whole table, its first and last element, a
   volatile destination, a pointer into the table stepped and indexed, a
   table element read by name, a read within a larger expression, a loop
   whose start value fails its test (no pass), one counted with != and one
   whose counter is read after it
   e2e: runs=always */
#include "e2e.h"

const unsigned char tab[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xF0};
const unsigned char tab2[5] = {0x80, 0x7F, 0xFF, 0x00, 0x55};
unsigned char dst[16];
volatile unsigned char vdst[5];
volatile unsigned char sink;

static void copyall(void)
{
    unsigned char i;
    for (i = 0; i < 16; i++)
        dst[i] = tab[i];
}

static unsigned char at(unsigned char k)
{
    return tab[k];
}

static unsigned char through(const unsigned char *p, unsigned char k)
{
    return p[k];
}

static unsigned char sumvia(const unsigned char *p, unsigned char n)
{
    unsigned char s = 0;
    while (n--)
        s += *p++;
    return s;
}

void main(void)
{
    unsigned char i, j, k;
    unsigned int w;

    copyall();
    for (i = 0; i < 15; i++)
        CHECK(1, dst[i] == i + 1);
    CHECK(2, dst[15] == 0xF0);
    CHECK(3, at(0) == 1 && at(15) == 0xF0);

    /* a volatile destination, each byte stored once */
    for (i = 0; i < 5; i++)
        vdst[i] = tab2[i];
    CHECK(4, vdst[0] == 0x80 && vdst[2] == 0xFF && vdst[3] == 0 && vdst[4] == 0x55);

    /* pointers into the table */
    CHECK(5, through(tab, 15) == 0xF0 && through(tab + 3, 0) == 4 && through(tab2, 1) == 0x7F);
    CHECK(6, sumvia(tab, 16) == (unsigned char)(120 + 0xF0));
    CHECK(7, sumvia(tab2 + 1, 4) == (unsigned char)(0x7F + 0xFF + 0x55));

    /* elements read by name and within an expression */
    CHECK(8, tab2[4] == 0x55);
    w = 0;
    for (i = 0; i < 16; i++)
        w += (unsigned int)tab[i] * 3 + dst[15 - i];
    CHECK(9, w == 3 * (120 + 0xF0) + 120 + 0xF0);

    /* loops: the first test passes, fails, is !=, the counter read after */
    k = 0;
    for (i = 5; i < 3; i++)
        k++;
    CHECK(10, k == 0 && i == 5);
    k = 0;
    for (j = 0; j != 7; j++)
        k += tab[j];
    CHECK(11, k == 28 && j == 7);
    for (i = 3; i < 16; i++)
        sink = tab[i];
    CHECK(12, i == 16 && sink == 0xF0);
    k = 0;
    for (i = 255; i == 255; i++)   /* one pass, the counter wraps to 0 */
        k++;
    CHECK(13, k == 1 && i == 0);

    e2e_finish();
}
