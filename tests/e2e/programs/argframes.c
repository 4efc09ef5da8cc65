/* e2e: runs=always calls in the arguments of calls: the inner call's frame
   stays clear of the parameters the outer call already has, while the outer
   function's own autos may share the inner one's room (they are never alive
   together), also when the inner call has calls in its own arguments */
#include "e2e.h"

volatile unsigned char v3 = 3, v5 = 5;

static unsigned char inner(unsigned char a, unsigned char b)
{
    unsigned char t = a * 2, u = b + t;
    return (unsigned char)(u ^ t);
}

static unsigned int outer(unsigned char x, unsigned char y, unsigned char z)
{
    unsigned char s = x + y;
    unsigned int w = (unsigned int)s * z;
    return w + x;
}

int main(void)
{
    unsigned int r = outer(v3, inner(v3, v5), inner(v5, v3));
    CHECK(1, r == 115);
    r = outer(inner(v3, (unsigned char)outer(v5, v3, 2)), v5, 1);
    CHECK(2, r == 63);
    r = outer(v5, v3, (unsigned char)outer(inner(v5, v3), inner(v3, v5), 1)) + inner(v5, v5);
    CHECK(3, r == 226);
    e2e_finish();
    return 0;
}
