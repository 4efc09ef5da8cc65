/* e2e: runs=always families=qel14,qel14e
   Floats changed in place through an address that calls a function
   (changeonce.c has bytes and ints): every floating operator is a
   run-time routine's, and the call is made once. (The routines leave no
   page of a Qel12 program room for the rest.) */
#include "e2e.h"

unsigned char calls;
static unsigned char next(void) { return ++calls; }

float f[2] = {7.0f, 0.0f};
float *fp = f;

struct T {
    unsigned char c;
    float y;
};
bank1 struct T t[2];
struct T *tp = t;

static void fset(float v) { f[1] = v; calls = 0; }
static void fcheck(unsigned char n, float e) { CHECK(n, calls == 1 && f[1] == e && f[0] == 7.0f); }

/* A change with the call in an index, and in pointer arithmetic. */
#define INDEX(n, T, p, start, change, e) T##set(start); p[next() & 1] change; T##check(n, e)
#define ARITH(n, T, p, start, change, e) T##set(start); (*(p + (next() & 1))) change; T##check(n, e)

int main(void)
{
    float v;
    INDEX(1, f, fp, 10.0f, *= 3.0f, 30.0f);
    ARITH(2, f, fp, 10.0f, *= 0.25f, 2.5f);
    INDEX(3, f, fp, 10.0f, += 0.5f, 10.5f);
    ARITH(4, f, fp, 10.0f, -= 12.0f, -2.0f);
    INDEX(5, f, fp, 1.5f, ++, 2.5f);
    ARITH(6, f, fp, 1.5f, --, 0.5f);
    fset(10.0f);
    v = (*(fp + (next() & 1)) *= 3.0f);
    fcheck(7, 30.0f);
    CHECK(8, v == 30.0f);
    t[1].y = 1.5f;
    calls = 0;
    tp[next()].y *= 3.0f;
    CHECK(9, calls == 1 && t[1].y == 4.5f && t[0].y == 0.0f);
    calls = 0;
    (tp + next())->y += 1.0f;
    CHECK(10, calls == 1 && t[1].y == 5.5f && t[0].y == 0.0f);
    e2e_finish();
    return 0;
}
