/* e2e: runs=always
   Words and longs added into a sum as they are read through FSR: an
   element of another object is added byte by byte as it is read; an
   element of the sum's own array, or a pointer that reaches the sum, goes
   through a temporary (the sum's bytes change while the value is read). */
#include "e2e.h"

unsigned int w[3] = {0x1234, 0x00FF, 0xFFFF};
unsigned int s = 0x0101;
unsigned long lv[3] = {0x01020304UL, 0x00FFFFFFUL, 0x80000001UL};
unsigned long lt = 0x00000100UL;
unsigned long la[3] = {1, 0x7FFFFFFFUL, 3};
volatile unsigned char vi = 1;

int main(void)
{
    unsigned char i;
    unsigned long *p = &lt;
    unsigned int *q = &s;

    for (i = 0; i < 3; i++)
        s += w[i];
    CHECK(1, s == (unsigned int)(0x0101 + 0x1234 + 0x00FF + 0xFFFF));
    for (i = 0; i < 3; i++)
        lt += lv[i];
    CHECK(2, lt == 0x00000100UL + 0x01020304UL + 0x00FFFFFFUL + 0x80000001UL);

    la[vi] += la[vi];                  /* the sum's own element */
    CHECK(3, la[1] == 0xFFFFFFFEUL);
    lt = 0x00FFFFFFUL;
    lt += *p;                          /* a pointer that reaches the sum */
    CHECK(4, lt == 0x01FFFFFEUL);
    s = 0x80FF;
    s += *q;
    CHECK(5, s == 0x01FE);

    e2e_finish();
    return 0;
}
