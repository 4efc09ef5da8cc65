/* e2e: runs=always faults found by the random-program tester
   (tests/e2e/randprog), each as the smallest program that showed it */
#include "e2e.h"

volatile int nine = 9, zero = 0;
volatile short long slv;
volatile unsigned short long uslv;
volatile unsigned char ucv = 205;
long wide[4] = {1, 2, 3, 0x1234L};
volatile long lv;
unsigned char calls;

/* Results that the caller drops: the call alone, with no read of a result
   area that nothing reserves (the build failed with an undefined symbol). */
static int count_word(void) { calls++; return nine; }
static long count_long(unsigned char by) { calls += by; return nine; }
static unsigned char count_byte(void) { calls++; return 1; }

int main(void)
{
    /* A comparison's 0 or 1 widened to a short long (no rule covered it). */
    slv = (nine < 3);
    CHECK(1, slv == 0);
    slv = (nine > 3);
    CHECK(2, slv == 1);
    uslv = !zero;
    CHECK(3, uslv == 1);
    uslv = (unsigned short long)(zero == nine);
    CHECK(4, uslv == 0);

    count_word();
    count_long(3);
    count_byte();
    CHECK(5, calls == 5);

    /* A byte's "%=" by a power of two (no rule covered the int mask it
       became). */
    ucv %= 8;
    CHECK(6, ucv == 5);
    ucv = 205;
    ucv %= 256;
    CHECK(7, ucv == 205);

    /* A conditional value whose condition reads a byte of a wider element
       at a constant address (712). */
    lv = ((unsigned char)wide[3] < ucv) ? 5 : 6;
    CHECK(8, lv == 5);
    lv = ((unsigned char)wide[3] >= ucv) ? 5 : 6;
    CHECK(9, lv == 6);

    /* A store whose index is a conditional value and needs a run-time
       routine, of a conditional value with a call in its condition: the
       value went into a temporary whose node was freed before it was copied
       (the statement could not be rebuilt, and a later call's frame was
       left unplaced). */
    wide[(nine > 3 ? 90u : ucv) % 3u] = count_byte() ? 7 : 8;
    CHECK(10, wide[0] == 7 && wide[1] == 2 && calls == 6);
    wide[(zero > 3 ? 90u : ucv) % 3u] = count_byte() - 1 ? 7 : 8;
    CHECK(11, wide[1] == 8 && calls == 7);

    e2e_finish();
    return 0;
}
