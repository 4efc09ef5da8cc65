/* Shared by the floatmix programs: floats and doubles mixed with integers
   of every size, in either float width; a program defines the groups it
   runs (all of them outgrow the program memory of one chip). The values are
   exact in the 24-bit form unless a check is made for the 32-bit one
   only. */
#ifndef FLOATMIX_CASES_H
#define FLOATMIX_CASES_H

#include <math.h>

#define WIDE (sizeof(float) == 4)

volatile float vf;
volatile double vd;
volatile signed char vsc;
volatile unsigned char vuc;
volatile int vi;
volatile unsigned vu;
volatile short long vsl;
volatile unsigned short long vusl;
volatile long vl;
volatile unsigned long vul;
volatile unsigned char k0, k1 = 1, k2 = 2;

static int within(double a, double b)
{
    double d = a - b, m = b < 0 ? -b : b;
    if (d < 0)
        d = -d;
    return d <= (m < 1.0 ? 1.0 : m) * (WIDE ? 2e-6 : 2e-4);
}

#if defined(FLOATMIX_TO_INTEGER) || defined(FLOATMIX_FROM_INTEGER)
enum { SC, UC, SI, UI, SSL, USL, SL, UL };

struct conversion {
    unsigned char check, type;
    float f;
    unsigned long i;
};

/* Float to integer: truncation toward zero at the limits of each type and
   the sign bit of the unsigned ones; integer to float where exact. */
static const struct conversion exact[] = {
    {10, SC, 127.0f, 127}, {11, SC, -128.0f, (unsigned long)-128L},
    {12, UC, 255.0f, 255}, {13, SI, 32767.0f, 32767}, {14, SI, -32768.0f, (unsigned long)-32768L},
    {15, UI, 65535.0f, 65535u}, {16, UI, 32768.0f, 32768u},
    {17, SSL, -8388608.0f, (unsigned long)-8388608L}, {18, SSL, 8388480.0f, 8388480L},
    {19, USL, 16776960.0f, 16776960UL}, {20, USL, 8388608.0f, 8388608UL},
    {21, SL, -2147483648.0f, 0x80000000UL}, {22, SL, 2147418112.0f, 2147418112UL},
    {23, SL, -65535.0f, (unsigned long)-65535L}, {24, UL, 4294901760.0f, 0xFFFF0000UL},
    {25, UL, 2147483648.0f, 0x80000000UL}, {26, UL, 3221225472.0f, 0xC0000000UL},
};
#endif

#ifdef FLOATMIX_TO_INTEGER
/* The value of vf (or of vd) converted to an integer of the type, widened
   to unsigned long as the type's value would be. */
static unsigned long fromFloat(unsigned char type, unsigned char dbl)
{
    switch (type) {
    case SC: vsc = dbl ? vd : vf; return (long)vsc;
    case UC: vuc = dbl ? vd : vf; return vuc;
    case SI: vi = dbl ? vd : vf; return (long)vi;
    case UI: vu = dbl ? vd : vf; return vu;
    case SSL: vsl = dbl ? vd : vf; return (long)vsl;
    case USL: vusl = dbl ? vd : vf; return vusl;
    case SL: vl = dbl ? vd : vf; return vl;
    default: vul = dbl ? vd : vf; return vul;
    }
}

/* Float to integer only: fractions go toward zero. */
static const struct conversion truncated[] = {
    {30, SC, 127.75f, 127}, {31, SC, -128.75f, (unsigned long)-128L}, {32, SC, -100.99f, (unsigned long)-100L},
    {33, UC, 255.75f, 255}, {34, UC, -0.75f, 0}, {35, UC, 128.5f, 128},
    {36, SI, -32767.5f, (unsigned long)-32767L}, {37, SI, -2.5f, (unsigned long)-2L}, {38, SI, 2.5f, 2},
    {39, UI, 0.5f, 0}, {40, SSL, -1234.5f, (unsigned long)-1234L}, {41, USL, 1234.5f, 1234},
    {42, SL, -0.5f, 0}, {43, SL, -32767.5f, (unsigned long)-32767L}, {44, UL, 65534.5f, 65534UL},
};

static void toIntegers(void)
{
    unsigned char i, dbl;
    for (dbl = 0; dbl < 2; ++dbl) {
        for (i = 0; i < sizeof exact / sizeof exact[0]; ++i) {
            vf = exact[i].f;
            vd = exact[i].f;
            CHECK(exact[i].check, fromFloat(exact[i].type, dbl) == exact[i].i);
        }
        for (i = 0; i < sizeof truncated / sizeof truncated[0]; ++i) {
            vf = truncated[i].f;
            vd = truncated[i].f;
            CHECK(truncated[i].check, fromFloat(truncated[i].type, dbl) == truncated[i].i);
        }
    }
    /* just above and below one */
    vf = WIDE ? 1.0f + 1.0f / 8388608.0f : 1.0f + 1.0f / 32768.0f;
    CHECK(60, vf > 1.0f && (int)vf == 1 && vf - 1.0f > 0.0f);
    vf = WIDE ? 1.0f - 1.0f / 16777216.0f : 1.0f - 1.0f / 65536.0f;
    CHECK(61, vf < 1.0f && (int)vf == 0 && (unsigned char)vf == 0 && (long)-vf == 0);
    /* a conversion in an expression, not through a variable */
    vd = -2.75;
    vl = 100000L;
    CHECK(62, (int)vd + (unsigned char)-vd == 0 && (long)(vd * vl) == -275000L);
}
#endif

