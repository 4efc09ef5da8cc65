/* e2e: runs=always
   Names and jumps of valid C: a typedef name hidden by an object and then
   used in parentheses as a value, enum constants hidden in a block, a label
   named like a variable, members named like a typedef and an enum constant,
   case labels inside loops within the switch (Duff's device, a while and a
   for entered at a case), conditional expressions of void calls, the comma
   operator in an index, an unsigned char loop wrapping past 255, and a
   function declared in a block with a prototype that converts the argument. */
#include "e2e.h"
typedef int T;
volatile unsigned char vz;
enum { A = 1 };
struct m { int T; char A; };
static int cnt;

static int later(long x);

static int casts_or_exprs(void)
{
    int r = 0;
    {
        int T = 3;
        r = (T) - 1;                   /* an expression, not a cast */
        r += (T) + 1;
        r += sizeof (T) - 1;            /* sizeof of the object, then minus 1 */
    }
    return r;                           /* 2 + 4 + 1 */
}

static int enum_hide(void)
{
    int r = A;
    {
        enum { A = 5 };
        r += A;
    }
    return r + A;                       /* 1 + 5 + 1 */
}

static int labels_and_names(void)
{
    int L = 0;
    struct m v;
    v.T = 4;
    v.A = 2;
L:  L++;
    if (L < 3)
        goto L;
    return L + v.T + v.A;               /* 3 + 4 + 2 */
}

static void duff(unsigned char *to, const unsigned char *from, int count)
{
    int n = (count + 3) / 4;
    switch (count % 4) {
    case 0: do { *to++ = *from++;
    case 3:      *to++ = *from++;
    case 2:      *to++ = *from++;
    case 1:      *to++ = *from++;
            } while (--n > 0);
    }
}

static int into_loops(int k)
{
    int r = 0, i = 0;
    switch (k) {
    case 0:
        while (i < 3) {
            r += 1;
    case 1:
            r += 10;
            i++;
        }
        break;
    default:
        for (i = 0; i < 2; i++) {
            r += 100;
    case 2:
            r += 1000;
            if (r > 5000)
                break;
        }
    }
    return r;
}

static void inc(void) { cnt++; }
static void dec(void) { cnt--; }

static int wrap(void)
{
    unsigned char uc;
    int n = 0;
    for (uc = 250; uc != 4; uc++)
        n++;
    return n;                           /* 250..255, 0..3 */
}

static int later(long x) { return (int)(x >> 16); }

void main(void)
{
    unsigned char src[7] = { 1, 2, 3, 4, 5, 6, 7 }, dst[7];
    int arr[3] = { 10, 20, 30 }, i;
    CHECK(1, casts_or_exprs() == 7);
    CHECK(2, enum_hide() == 7);
    CHECK(3, labels_and_names() == 9);
    for (i = 0; i < 7; i++) dst[i] = 0;
    duff(dst, src, 7);
    CHECK(4, dst[0] == 1 && dst[6] == 7 && dst[3] == 4);
    for (i = 0; i < 7; i++) dst[i] = 0;
    duff(dst, src, 5);
    CHECK(5, dst[4] == 5 && dst[5] == 0);
    CHECK(10, into_loops(0) == 33 && into_loops(1) == 32);
    CHECK(11, into_loops(2) == 2100 && into_loops(5) == 2200);
    vz ? inc() : dec();
    (vz + 1) ? inc() : dec();
    CHECK(6, cnt == 0);
    CHECK(7, arr[(1, 2)] == 30);
    CHECK(8, wrap() == 10);
    {
        int later(long);
        CHECK(9, later(0x30000L) == 3 && later(5) == 0);
    }
    e2e_finish();
}
