/* e2e: runs=always families=qel14,qel14e interrupt=600/307/9000 cycles=9000000
   a volatile index reached through an address that is not fixed (a member
   through a pointer, an element by a variable or a volatile index, the
   object a pointer reaches) is stepped where it is read, in a statement
   without a call, while an interrupt function moves it at every point of
   main's loop: main finds the element it used at the index it read, and
   the index stepped exactly once from it (the index is read once and
   written once) */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

struct queue {
    unsigned char head, tail;
    unsigned int wide;
};
volatile struct queue q;
volatile struct queue *p = &q;
volatile unsigned char va[3];
volatile unsigned char *vpi = &va[2];
volatile unsigned char vj = 1;
unsigned char vi = 2;
unsigned char ring[8];

/* the index the interrupt moves, and its moves since main cleared the
   count: the last one's old and new index */
volatile unsigned char *volatile moving;
volatile unsigned char moves, movedfrom, movedto;

void interrupt isr(void)
{
    unsigned char b;

    b = *moving;
    movedfrom = b;
    b = (b + 3) & 7;
    *moving = b;
    movedto = b;
    moves++;
}

/* A pause of a varying length, with the interrupt held off, so that the
   interrupts land at ever different points of the code after it. */
unsigned char jitter = 1;
void pause(void)
{
    unsigned char d;

    jitter = (jitter >> 1) ^ (-(jitter & 1) & 0xB8);
    for (d = jitter & 31; d != 0; d--)
        continue;
}

unsigned int checked, wrong;

/* a: the element main used; h: the index after the statement; left: the
   index main must have left (a stepped, or a itself for a step before the
   read). An interrupt after the store moved the index from there. Indexes
   are compared by their low three bits. */
void judge(unsigned char a, unsigned char h, unsigned char left)
{
    h &= 7;
    left &= 7;
    if (a >= 8) {
        wrong++;
    } else if (moves <= 1) {
        checked++;
        if (moves == 1 && h == movedto) {
            if ((movedfrom & 7) != left)
                wrong++;
        } else if (h != left) {
            wrong++;
        }
    }
}

/* the element main stored k into, cleared again */
unsigned char stored(unsigned char k)
{
    unsigned char a;

    for (a = 0; a < 8 && ring[a] != k; a++)
        continue;
    if (a < 8)
        ring[a] = 0;
    return a;
}

#define START(obj)                                     \
    INTCON &= 0x7F;                                    \
    moving = (volatile unsigned char *)&(obj);         \
    pause();                                           \
    (obj) &= 7;                                        \
    moves = 0;                                         \
    INTCON |= 0x80
#define STOP() INTCON &= 0x7F
#define RESULT(n) CHECK(n, wrong == 0 && checked > 1000); checked = wrong = 0

int main(void)
{
    unsigned int n;
    unsigned char k, a, x;

    for (n = 0, k = 1; n != 1200; n++, k = (k & 127) + 1) {
        START(q.head);
        ring[p->head++] = k;
        STOP();
        a = stored(k);
        judge(a, q.head, a + 1);
    }
    RESULT(1);
    for (n = 0, k = 1; n != 1200; n++, k = (k & 127) + 1) {
        START(va[2]);
        ring[va[vi]--] = k;
        STOP();
        a = stored(k);
        judge(a, va[2], a - 1);
    }
    RESULT(2);
    for (n = 0, k = 1; n != 1200; n++, k = (k & 127) + 1) {
        START(va[1]);
        ring[va[vj & 1]++] = k;
        STOP();
        a = stored(k);
        judge(a, va[1], a + 1);
    }
    RESULT(3);
    /* the low byte of a two-byte member (the values never carry) */
    for (n = 0, k = 1; n != 1200; n++, k = (k & 127) + 1) {
        START(q.wide);
        ring[p->wide++ & 7] = k;
        STOP();
        a = stored(k);
        judge(a, (unsigned char)q.wide, a + 1);
    }
    RESULT(4);
    for (n = 0, k = 1; n != 1200; n++, k = (k & 127) + 1) {
        START(va[1]);
        ring[(va[vj & 1] += 2) & 7] = k;
        STOP();
        a = stored(k);
        judge(a, va[1], a);
    }
    RESULT(5);
    /* read where it is read: the value, and the element at it */
    for (a = 0; a != 8; a++)
        ring[a] = a + 1;
    for (n = 0; n != 1200; n++) {
        START(va[2]);
        x = ring[(*vpi)++];
        STOP();
        judge(x - 1, va[2], x);
    }
    RESULT(6);
    for (n = 0; n != 1200; n++) {
        START(q.tail);
        x = p->tail--;
        STOP();
        judge(x, q.tail, x - 1);
    }
    RESULT(7);
    /* the interrupts still to come land in the idle loop */
    INTCON |= 0x80;
    e2e_finish();
    return 0;
}
