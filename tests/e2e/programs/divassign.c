/* e2e: runs=always compound division and remainder whose divisor has
   another type than the object: the division runs in the type of the usual
   conversions and its result is cut to the object's type (uc /= si divides
   signed ints, si /= ui and si /= 10u unsigned ints, si /= 40000u is not 0
   for a negative si), with variable and constant divisors; once on plain
   objects, whose values the code generator may know, and once on volatile
   ones (on Qel12 the plain
   objects only and no long cases: its program memory does not hold more) */
#include "e2e.h"

static unsigned char uc;
static signed char sc;
static unsigned int ui;
static int si;
static unsigned short long um;
static short long sm;
#ifndef _QEL12
static unsigned long ul;
static long sl;
#endif

static volatile unsigned char vuc;
static volatile signed char vsc;
static volatile unsigned int vui;
static volatile int vsi;
static volatile unsigned short long vum;
static volatile short long vsm;
#ifndef _QEL12
static volatile unsigned long vul;
static volatile long vsl;
#endif

static void plain(void)
{
    si = -1000; ui = 7u;
    si /= ui;
    CHECK(1, si == 9219);
    uc = 200; si = -7;
    uc /= si;
    CHECK(2, uc == 228);
    sc = -9; ui = 4u;
    sc %= ui;
    CHECK(3, sc == 3);
    uc = 200; sc = -7;
    uc %= sc;
    CHECK(4, uc == 4);
    uc = 200; sc = -7;
    uc /= sc;
    CHECK(5, uc == 228);
    sc = -100; uc = 200;
    sc /= uc;
    CHECK(6, sc == 0);
    ui = 60000u; si = -7;
    ui %= si;
    CHECK(7, ui == 60000u);
    si = -1000; um = 7UL;
    si /= um;
    CHECK(8, si == -28230);
    uc = 200; sm = -7L;
    uc /= sm;
    CHECK(9, uc == 228);
    ui = 65535u; sm = -2L;
    ui /= sm;
    CHECK(10, ui == 32769u);
    sm = -99999L; ui = 1000u;
    sm %= ui;
    CHECK(11, sm == -999L);
    sc = -128; si = -1;
    sc /= si;
    CHECK(12, sc == -128);
    si = -100;
    si /= 10u;
    CHECK(13, si == 6543);
    si = -100;
    si %= 10u;
    CHECK(14, si == 6);
    sc = -100;
    sc /= 3u;
    CHECK(15, sc == 52);
    si = -100;
    si /= 4u;
    CHECK(16, si == 16359);
    si = -100;
    si %= 8u;
    CHECK(17, si == 4);
    uc = 200;
    uc /= 300;
    CHECK(18, uc == 0);
    uc = 200;
    uc %= 300;
    CHECK(19, uc == 200);
    sc = -100;
    sc /= 200;
    CHECK(20, sc == 0);
    si = -100;
    si /= 40000u;
    CHECK(21, si == 1);
    si = -100;
    si /= 40000L;
    CHECK(22, si == 0);
    sm = -100L;
    sm /= 10u;
    CHECK(23, sm == -10L);
    uc = 250;
    uc /= 3;
    CHECK(24, uc == 83);
#ifndef _QEL12
    ui = 60000u; sl = -3L;
    ui /= sl;
    CHECK(25, ui == 45536u);
    si = -1000; ul = 7UL;
    si %= ul;
    CHECK(26, si == 5);
    sm = -100000L; ul = 3UL;
    sm /= ul;
    CHECK(27, sm == 5559072L);
    sc = -100; ul = 3UL;
    sc /= ul;
    CHECK(28, sc == 52);
    um = 16777215UL; sl = -2L;
    um /= sl;
    CHECK(29, um == 8388609UL);
    sl = -100L;
    sl /= 10UL;
    CHECK(30, sl == 429496719L);
    si = (-32767 - 1); sl = -1L;
    si %= sl;
    CHECK(31, si == 0);
#endif
}