#ifdef FLOATMIX_FROM_INTEGER
/* The value of an integer of the type, given as unsigned long, converted
   to float (or to double) from a variable of that type. */
static float toFloat(unsigned char type, unsigned long v, unsigned char dbl)
{
    switch (type) {
    case SC: vsc = v; return dbl ? (vd = vsc) : (vf = vsc);
    case UC: vuc = v; return dbl ? (vd = vuc) : (vf = vuc);
    case SI: vi = v; return dbl ? (vd = vi) : (vf = vi);
    case UI: vu = v; return dbl ? (vd = vu) : (vf = vu);
    case SSL: vsl = v; return dbl ? (vd = vsl) : (vf = vsl);
    case USL: vusl = v; return dbl ? (vd = vusl) : (vf = vusl);
    case SL: vl = v; return dbl ? (vd = vl) : (vf = vl);
    default: vul = v; return dbl ? (vd = vul) : (vf = vul);
    }
}

/* Integer to float: rounded to nearest, ties to even, in each width. */
static const struct conversion rounded24[] = {
    {50, SL, 65536.0f, 65537L}, {51, SL, 65540.0f, 65539L}, {52, SL, -65536.0f, (unsigned long)-65537L},
    {53, UL, 4294967296.0f, 0xFFFFFFFFUL}, {54, USL, 16777216.0f, 16777215UL}, {55, SSL, -131072.0f, (unsigned long)-131071L},
};
static const struct conversion rounded32[] = {
    {50, SL, 16777216.0f, 16777217L}, {51, SL, 16777220.0f, 16777219L}, {52, SL, -16777216.0f, (unsigned long)-16777217L},
    {53, UL, 4294967296.0f, 0xFFFFFFFFUL}, {54, USL, 16777215.0f, 16777215UL}, {55, SSL, -8388607.0f, (unsigned long)-8388607L},
    {56, SL, 2147483520.0f, 2147483520UL}, {57, UL, 4294967040.0f, 4294967040UL},
};

static void fromIntegers(void)
{
    unsigned char i, dbl;
    for (dbl = 0; dbl < 2; ++dbl) {
        for (i = 0; i < sizeof exact / sizeof exact[0]; ++i)
            CHECK(exact[i].check, toFloat(exact[i].type, exact[i].i, dbl) == exact[i].f);
        for (i = 0; i < (WIDE ? sizeof rounded32 : sizeof rounded24) / sizeof rounded24[0]; ++i) {
            const struct conversion *c = WIDE ? &rounded32[i] : &rounded24[i];
            CHECK(c->check, toFloat(c->type, c->i, dbl) == c->f);
        }
    }
    vl = 100000L;
    CHECK(63, (float)vl / 8 == 12500.0f && (double)(vl * 3) == 300000.0);
}

/* comparisons of a float with an integer of each type */
static void mixedCompares(void)
{
    vf = 999.5f;
    vu = 1000u;
    vi = -1;
    vuc = 200;
    vul = 0xFFFF0000UL;
    vl = -3;
    CHECK(70, vu > vf && !(vu < vf) && vf < vu && vf != vu);
    CHECK(71, vi < vf && vf > vi && vi < 0.5f && -0.5f > vi);
    CHECK(72, vuc < vf && vuc == 200.0f && 199.5f < vuc);
    CHECK(73, vul == 4294901760.0f && vul > 2147483648.0f);
    CHECK(74, vl < -2.5f && vl > -3.5 && vl <= -3.0f && vl >= -3.0);
    vsc = -128;
    CHECK(75, vsc < -127.5f && vsc == -128.0 && !(vsc > -128.0f));
    vf = -0.5f;
    vu = 0;
    CHECK(76, vu > vf && vf < vu);
}

#endif

#ifdef FLOATMIX_OPERATIONS
struct mix {
    unsigned char c;
    float f;
    int i;
    long l;
};

struct mix sm;
float fa[3];
int ia[3];
unsigned char uca[3];

/* compound assignments float op= integer and integer op= float, through
   pointers, members and elements indexed by variables */
