/* e2e: runs=always statements over the integer types, signed and unsigned,
   that random statements showed the compiler getting wrong or refusing with
   712; mixedstmts14.c has those that need more data memory */
#include "e2e.h"

long sl = 1000L;
unsigned long ul = 0x80000005UL;
signed char sc;
signed char scs[4] = {-100, 100, -1, 1};
unsigned int iw = 1;
unsigned char iu = 1;
volatile int va[2] = {5, 6};
struct V { int a; int b[2]; };
volatile struct V vs = {1, {2, 3}};
short long sx = -1;
int si = 16;
unsigned int ui;
unsigned char uc;

static short long sxof(int a) { return a; }

int main(void)
{
    /* An unsigned long divisor of 2^31 or more, held as a negative number,
       was typed as the 64-bit type the target does not have. */
    sl %= 0x80000000UL;
    CHECK(1, sl == 1000L);
    ul %= 0x80000000UL;
    CHECK(2, ul == 5UL);
    sl = -3L;
    sl /= 0x80000000UL;
    CHECK(3, sl == 1L);
    ul = 0xC0000000UL;
    ul /= 2147483648;
    CHECK(4, ul == 1UL);

    /* A signed char shifted right by its width or more (as an int) keeps
       copies of its sign. */
    sc = -100;
    sc >>= 9;
    CHECK(5, sc == -1);
    sc = 100;
    sc >>= 15;
    CHECK(6, sc == 0);
    scs[iw & 3] >>= 9L;
    scs[0] >>= 8;
    CHECK(7, scs[1] == 0 && scs[0] == -1);

    /* A change by nothing leaves the read of a volatile element at a
       computed address, which must still be read. */
    va[iu & 1] |= 0;
    vs.b[iu & 1] -= 0;
    CHECK(8, va[1] == 6 && vs.b[1] == 3);

    /* The complement of a comparison is that of an int (-2 or -1), not
       its logical negation. */
    ui = ~(0x757B59B1 > 0xFC);
    CHECK(9, ui == 65534u);
    ui = (~(sl > si)) * (sx && sxof(5));
    CHECK(10, ui == 65535u);
    si = ~!sx;
    CHECK(11, si == -1);

    /* A byte product whose first factor steps a wider object: the factor
       passed in W was loaded before the other one was stored (through
       W). */
    uc = (--sx) * 224;
    CHECK(12, uc == 64 && sx == -2);
    uc = ((--sx) * (unsigned char)224) ^ 16;
    CHECK(13, uc == 112 && sx == -3);

    /* A constant divisor outside the object's range leaves 0 only when it
       is greater than every value of the object: a negative one divides
       in int, and 128 leaves -1 of -128. */
    uc = 57;
    uc /= (signed char)-3;
    CHECK(14, uc == 237);
    sc = -128;
    sc /= 128;
    CHECK(15, sc == -1);
    uc = 255;
    uc /= 256;
    CHECK(16, uc == 0);

    /* A value shifted twice by counts known only at run time, the first
       count stepping an object: the inner shift, worked out ahead of the
       outer one, was not passed the value it shifts. */
    ui = 6;
    sc = (0x270B >> ((--ui) & 15)) >> ((si != 27890u) & 15);
    CHECK(17, sc == -100 && ui == 5);

    e2e_finish();
    return 0;
}
