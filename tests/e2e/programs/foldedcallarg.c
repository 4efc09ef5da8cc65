/* e2e: runs=always a call kept only for its effects once the operator over
   its value folds away (% 1, & 0, * 0), passed in W to a routine whose
   parameter area holds an argument already stored; several calls so kept
   in an index that folds to 0 */
#include "e2e.h"

unsigned char calls;
long gl;
unsigned char bytes[2] = {0x5A, 0xA5};
int words[2] = {-300, 1000};

static unsigned char step(unsigned char a)
{
    ++calls;
    return a + 1;
}

static unsigned long wide(unsigned long a)
{
    calls += 2;
    return a - 1;
}

static unsigned int f1(signed char a, unsigned int b)
{
    ++calls;
    return a * 3u + b;
}

static long xorArg(unsigned char a, long b)
{
    ++calls;
    return b ^ a;
}

int main(void)
{
    /* The inner call stores its own arguments into the area that holds the
       outer call's long: it runs before that long is stored. */
    gl = xorArg(xorArg(255, 0x7FFF) % 1UL, 65534u);
    CHECK(1, gl == 65534L && calls == 2);
    gl = xorArg(xorArg(1, gl) & 0, 0x12345678L);
    CHECK(2, gl == 0x12345678L && calls == 4);
    gl = xorArg(xorArg(3, gl) * 0, -2L) + xorArg(1, 0x100L);
    CHECK(3, gl == 0xFFL && calls == 7);
    /* The same with a signed byte in W and an int in the area. */
    gl = f1(f1(2, 5) & 0, 7);
    CHECK(4, gl == 7 && calls == 9);
    gl = f1(f1(-13, 5) * 0, 0);
    CHECK(5, gl == 0 && calls == 11);
    /* The calls of a sum whose value "& 0" drops are kept in the index,
       the last one under a conversion to int, and the ones of a sum inside
       the sum taken apart alike: the element is read after all of them. */
    calls = 0;
    gl = f1(bytes[(step(0) + step(1)) & 0], 0);
    CHECK(6, gl == 0x5A * 3 && calls == 3);
    gl = f1(bytes[(step(0) + (step(1) ^ -(step(2) + step(3)))) * 0], 4);
    CHECK(7, gl == 0x5A * 3 + 4 && calls == 8);
    gl = xorArg((unsigned char)words[(unsigned char)(wide(5) & wide(7)) % 1u], 0x100L);
    CHECK(8, gl == 0x1D4L && calls == 13);

    e2e_finish();
    return 0;
}