#ifndef _QEL12
static void vol(void)
{
    vsi = -1000; vui = 7u;
    vsi /= vui;
    CHECK(101, vsi == 9219);
    vuc = 200; vsi = -7;
    vuc /= vsi;
    CHECK(102, vuc == 228);
    vsc = -9; vui = 4u;
    vsc %= vui;
    CHECK(103, vsc == 3);
    vuc = 200; vsc = -7;
    vuc %= vsc;
    CHECK(104, vuc == 4);
    vuc = 200; vsc = -7;
    vuc /= vsc;
    CHECK(105, vuc == 228);
    vsc = -100; vuc = 200;
    vsc /= vuc;
    CHECK(106, vsc == 0);
    vui = 60000u; vsi = -7;
    vui %= vsi;
    CHECK(107, vui == 60000u);
    vsi = -1000; vum = 7UL;
    vsi /= vum;
    CHECK(108, vsi == -28230);
    vuc = 200; vsm = -7L;
    vuc /= vsm;
    CHECK(109, vuc == 228);
    vui = 65535u; vsm = -2L;
    vui /= vsm;
    CHECK(110, vui == 32769u);
    vsm = -99999L; vui = 1000u;
    vsm %= vui;
    CHECK(111, vsm == -999L);
    vsc = -128; vsi = -1;
    vsc /= vsi;
    CHECK(112, vsc == -128);
    vsi = -100;
    vsi /= 10u;
    CHECK(113, vsi == 6543);
    vsi = -100;
    vsi %= 10u;
    CHECK(114, vsi == 6);
    vsc = -100;
    vsc /= 3u;
    CHECK(115, vsc == 52);
    vsi = -100;
    vsi /= 4u;
    CHECK(116, vsi == 16359);
    vsi = -100;
    vsi %= 8u;
    CHECK(117, vsi == 4);
    vuc = 200;
    vuc /= 300;
    CHECK(118, vuc == 0);
    vuc = 200;
    vuc %= 300;
    CHECK(119, vuc == 200);
    vsc = -100;
    vsc /= 200;
    CHECK(120, vsc == 0);
    vsi = -100;
    vsi /= 40000u;
    CHECK(121, vsi == 1);
    vsi = -100;
    vsi /= 40000L;
    CHECK(122, vsi == 0);
    vsm = -100L;
    vsm /= 10u;
    CHECK(123, vsm == -10L);
    vuc = 250;
    vuc /= 3;
    CHECK(124, vuc == 83);
    vui = 60000u; vsl = -3L;
    vui /= vsl;
    CHECK(125, vui == 45536u);
    vsi = -1000; vul = 7UL;
    vsi %= vul;
    CHECK(126, vsi == 5);
    vsm = -100000L; vul = 3UL;
    vsm /= vul;
    CHECK(127, vsm == 5559072L);
    vsc = -100; vul = 3UL;
    vsc /= vul;
    CHECK(128, vsc == 52);
    vum = 16777215UL; vsl = -2L;
    vum /= vsl;
    CHECK(129, vum == 8388609UL);
    vsl = -100L;
    vsl /= 10UL;
    CHECK(130, vsl == 429496719L);
    vsi = (-32767 - 1); vsl = -1L;
    vsi %= vsl;
    CHECK(131, vsi == 0);
}
#endif

#ifndef _QEL12
struct r {
    unsigned int uw;
    int sw;
    short long m;
    unsigned char uc;
    signed char sc;
    long l;
};

static struct r rs[2];
static volatile int wsi = -7;
static volatile long wsl = -3;
static volatile unsigned int wui = 7;
static volatile unsigned char wuc = 200;
static unsigned char arr[4] = {200, 100, 50, 25};
static volatile unsigned char varr[2] = {200, 9};
static unsigned char idx(unsigned char i)
{
    return i & 3;
}

/* Objects reached through pointers, indexes and volatile ones. */
static void places(struct r *p, unsigned char *q)
{
    p->uw = 60000u; p->uw /= wsl;            /* 60000 / -3 = -20000 -> 45536 */
    CHECK(201, p->uw == 45536u);
    p->sw = -1000; p->sw /= wui;             /* unsigned: 64536 / 7 = 9219 */
    CHECK(202, p->sw == 9219);
    p->m = -100000L; p->m %= wui;            /* short long signed: -100000 % 7 = -5 */
    CHECK(203, p->m == -5);
    p->uc = 200; p->uc /= wsi;               /* 200 / -7 = -28 -> 228 */
    CHECK(204, p->uc == 228);
    p->sc = -100; p->sc %= wuc;              /* int: -100 % 200 = -100 */
    CHECK(205, p->sc == -100);
    p->l = -100; p->l /= wui;                /* long: -100 / 7 = -14 */
    CHECK(206, p->l == -14);
    *q /= wsi;                               /* arr[1]: 100 / -7 = -14 -> 242 */
    CHECK(207, arr[1] == 242);
    arr[idx(wuc)] %= wsi;                    /* arr[0]: 200 % -7 = 4 */
    CHECK(208, arr[0] == 4);
    varr[0] /= wsi;                          /* 200 / -7 -> 228 */
    CHECK(209, varr[0] == 228);
    q[wuc & 1] /= wsl;                       /* arr[1] */
    CHECK(210, arr[1] == (unsigned char)(242 / -3L));
}
#endif

int main(void)
{
    plain();
#ifndef _QEL12
    vol();
    places(&rs[1], &arr[1]);
#endif
    e2e_finish();
    return 0;
}
