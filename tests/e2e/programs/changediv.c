/* e2e: runs=always families=qel14,qel14e a value changed in place through
   an address (an element whose index steps, a value through a pointer),
   then divided, taken modulo, multiplied or shifted in the same expression,
   or passed on so changed: the object is changed once and the expression
   reads its new value */
#include "e2e.h"

long la[3] = {100, -7, 50};
int ia[3] = {10, -20, 30};
signed char ca[3] = {-9, 40, 7};
unsigned long ua[2] = {0x12345, 9};
int iv = 41;
int *p = &iv;
unsigned char i = 1;
long fl;
int fi;
float ff;

static int gi(int v) { return v + 1; }

int main(void)
{
    fl = (la[i] <<= 1) / 4;
    CHECK(1, fl == -3 && la[1] == -14);
    i = 3;
    fi = (ia[--i] *= 3) / 4;
    CHECK(2, fi == 22 && ia[2] == 90 && i == 2);
    fi = (*p *= 3) / 4;
    CHECK(3, fi == 30 && iv == 123);
    i = 1;
    ff = (la[--i] <<= 1) / 4;
    CHECK(4, ff == 50.0f && la[0] == 200 && i == 0);
    i = 1;
    fi = (ca[--i] <<= 1) / 4;
    CHECK(5, fi == -4 && ca[0] == -18 && i == 0);
    i = 3;
    ff = (ca[--i] >>= 1) * 3;
    CHECK(6, ff == 9.0f && ca[2] == 3 && i == 2);
    i = 1;
    fi = (ia[i] %= 7) % 4;
    CHECK(7, fi == -2 && ia[1] == -6);
    i = 0;
    fi = (ia[i] *= 3) * 3;
    CHECK(8, fi == 90 && ia[0] == 30);
    fi = gi((*p += 3) / 4);
    CHECK(9, fi == 32 && iv == 126);
    i = 1;
    fl = (long)((ua[--i] -= 5) % 1000);
    CHECK(10, fl == 560 && ua[0] == 0x12340 && ua[1] == 9);
    i = 2;
    fl = (la[i] |= 3) * 3;
    CHECK(11, fl == 153 && la[2] == 51);
    i = 3;
    fi = gi((ia[--i] -= 2) % 8);
    CHECK(12, fi == 1 && ia[2] == 88 && i == 2);
    e2e_finish();
}
