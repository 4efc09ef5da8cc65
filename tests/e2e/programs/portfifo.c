/* e2e: runs=always
   Byte queues inside structures reached through a const table of
   pointers: elements stored and read at a member index stepped in the same
   statement (q->buf[q->head++ & 7] = c), an element changed in place that
   way beside a comma, counts and an overflow flag kept in bit-fields. */
#include <string.h>
#include "e2e.h"

#define QSIZE 8
struct fifo {
    unsigned char head, tail;
    unsigned char buf[QSIZE];
    unsigned ovf : 1;
    unsigned used : 4;
};

static struct fifo rx, tx;
static struct fifo *const ports[2] = {&rx, &tx};

static unsigned char put(struct fifo *q, unsigned char c)
{
    if (q->used == QSIZE) {
        q->ovf = 1;
        return 0;
    }
    q->buf[q->head++ & (QSIZE - 1)] = c;
    q->used++;
    return 1;
}

static int get(struct fifo *q)
{
    if (q->used == 0)
        return -1;
    q->used--;
    return q->buf[q->tail++ & (QSIZE - 1)];
}

static unsigned char puts_(unsigned char port, const char *s)
{
    unsigned char n = 0;
    while (*s && put(ports[port], *s++))
        n++;
    return n;
}

int main(void)
{
    unsigned char i, n;
    int c;
    char line[12];
    struct fifo *p;

    CHECK(1, puts_(0, "hello") == 5 && rx.used == 5 && rx.head == 5);
    CHECK(2, get(&rx) == 'h' && get(&rx) == 'e' && rx.used == 3);
    CHECK(3, puts_(0, "world!!") == 5 && rx.ovf == 1 && rx.used == 8);
    n = 0;
    for (;;) {
        c = get(&rx);
        if (c < 0)
            break;
        line[n++] = (char)c;
    }
    line[n] = 0;
    CHECK(4, n == 8 && strcmp(line, "lloworld") == 0 && rx.tail == 10);
    rx.ovf = 0;
    p = ports[1];
    for (i = 0; i < 20; i++) {
        put(p, i);
        if (i & 1)
            p->buf[p->tail++ & (QSIZE - 1)] += 100, p->used--;
    }
    CHECK(5, tx.used == 7 && tx.head == 17 && tx.tail == 10 && tx.ovf == 1);
    CHECK(6, tx.buf[(tx.tail - 1) & 7] == 109 && tx.buf[0] == 18);
    ports[0]->buf[ports[0]->head++ & 7] = 'Z';
    CHECK(7, rx.buf[2] == 'Z' && rx.head == 11);
    e2e_finish();
    return 0;
}
