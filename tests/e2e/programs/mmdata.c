/* e2e: runs=always families=qel14,qel14e
   with=parts/mmdata_a.c,parts/mmdata_b.c objects of every size defined in
   one module and used through extern in another: bytes, words, longs, a
   float, arrays, structures, const tables and a structure in program
   memory, pointers to them set up in a third module; a static object of
   the same name in all three modules, a static function in two (the
   QL12C20 banks are too small for the objects) */
#include "mmdata.h"
#include "e2e.h"

static unsigned char counter = 50;  /* a third one, in this module */

int main(void)
{
    unsigned char i, s;
    unsigned int w;

    CHECK(1, xb == 0x5A && xsc == -100);
    CHECK(2, xw == 0xBEEF && xsw == -12345);
    CHECK(3, xl == 0xDEADBEEFUL && xsl == -1000000L);
    CHECK(4, xf == 2.5f);
    xf *= 3;
    CHECK(5, xf > 7.4f && xf < 7.6f);
    s = 0;
    for (i = 0; i < 10; i++)
        s += xarr[i];
    CHECK(6, s == 55);
    w = 0;
    for (i = 0; i < 5; i++)
        w += xwarr[i];
    CHECK(7, w == 1500);
    CHECK(8, xlarr[0] + xlarr[1] + xlarr[2] == -1L);
    CHECK(9, xcfg.id == 7 && xcfg.gain == 1000 && xcfg.offset == -5L && xcfg.tag[2] == 'c');
    CHECK(10, xcfgs[1].id == 11 && xcfgs[1].offset == 13L && xcfgs[0].tag[1] == 5);
    CHECK(11, ctab[5] == 9 && sum_ctab(8) == 31);
    CHECK(12, cwtab[5] == 65535u && cwtab[2] == 100);
    CHECK(13, ccfg.gain == 300 && ccfg.offset == 123456L && ccfg.tag[0] == 'x');
    CHECK(14, *pxarr == 3 && pxarr[7] == 10);
    CHECK(15, *pcw == 1000 && pcw[-1] == 100 && pcw[2] == 65535u);
    CHECK(16, pcfg->id == 11 && pcfg->tag[2] == 16);
    pcfg->gain = 40;
    CHECK(17, xcfgs[1].gain == 40);
    CHECK(18, scale(&xcfg, 3) == 2995L && scale(&ccfg, -2) == 122856L);
    CHECK(19, scale(pcfg, 100) == 4013L);
    CHECK(20, namelen(0) == 3 && namelen(1) == 5 && names[2][4] == 'n');
    fill(xuninit, 4, 20);
    CHECK(21, xuninit[0] == 20 && xuninit[3] == 23);
    fill(pxarr, 3, 0x80);
    CHECK(22, xarr[1] == 2 && xarr[2] == 0x80 && xarr[4] == 0x82 && xarr[5] == 6);
    CHECK(23, count_a() == 1 && count_b() == 110 && count_a() == 2 && count_b() == 120);
    counter++;
    CHECK(24, counter == 51);
    xcfg = ccfg;
    CHECK(25, xcfg.id == 9 && xcfg.offset == 123456L && xcfg.tag[1] == 'y');
    xcfgs[0] = *pcfg;
    CHECK(26, xcfgs[0].gain == 40 && xcfgs[0].tag[0] == 14);
    xl += (unsigned long)xsw;
    xsl -= xw;
    CHECK(27, xl == 0xDEADBEEFUL - 12345UL && xsl == -1000000L - 0xBEEFL);
    e2e_finish();
    return 0;
}
