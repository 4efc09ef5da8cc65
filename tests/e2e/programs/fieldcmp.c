/* e2e: runs=always bit-fields compared with constants, also with constants
   outside the field's range (the comparison is then fixed; the constant is
   not cut to the field's width) */
#include "e2e.h"

struct B {
    unsigned b0 : 1;
    unsigned b1 : 1;
    unsigned t : 3;
    unsigned w : 6;
};

struct B bf;
volatile unsigned char one = 1, five = 5;

int main(void)
{
    volatile int s;
    bf.b0 = 0;
    bf.b1 = one;
    bf.t = five;
    bf.w = 40;

    /* One-bit field holding 1, every relation, constants in and beyond the range. */
    s = (bf.b1 < 6);   CHECK(1, s == 1);
    s = (6 > bf.b1);   CHECK(2, s == 1);
    s = (2 > bf.b1);   CHECK(3, s == 1);
    s = (1 > bf.b1);   CHECK(4, s == 0);
    s = (bf.b1 <= 2);  CHECK(5, s == 1);
    s = (bf.b1 > 2);   CHECK(6, s == 0);
    s = (bf.b1 >= 2);  CHECK(7, s == 0);
    s = (2 < bf.b1);   CHECK(8, s == 0);
    s = (2 <= bf.b1);  CHECK(9, s == 0);
    s = (3 >= bf.b1);  CHECK(10, s == 1);
    s = (bf.b1 == 3);  CHECK(11, s == 0);
    s = (bf.b1 != 3);  CHECK(12, s == 1);
    s = (bf.b1 >= 1);  CHECK(13, s == 1);
    s = (bf.b1 > 0);   CHECK(14, s == 1);

    /* One-bit field holding 0. */
    s = (bf.b0 < 6);   CHECK(20, s == 1);
    s = (6 > bf.b0);   CHECK(21, s == 1);
    s = (bf.b0 < 1);   CHECK(22, s == 1);
    s = (bf.b0 > 4);   CHECK(23, s == 0);
    s = (bf.b0 != 2);  CHECK(24, s == 1);
    s = (bf.b0 == 0);  CHECK(25, s == 1);

    /* Three-bit field holding 5 (range 0..7). */
    s = (bf.t < 6);    CHECK(30, s == 1);
    s = (bf.t < 5);    CHECK(31, s == 0);
    s = (bf.t < 9);    CHECK(32, s == 1);
    s = (bf.t < 13);   CHECK(33, s == 1);
    s = (bf.t > 8);    CHECK(34, s == 0);
    s = (bf.t >= 8);   CHECK(35, s == 0);
    s = (bf.t <= 12);  CHECK(36, s == 1);
    s = (9 > bf.t);    CHECK(37, s == 1);
    s = (9 < bf.t);    CHECK(38, s == 0);
    s = (13 >= bf.t);  CHECK(39, s == 1);
    s = (13 <= bf.t);  CHECK(40, s == 0);
    s = (bf.t == 13);  CHECK(41, s == 0);
    s = (bf.t != 13);  CHECK(42, s == 1);
    s = (bf.t == 5);   CHECK(43, s == 1);
    s = (bf.t <= 7);   CHECK(44, s == 1);
    s = (bf.t >= 7);   CHECK(45, s == 0);

    /* Six-bit field holding 40 (range 0..63). */
    s = (bf.w < 64);   CHECK(50, s == 1);
    s = (bf.w < 72);   CHECK(51, s == 1);
    s = (bf.w > 100);  CHECK(52, s == 0);
    s = (bf.w >= 41);  CHECK(53, s == 0);
    s = (bf.w < 41);   CHECK(54, s == 1);
    s = (200 > bf.w);  CHECK(55, s == 1);
    s = (bf.w == 104); CHECK(56, s == 0);

    /* In conditions as well as values. */
    if (bf.b1 < 6) s = 1; else s = 0;
    CHECK(60, s == 1);
    if (bf.t > 9) s = 1; else s = 0;
    CHECK(61, s == 0);

    e2e_finish();
    return 0;
}
