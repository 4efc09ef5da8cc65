/* e2e: runs=always volatile objects of one to four bytes, signed and unsigned, behind an address
   that is not fixed (a member through a pointer, an element by a variable
   or a volatile index, the object a pointer reaches), stepped or changed
   where their value is read, in statements without a call, in conditions
   and in the value of a compound assignment: the values read and stored
   are those without volatile (volmemberptr.c watches the single read) */
#include "e2e.h"

struct Q {
    unsigned char head, tail;
    unsigned int w;
};
volatile struct Q qa[2];
volatile struct Q *p;
volatile unsigned char va[4];
volatile signed int vw[2];
volatile unsigned long vl[2];
volatile unsigned char *vpi;
volatile unsigned char vi;
unsigned char ring[5];
unsigned char i, x, hits;
unsigned int y;

/* Each group is a function of its own: the temporaries the statements
   take are overlaid with the other groups' (Qel12 has little RAM). */
void through_pointer(void)
{
    p->head = 2;
    ring[p->head++] = 0x5A;
    CHECK(1, ring[2] == 0x5A && qa[1].head == 3 && qa[0].head == 0);
    p->tail = 4;
    x = p->tail--;
    CHECK(2, x == 4 && qa[1].tail == 3);
    p->w = 0x00FF;
    y = p->w++;
    CHECK(3, y == 0x00FF && qa[1].w == 0x0100 && qa[1].tail == 3);
    y = --p->w;
    CHECK(4, y == 0x00FF && qa[1].w == 0x00FF);
    vl[i] = 0x10000UL;
    y = (unsigned int)(vl[i]-- >> 8);
    CHECK(5, y == 0x0100 && vl[1] == 0xFFFFUL && vl[0] == 0);
    x = (unsigned char)((vl[i] += 0x10001UL) >> 16);
    CHECK(6, x == 2 && vl[1] == 0x20000UL);
}

/* the address reads a volatile index; the object a pointer reaches; a
   signed element */
void volatile_index(void)
{
    vi = 6;
    va[2] = 4;
    ring[va[vi & 3]++] = 0x33;
    CHECK(7, ring[4] == 0x33 && va[2] == 5 && vi == 6);
    x = ++va[vi & 3];
    CHECK(8, x == 6 && va[2] == 6);
    x = (va[vi & 3] ^= 5);
    CHECK(9, x == 3 && va[2] == 3);
    vw[vi & 1] = -128;
    y = (unsigned int)(vw[vi & 1] += 0x1FF);
    CHECK(10, y == 0x017F && vw[0] == 0x017F);
    y = (unsigned int)vw[vi & 1]--;
    CHECK(11, y == 0x017F && vw[0] == 0x017E);
    ring[3] = 0x44;
    x = ring[(*vpi)++];
    CHECK(12, x == 0x44 && va[2] == 4);
    vw[i] = -32768;
    y = (unsigned int)vw[i]--;
    CHECK(13, y == 0x8000 && vw[1] == 32767);
}

/* in conditions: stepped whichever way the jump goes */
void in_conditions(void)
{
    va[i] = 3;
    if (va[i]++ == 3)
        hits++;
    if (va[i]++ == 3)
        hits += 0x10;
    CHECK(14, hits == 1 && va[1] == 5);
    p->tail = 3;
    x = 0;
    while (p->tail-- != 0)
        x++;
    CHECK(15, x == 3 && qa[1].tail == 0xFF);
    if (++va[vi & 3] == 5)
        hits++;
    CHECK(16, hits == 2 && va[2] == 5);
}

/* in the value of a compound assignment */
void in_compound(void)
{
    ring[i] = 10;
    va[i] = 7;
    ring[i] += va[i]++;
    CHECK(17, ring[1] == 17 && va[1] == 8);
    vw[i] = 0x1234;
    y = 0x0100;
    y -= (unsigned int)vw[i]--;
    CHECK(18, y == (unsigned int)(0x0100 - 0x1234) && vw[1] == 0x1233);
}

int main(void)
{
    i = 1;
    p = &qa[i];
    vpi = &va[i + 1];
    through_pointer();
    volatile_index();
    in_conditions();
    in_compound();
    e2e_finish();
    return 0;
}
