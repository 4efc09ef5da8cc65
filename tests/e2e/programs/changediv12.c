/* e2e: runs=always families=qel12 words and bytes changed in place through
   an address (an element whose index steps, a value through a pointer),
   then divided, taken modulo or multiplied in the same expression, or
   passed on so changed: the object is changed once and the expression
   reads its new value */
#include "e2e.h"

int ia[3] = {10, -20, 30};
signed char ca[3] = {-9, 40, 7};
int iv = 41;
int *p = &iv;
unsigned char i = 1;
int fi;

static int gi(int v) { return v + 1; }

int main(void)
{
    i = 3;
    fi = (ia[--i] *= 3) / 4;
    CHECK(1, fi == 22 && ia[2] == 90 && i == 2);
    i = 1;
    fi = (ca[--i] <<= 1) / 4;
    CHECK(2, fi == -4 && ca[0] == -18 && i == 0);
    i = 3;
    fi = (ca[--i] >>= 1) * 3;
    CHECK(3, fi == 9 && ca[2] == 3 && i == 2);
    i = 1;
    fi = (ia[i] %= 7) % 4;
    CHECK(4, fi == -2 && ia[1] == -6);
    i = 0;
    fi = (ia[i] *= 3) * 3;
    CHECK(5, fi == 90 && ia[0] == 30);
    fi = gi((*p += 3) / 4);
    CHECK(6, fi == 12 && iv == 44);
    i = 3;
    fi = gi((ia[--i] -= 2) % 8);
    CHECK(7, fi == 1 && ia[2] == 88 && i == 2);
    e2e_finish();
}