static void compound(void)
{
    struct mix *p = &sm;
    float *pf = &fa[k1];
    int *pi = &ia[k2];
    sm.c = 10;
    sm.f = 1.5f;
    sm.i = -7;
    sm.l = -3;
    p->f += p->i;           CHECK(80, sm.f == -5.5f);
    p->i += p->f;           CHECK(81, sm.i == -12);
    p->c *= 1.75f;          CHECK(82, sm.c == 17);
    p->l -= 0.5f;           CHECK(83, sm.l == -3);
    p->l *= 2.5;            CHECK(84, sm.l == -7);
    vd = 0.25;
    vd -= p->c;             CHECK(85, vd == -16.75);
    vul = 0x80000000UL;
    vul /= 2.0f;            CHECK(86, vul == 0x40000000UL);
    p->f /= p->c;           CHECK(87, within(sm.f, -5.5 / 17));
    *pf = 3.0f;
    *pf *= *pi = 5;         CHECK(88, fa[1] == 15.0f && ia[2] == 5);
    *pi /= 0.5f;            CHECK(89, ia[2] == 10);
    *pi -= 10.75f;          CHECK(90, ia[2] == 0);
    fa[k0] = 0.5f;
    fa[k2] = -1.0f;
    uca[k1] = 7;
    fa[k0] += uca[k1];      CHECK(91, fa[0] == 7.5f);
    uca[k1] -= fa[k0];      CHECK(92, uca[1] == 0);
    ia[k0] = 3;
    ia[k0] -= fa[k2] * fa[k0]; CHECK(93, ia[0] == 10);
    fa[k2] -= ia[k0];       CHECK(94, fa[2] == -11.0f);
    fa[k1 + 1] = fa[k0] * fa[k1]; CHECK(95, fa[2] == 112.5f);
}

#endif

#ifdef FLOATMIX_CALLS
static float scale(float x, int n) { return x * n; }
static float halve(float x, int n) { return x / n; }
static double twice(double x) { return x + x; }
static float pick(unsigned char c, float a, float b) { return c ? a : b; }

/* float arguments and results through function pointers, in conditions
   and in conditional values */
static void callsAndConditions(void)
{
    float (*op2)(float, int) = k1 ? scale : halve;
    double (*op1)(double) = twice;
    float r;
    op2 = k0 ? scale : halve;
    r = op2(3.0f, vi = 4);
    CHECK(100, r == 0.75f);
    op2 = scale;
    CHECK(101, op2(op2(0.5f, 3), -2) == -3.0f);
    vd = 1.25;
    CHECK(102, op1(vd) == 2.5 && op1(op1(-vd)) == -5.0);
    CHECK(103, pick(k1, 1.5f, 2.5f) == 1.5f && pick(k0, 1.5f, 2.5f) == 2.5f);

    vf = -0.0f;
    CHECK(104, !vf && vf == 0.0f && !(vf < 0.0f) && vf + 0.0f == 0.0f);
    if (vf)
        CHECK(105, 0);
    vf = 1.0f / 65536.0f;
    if (!vf)
        CHECK(106, 0);
    vd = 0.0;
    CHECK(107, (vf && !vd) && (vd || vf) && !(vd && vf) && !(vd || -vd));
    vi = -3;
    r = vi < 0 ? vf : vi;
    CHECK(108, r == 1.0f / 65536.0f);
    r = k1 ? vi : 0.5f;
    CHECK(109, r == -3.0f);
    vi = (vf > 0.0f) + (vd > 0.0) * 2 + (vf ? 4 : 0);
    CHECK(110, vi == 5);
    vf = -0.0f;
    vd = vf * -1.0f;
    CHECK(111, vd == 0.0 && !vd);
}

#endif

#ifdef FLOATMIX_TRIG
static void trigFunctions(void)
{
    vd = 0.5;
    CHECK(124, within(sin(vd), 0.47942554) && within(cos(vd), 0.87758256));
    vd = 1.0;
    CHECK(125, within(atan2(vd, -vd), 2.35619449) && within(atan2(-vd, -vd), -2.35619449) &&
                   within(atan2(vd, vd), 0.78539816));
}
#endif

#ifdef FLOATMIX_MATH
static void mathFunctions(void)
{
    vd = 2.0;
    CHECK(120, within(sqrt(vd), 1.41421356) && sqrt(vd * 8.0) == 4.0);
    vd = -2.5;
    CHECK(121, fabs(vd) == 2.5 && floor(vd) == -3.0 && ceil(vd) == -2.0);
    vd = 2.5;
    CHECK(122, floor(vd) == 2.0 && ceil(vd) == 3.0 && floor(-vd + 0.5) == -2.0);
    vd = 7.5;
    CHECK(123, fmod(vd, 2.0) == 1.5 && fmod(-vd, 2.0) == -1.5 && fmod(vd, -2.0) == 1.5);
    vf = 9.0f;
    vi = sqrt(vf);
    CHECK(127, vi == 3);
}

#endif

static void floatMixChecks(void)
{
#ifdef FLOATMIX_TO_INTEGER
    toIntegers();
#endif
#ifdef FLOATMIX_FROM_INTEGER
    fromIntegers();
    mixedCompares();
#endif
#ifdef FLOATMIX_OPERATIONS
    compound();
#endif
#ifdef FLOATMIX_CALLS
    callsAndConditions();
#endif
#ifdef FLOATMIX_TRIG
    trigFunctions();
#endif
#ifdef FLOATMIX_MATH
    mathFunctions();
#endif
}

#endif
