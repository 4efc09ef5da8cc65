/* e2e: runs=always with=parts/mm12banks_a.c arrays of another module
   placed in different banks, used here by index, through the other
   module's const table of pointers to them and through pointers passed
   back to that module's function, copied from one bank to another */
#include "e2e.h"

extern unsigned char ba[12], bb[12], bc[10];
extern unsigned char *const which[3];
void fill(unsigned char *p, unsigned char n, unsigned char v);

volatile unsigned char vk = 1;

int main(void)
{
    unsigned char i, k = vk, s;
    unsigned char *p;

    fill(bb, 12, 100);
    fill(which[k + 1], 10, 200);
    CHECK(1, bb[k] == 101 && bb[11] == 111 && bc[k + 8] == 209);
    for (i = 0; i < 10; i++)
        bc[i] += ba[i];
    CHECK(2, bc[0] == 201 && bc[9] == 219);
    p = which[k - 1];
    for (i = 0, s = 0; i < 12; i++)
        s += p[i];
    CHECK(3, s == 78);
    p = &which[k][5];
    *p = 0;
    p[k] = 1;
    CHECK(4, bb[5] == 0 && bb[6] == 1 && which[k][k + 5] == 1);
    for (i = 0; i < 10; i++)
        ba[i] = bc[9 - i];
    CHECK(5, ba[0] == 219 && ba[9] == 201 && ba[10] == 11);
    fill(&ba[k + 9], 2, 7);
    CHECK(6, ba[10] == 7 && ba[11] == 8 && ba[9] == 201);
    e2e_finish();
    return 0;
}
