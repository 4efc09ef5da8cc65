/* e2e: runs=always pointers to functions: calls, tables, arguments */
#include "e2e.h"

typedef int (*binop)(int, int);

static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
static int mul(int a, int b) { return a * b; }

static const binop ops[] = {add, sub, mul};
binop chosen;
volatile unsigned char pick = 2;
unsigned char calls;

static void tick(void) { calls++; }

static int apply(binop f, int a, int b) { return f(a, b); }

static void repeat(void (*f)(void), unsigned char n)
{
    while (n--)
        f();
}

int main(void)
{
    binop f;

    f = add;
    CHECK(1, f(2, 3) == 5);
    CHECK(2, (*f)(10, -4) == 6);
    /* mul calls the multiplication routine: through apply it would need
       three return-stack levels, one more than Qel12 has */
    CHECK(3, apply(sub, 7, 9) == -2 && apply(add, -6, 7) == 1);
    CHECK(4, ops[pick](4, 5) == 20 && ops[0](1, 1) == 2);
    chosen = ops[1];
    CHECK(5, chosen(100, 1) == 99);
    CHECK(6, chosen == sub && chosen != add);
    repeat(tick, 5);
    CHECK(7, calls == 5);
    f = pick == 2 ? mul : add;
    CHECK(8, f(3, 3) == 9);
    e2e_finish();
    return 0;
}
