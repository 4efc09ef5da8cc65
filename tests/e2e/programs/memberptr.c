/* e2e: runs=always families=qel14,qel14e members at non-zero offsets read
   and written through pointers that may reach data or program memory (2
   bytes): the member's address keeps the pointer's size */
#include "e2e.h"

struct S {
    unsigned char a;
    int b;
    unsigned char c;
    long d;
};
struct S s1 = {2, 1234, 4, 5};
struct S s2;
const struct S cs = {1, 300, 3, 70000};
volatile int t[3] = {5, 7, 9};
volatile unsigned char sel;

static int diff(const struct S *p) { return p->b - t[1]; }
static long getd(const struct S *p) { return p->d; }
static unsigned char getc(const struct S *p) { return p->c; }
static void put(struct S *p, int v)
{
    p->b = v;
    p->c = (unsigned char)v;
    p->d = v * 10L;
}
static void addto(struct S *p)
{
    p->b += t[0];
    p->d -= t[2];
}

int main(void)
{
    volatile int r;
    r = diff(&s1);
    CHECK(1, r == 1227);
    r = diff(&cs);
    CHECK(2, r == 293);
    CHECK(3, getd(&cs) == 70000 && getd(&s1) == 5);
    CHECK(4, getc(&cs) == 3 && getc(&s1) == 4);
    put(&s1, 1234);
    put(&s2, -5);
    CHECK(5, s1.b == 1234 && s1.c == (unsigned char)1234 && s1.d == 12340);
    CHECK(6, s2.b == -5 && s2.d == -50);
    addto(&s1);
    CHECK(7, s1.b == 1239 && s1.d == 12331);
    addto(sel ? &s1 : &s2);
    CHECK(8, s2.b == 0 && s2.d == -59);
    e2e_finish();
    return 0;
}
