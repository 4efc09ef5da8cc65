/* e2e: runs=always volatile objects changed in place, small enough for
   every family (volupdate.c has more): a bit-field wider than a bit
   stepped through a pointer and by a volatile index, a volatile index
   stepped inside the address of a compound assignment, a field's new or
   old value read where it is changed (cut to the field's width), a word
   shifted through a pointer */
#include "e2e.h"

struct flags {
    unsigned mode : 3;
    unsigned count : 4;
    unsigned on : 1;
};

volatile struct flags fl[2];
volatile unsigned char bytes[3];
volatile unsigned int word = 0x1234;
volatile unsigned char vi = 1;

int main(void)
{
    volatile struct flags *p = &fl[0];
    volatile unsigned int *wp = &word;
    unsigned char n;

    p->on = 1;
    p->count += 14;
    p->count++;
    p->mode -= 2;
    CHECK(1, fl[0].count == 15 && fl[0].mode == 6 && fl[0].on == 1);
    fl[vi].count++;
    fl[vi].count <<= 2;
    CHECK(2, fl[1].count == 4 && fl[1].mode == 0 && fl[1].on == 0);
    bytes[vi++] += 6;
    bytes[vi--] |= 0x30;
    CHECK(3, vi == 1 && bytes[1] == 6 && bytes[2] == 0x30);
    fl[vi++].mode += 3;
    CHECK(4, vi == 2 && fl[1].mode == 3 && fl[1].count == 4);
    n = 0;
    if (++p->count == 0)
        n = 1;
    CHECK(6, n == 1 && fl[0].count == 0 && fl[0].mode == 6 && fl[0].on == 1);
    n = fl[vi - 2].mode--;
    CHECK(7, n == 6 && fl[0].mode == 5);
    n = (p->mode += 4);
    CHECK(8, n == 1 && fl[0].mode == 1 && fl[0].count == 0);
    *wp <<= 3;
    CHECK(5, word == 0x91A0);
    e2e_finish();
    return 0;
}
