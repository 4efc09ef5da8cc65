/* Shared by btemp12a.c, btemp12b.c and btemp12e.c: ordinary code on the
   Qel12 chips with fewer btemp bytes than the larger parts (four or six).
   A three- or four-byte value read from program memory needs the string
   table's two btemp bytes beside its own; a byte widened to a word or a long
   needs the byte beside the result; both found no rule (712). The signed
   three- and four-byte comparisons run with every btemp byte holding an
   operand and must stay signed. */
#include "e2e.h"

const long ltab[4] = {100000L, -5L, 0x12345678L, -2000000000L};
const short long ttab[3] = {-70000, 12345, 0x7FFFFF};
const long lone = -123456789L;
const short long tone = -1000;
struct B {
    unsigned b0 : 4;
    unsigned b1 : 3;
    unsigned b2 : 5;
};
struct B bf;
volatile unsigned char idx = 2;
unsigned char sum;

/* No run-time routine here: the return stack has two levels. */
static void put(unsigned long v) { sum += v > 255u ? 100u : (unsigned char)v; }

/* The Qel12 return stack has two levels: the reads stay in the caller. */
#define lat(i) (*(const long *)&ltab[(unsigned char)(i)])
#define tat(i) (*(const short long *)&ttab[(unsigned char)(i)])

/* The checks come in small functions: a code page holds 256 words. */
static void reads4(void)
{
    CHECK(1, lat(idx) == 0x12345678L);
    CHECK(2, lone == -123456789L);
}

static void reads3(void)
{
    CHECK(3, tat(idx - 2) == -70000);
    CHECK(4, tone == -1000);
}

/* A bit-field (a byte in a btemp register) widened. */
static void widen(void)
{
    bf.b0 = 9;
    bf.b1 = 6;
    bf.b2 = 21;
    CHECK(5, (long)bf.b1 == 6);
    CHECK(6, (long)(signed char)(bf.b2 - 30) == -9);
    CHECK(7, (unsigned int)bf.b2 == 21);
    put((unsigned long)bf.b0);
    put((unsigned long)bf.b2);
    CHECK(8, sum == 30);
}

/* Signed wide comparisons, the operands read from program memory: with
   four btemp bytes the value fills them all. */
static void compare4(void)
{
    unsigned char i = idx;
    CHECK(9, lat(i + 1) < -1L);
    CHECK(10, !(lat(i - 1) >= 100L));
}

static void compare4b(void)
{
    unsigned char i = idx;
    CHECK(11, lat(i + 1) <= lat(i - 1));
}

static void compare3(void)
{
    unsigned char i = idx;
    CHECK(12, tat(i - 2) < -1);
    CHECK(13, !(tat(i - 2) >= 4));
}

static void compare3b(void)
{
    unsigned char i = idx;
    CHECK(14, tat(i) > tat(i - 2));
}

#define RUN_ALL()                                                                \
    do {                                                                         \
        reads4();                                                                \
        reads3();                                                                \
        widen();                                                                 \
        compare4();                                                              \
        compare4b();                                                             \
        compare3();                                                              \
        compare3b();                                                             \
    } while (0)
