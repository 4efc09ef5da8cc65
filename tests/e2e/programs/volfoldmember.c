/* e2e: runs=always a volatile member read through a pointer in a value
   that folds to a constant (a comparison the type decides, x * 0, a mask
   that leaves nothing), passed to a function: it built only with the
   member named directly (712 on every family) */
#include "e2e.h"

struct S { int msi; unsigned short long mux; long msl; };
volatile struct S vs = {0x1234, 0x123456, -7L};
volatile struct S *pv = &vs;
unsigned char iu, calls;
long gl;

signed char f4(unsigned long a) { ++calls; return (signed char)a; }
unsigned int f1(signed char a, unsigned int b) { ++calls; return a * 3u + b; }

int main(void)
{
    iu = 9;
    iu = f4(-5L > pv->mux);
    CHECK(1, iu == 0);
    iu = 9;
    iu = f4(pv->msi * 0);
    CHECK(2, iu == 0);
    gl = f1(3, 0x10000L & pv->msi);
    CHECK(3, gl == 9);
    iu = f4(-5L > vs.mux);
    CHECK(4, iu == 0);
    iu = f4((pv->msl * 0) + 7);
    CHECK(5, iu == 7);
    CHECK(6, calls == 5);
    e2e_finish();
    return 0;
}
