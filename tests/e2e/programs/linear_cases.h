/* Arrays bigger than a bank, which live in the linear memory of Qel14E and
   span several banks: elements at constant indexes (including elements whose
   bytes lie on both sides of a bank boundary) and at variable indexes, read,
   written and updated in place; objects at fixed addresses beside them. */
#include "e2e.h"

unsigned char c100[100];
unsigned int w150[150];
unsigned long l100[100];
/* A small object at a fixed banked address and, where there is room, a
   large one at a fixed linear address. */
volatile unsigned char fixed_small @ 0x0A2;
#ifdef _QL14EF32
#define FIXED_N 120
unsigned char fixed_big[FIXED_N] @ 0x2500;
/* A structure bigger than a bank: members and bit-fields at fixed offsets. */
struct record {
    unsigned char a;
    unsigned int b;
    unsigned long c;
    unsigned char pad[90];
    unsigned char f1 : 3, f2 : 5;
    unsigned int tail;
} rec;
#else
#define FIXED_N 40
unsigned char fixed_big[FIXED_N];
#endif

static unsigned char idx(unsigned char i) { return i; }

/* The checks; main (in each program's own file) calls them. */
static void linear_checks(void)
{
    unsigned char i;
    unsigned int sum;
    unsigned long lsum;

    for (i = 0; i < 100; i++)
        c100[i] = i;
    for (i = 0; i < 150; i++)
        w150[i] = 1000u + i;
    for (i = 0; i < 100; i++)
        l100[i] = 100000ul * i + i;
    for (i = 0; i < FIXED_N; i++)
        fixed_big[i] = (unsigned char)(i ^ 0x5A);
    fixed_small = 0x3C;

    /* Reads at constant indexes: each bank of the arrays, both ends. */
    CHECK(1, c100[0] == 0 && c100[7] == 7 && c100[79] == 79 && c100[80] == 80 && c100[99] == 99);
    CHECK(2, w150[0] == 1000 && w150[39] == 1039 && w150[40] == 1040 && w150[79] == 1079);
    CHECK(3, w150[80] == 1080 && w150[119] == 1119 && w150[120] == 1120 && w150[149] == 1149);
    CHECK(4, l100[0] == 0 && l100[19] == 1900019ul && l100[20] == 2000020ul && l100[39] == 3900039ul);
    CHECK(5, l100[40] == 4000040ul && l100[60] == 6000060ul && l100[99] == 9900099ul);
    CHECK(6, fixed_big[0] == 0x5A && fixed_big[FIXED_N - 1] == ((FIXED_N - 1) ^ 0x5A) && fixed_small == 0x3C);

    /* Writes at constant indexes, read back at variable ones. */
    c100[7] = 200;
    c100[99] = 201;
    w150[40] = 0xBEEF;
    w150[149] = 0x1234;
    l100[20] = 0xCAFEF00Dul;
    l100[99] = 0x01020304ul;
    fixed_big[FIXED_N - 20] = 0xE1;
    CHECK(7, c100[idx(7)] == 200 && c100[idx(99)] == 201 && c100[idx(8)] == 8);
    CHECK(8, w150[idx(40)] == 0xBEEF && w150[idx(149)] == 0x1234 && w150[idx(41)] == 1041);
    CHECK(9, l100[idx(20)] == 0xCAFEF00Dul && l100[idx(99)] == 0x01020304ul && l100[idx(21)] == 2100021ul);
    CHECK(10, fixed_big[idx(FIXED_N - 20)] == 0xE1 && fixed_big[idx(FIXED_N - 19)] == ((FIXED_N - 19) ^ 0x5A));

    /* Writes at variable indexes, read back at constant ones. */
    c100[idx(80)] = 0x81;
    w150[idx(79)] = 0x4321;
    l100[idx(60)] = 0x11223344ul;
    CHECK(11, c100[80] == 0x81 && w150[79] == 0x4321 && l100[60] == 0x11223344ul);
    CHECK(12, c100[79] == 79 && c100[81] == 81 && w150[78] == 1078 && w150[80] == 1080);

    /* Updates in place. */
    c100[50]++;
    c100[51] += 9;
    c100[52] |= 0x80;
    w150[100] += 0x0100;
    w150[101]--;
    l100[50] += 1;
    l100[51] -= 51;
    l100[52] ^= 0xFFFFFFFFul;
    CHECK(13, c100[50] == 51 && c100[51] == 60 && c100[52] == (52 | 0x80));
    CHECK(14, w150[100] == 1100 + 0x0100 && w150[101] == 1100);
    CHECK(15, l100[50] == 5000051ul && l100[51] == 5100000ul && l100[52] == ~5200052ul);

    /* Copies between elements and the whole arrays summed by index. */
    w150[0] = w150[149];
    l100[0] = l100[99];
    c100[0] = c100[99];
    CHECK(16, w150[0] == 0x1234 && l100[0] == 0x01020304ul && c100[0] == 201);
    sum = 0;
    for (i = 0; i < 150; i++)
        sum += w150[i] & 0xFF;
    w150[1] = sum;
    CHECK(17, w150[1] == sum && w150[idx(1)] == sum);
    lsum = 0;
    for (i = 0; i < 100; i++)
        lsum += c100[i];
    l100[1] = lsum;
    CHECK(18, l100[1] == lsum && l100[idx(1)] == lsum);
    CHECK(19, fixed_small == 0x3C);
#ifdef _QL14EF32
    rec.a = 1;
    rec.b = 0x1234;
    rec.c = 0x55667788ul;
    rec.pad[85] = 9;
    rec.f1 = 5;
    rec.f2 = 17;
    rec.tail = 0xABCD;
    CHECK(20, rec.a == 1 && rec.b == 0x1234 && rec.c == 0x55667788ul && rec.pad[85] == 9);
    CHECK(21, rec.f1 == 5 && rec.f2 == 17 && rec.tail == 0xABCD);
    rec.b += rec.tail;
    rec.c = rec.c + l100[idx(9)];
    CHECK(22, rec.b == (unsigned int)(0x1234 + 0xABCD) && rec.c == 0x55667788ul + 900009ul);
#endif
}
