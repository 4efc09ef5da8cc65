/* e2e: runs=always apart=parts/apartptr_a.c pointer objects and a table
   of pointers of a module built alone: the program reads the ones it set
   up, points them at its own objects in other banks, and the module's
   functions go through them; both sides agree on their size */
#include "e2e.h"

extern unsigned char own[4];
extern unsigned char *cur;
extern unsigned char *dest;
extern unsigned char steps[3];
extern unsigned char *sp;
extern unsigned char *tab[2];
void put(unsigned char v);
unsigned char take(void);
unsigned char at(unsigned char i);

unsigned char far1[10];
unsigned char far2[10];
unsigned char mine[2] = {7, 8};
volatile unsigned char vi = 1;

int main(void)
{
    CHECK(1, *cur == 3 && cur[1] == 4 && *sp == 20);
    CHECK(2, take() == 23);
    dest = &far2[3];
    put(5);
    put(6);
    CHECK(3, far2[3] == 5 && far2[4] == 6 && dest == &far2[5]);
    dest = far1;
    put(9);
    CHECK(4, far1[0] == 9);
    cur = &far2[4];
    sp = &mine[1];
    CHECK(5, take() == 14);
    sp = steps;
    cur = own;
    CHECK(6, take() == 11);
    CHECK(7, *tab[vi] == 4 && at(0) == 1);
    tab[vi - 1] = &far2[4];
    CHECK(8, at(0) == 6 && at(1) == 4);
    e2e_finish();
    return 0;
}
