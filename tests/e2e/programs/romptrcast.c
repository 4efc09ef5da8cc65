/* e2e: runs=always
   Pointers into a const table of pointers in program memory, cast to
   pointers to plain pointers and kept in one byte: a computed element, null
   and not null through a conditional; a pointer into a const byte table cast
   the same way. */
#include "e2e.h"
struct chan { unsigned char id; unsigned char v; };
struct chan c0 = {1, 2}, c1 = {3, 4}, c2 = {5, 6};
static struct chan *const all[] = {&c0, &c1, &c2};
static const unsigned char bytes[] = {10, 20, 30, 40};
struct chan *const *q = all;
struct chan **pp;
const unsigned char *bp;
volatile unsigned char i = 1, z = 0;
int main(void)
{
    pp = (struct chan **)(q + i);
    CHECK(1, (*pp)->id == 3);
    pp = (struct chan **)(z ? q : 0);
    CHECK(2, pp == 0);
    pp = (struct chan **)(i ? q + 2 : 0);
    CHECK(3, pp != 0 && (*pp)->v == 6);
    bp = (unsigned char *)(bytes + i);
    CHECK(4, *bp == 20);
    bp = (const unsigned char *)(long)0;
    CHECK(5, bp == 0);
    e2e_finish();
    return 0;
}
