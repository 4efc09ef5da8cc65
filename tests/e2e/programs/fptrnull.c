/* e2e: runs=always function pointers that are only ever null: the guarded
   calls compile and are skipped, the library's comparison given none links
   and runs, and a pointer that is null at times calls its function */
#include <stdlib.h>
#include "e2e.h"

/* Hooks the program never sets, of several result types. */
int (*hook)(int);
long (*lhook)(long, long);
unsigned char (*chook)(unsigned char);
void (*vhook)(void);

struct device {
    unsigned char id;
    void (*ready)(unsigned char);
    int (*read)(unsigned char, int);
};
struct device dev = {7, 0, 0};
int (*handlers[3])(int);

volatile int r = 11;
volatile long lr = 12;
volatile unsigned char cr = 13;
volatile unsigned char zero;
unsigned char counted;

int nums[3] = {3, 1, 2};

static int twice(int x) { return x * 2; }
static long lsum(long a, long b) { return a + b; }
static unsigned char bump(void) { return ++counted; }

/* A pointer parameter that every caller gives null, and a function that
   gives only null. */
static int call_or(int (*f)(int), int x) { return f ? f(x) : -1; }
typedef long (*lop)(long, long);
static lop find_op(unsigned char n)
{
    (void)n;
    return 0;
}
struct device *cur = &dev;

int (*maybe)(int);
long (*lmaybe)(long, long);

int main(void)
{
    unsigned char i;
    int acc = 0;
#ifndef _QEL12
    int *found;
#endif

    if (hook)
        r = hook(3);
    CHECK(1, r == 11);
    if (lhook)
        lr = lhook(1, 2);
    CHECK(2, lr == 12);
    if (chook)
        cr = chook(bump());
    CHECK(3, cr == 13 && counted == 0);
    if (vhook)
        vhook();
    if (dev.ready)
        dev.ready(dev.id);
    if (dev.read && dev.read(dev.id, 5) > 0)
        r = 1;
    CHECK(4, r == 11);
    for (i = 0; i < 3; ++i)
        if (handlers[i])
            acc += handlers[i](i);
    CHECK(5, acc == 0);
    CHECK(6, call_or(0, 4) == -1);
    if (zero && hook(bump()) > 0)
        r = 2;
    CHECK(7, r == 11 && counted == 0);
    {
        int (*local)(int) = 0;
        lop op = find_op(zero);

        if (local)
            r = local(bump());
        if (op)
            lr = op(1, 2);
        if (find_op(1))
            lr = find_op(1)(3, 4);
        if (cur->read)
            r = cur->read(1, 2);
        CHECK(14, r == 11 && lr == 12 && counted == 0);
    }

    /* The library's comparison: null, and never called. */
    qsort(nums, 0, sizeof nums[0], 0);
    qsort(nums, 1, sizeof nums[0], NULL);
    CHECK(8, nums[0] == 3 && nums[1] == 1 && nums[2] == 2);
#ifdef _QEL12
    /* The data memory of the Qel12 chip is full here: the result is tested
       as it comes back (ptrnulllib also stores it first). */
    CHECK(9, bsearch(&nums[1], nums, 0, sizeof nums[0], 0) == 0);
#else
    found = bsearch(&nums[1], nums, 0, sizeof nums[0], 0);
    CHECK(9, found == 0);
#endif

    /* Null first, then a function, then null again. */
    maybe = 0;
    if (maybe)
        r = maybe(1);
    CHECK(10, r == 11);
    maybe = twice;
    if (maybe)
        r = maybe(21);
    CHECK(11, r == 42);
    lmaybe = zero ? 0 : lsum;
    if (lmaybe)
        lr = lmaybe(70000L, 5L);
    CHECK(12, lr == 70005L);
    maybe = 0;
    if (maybe)
        r = maybe(2);
    CHECK(13, r == 42);
    e2e_finish();
    return 0;
}
