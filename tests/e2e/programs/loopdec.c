/* e2e: loopdec: counting loops by decrement in the condition on every
   width: post- and pre-decrement from zero (no pass, or a full wrap),
   signed counters tested against zero, and counts kept in memory reached
   through a pointer
   e2e: runs=always */
#include "e2e.h"

static unsigned int post_c(unsigned char n) { unsigned int k = 0; while (n--) k++; return k; }
static unsigned int pre_c(unsigned char n) { unsigned int k = 0; do k++; while (--n); return k; }
static unsigned int sdown(signed char s) { unsigned int k = 0; while (--s >= 0) k++; return k; }
static unsigned long post_i(unsigned int n) { unsigned long k = 0; while (n--) k++; return k; }
static unsigned char post_l(unsigned long n) { unsigned char k = 0; while (n--) k++; return k; }
static unsigned char sl_down(long l) { unsigned char k = 0; while (l-- > 0) k++; return k; }
static unsigned int via_ptr(unsigned char *p) { unsigned int k = 0; while ((*p)--) k++; return k; }
static unsigned char and_or(unsigned char n, unsigned char m)
{
    unsigned char k = 0;
    while (n-- && (m-- || n > 100))
        k++;
    return k;
}

int main(void)
{
    unsigned char c;

    CHECK(1, post_c(0) == 0 && post_c(1) == 1 && post_c(255) == 255);
    CHECK(2, pre_c(0) == 256 && pre_c(1) == 1 && pre_c(200) == 200);
    CHECK(3, sdown(0) == 0 && sdown(5) == 5 && sdown(-1) == 0 && sdown(127) == 127);
    CHECK(4, post_i(0) == 0 && post_i(300) == 300);
    CHECK(5, post_l(0) == 0 && post_l(0x10002UL) == 2);
    CHECK(6, sl_down(-1) == 0 && sl_down(0) == 0 && sl_down(3) == 3 && sl_down(-2147483647L - 1) == 0);
    c = 9;
    CHECK(7, via_ptr(&c) == 9 && c == 255);
    CHECK(8, and_or(5, 2) == 2);
    CHECK(9, and_or(0, 9) == 0);
    CHECK(10, and_or(200, 0) == 200 && and_or(50, 0) == 0);

    e2e_finish();
    return 0;
}
