/* e2e: families=qel12 runs=always
   A 9-byte structure returned by value on Qel12 (712): the result is copied
   from the callee's parameter area into a named variable and through a
   pointer (that one through a temporary, as the copy routine's
   parameters may share the callee's area), and a member read from the
   callee's area. */
#include "e2e.h"

struct nine {
    unsigned char b[9];
};

volatile unsigned char vi = 3;
struct nine gn;

static struct nine make(unsigned char s)
{
    struct nine r;
    unsigned char k;
    for (k = 0; k < sizeof r.b; k++)
        r.b[k] = s + k;
    return r;
}

int main(void)
{
    struct nine *p = &gn;

    gn = make(vi);
    CHECK(1, gn.b[0] == 3 && gn.b[4] == 7 && gn.b[8] == 11);
    *p = make(10);
    CHECK(3, gn.b[0] == 10 && gn.b[4] == 14 && gn.b[8] == 18);
    CHECK(4, make(vi).b[6] == 9);
    e2e_finish();
    return 0;
}
