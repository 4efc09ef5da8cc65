/* e2e: runs=always families=qel14,qel14e
   A message queue of structures: a header of bit-fields and a union
   payload (bytes, a word, a long, a pair, text), copied whole into and out of
   a ring of slots through pointers, then dispatched through a const table
   of handlers found by kind. (The queue outgrows the Qel12 data memory.) */
#include <string.h>
#include "e2e.h"

enum kind { M_NONE, M_SET, M_ADD, M_TEXT, M_PAIR, M_COUNT };

struct hdr {
    unsigned char kind;
    unsigned seq : 5;
    unsigned urgent : 1;
    unsigned src : 2;
};

union payload {
    unsigned char bytes[6];
    int word;
    long big;
    struct { unsigned char a, b; int c; } pair;
    char text[6];
};

struct msg {
    struct hdr h;
    union payload p;
};

#define QLEN 5
struct queue {
    unsigned char head, tail, count;
    struct msg slots[QLEN];
};

static struct queue q;
static long total;
static int lastword;
static char lasttext[8];
static unsigned char handled[M_COUNT];

static unsigned char q_put(struct queue *qp, const struct msg *m)
{
    if (qp->count == QLEN)
        return 0;
    qp->slots[qp->tail] = *m;
    if (++qp->tail == QLEN)
        qp->tail = 0;
    qp->count++;
    return 1;
}

static unsigned char q_get(struct queue *qp, struct msg *m)
{
    if (qp->count == 0)
        return 0;
    *m = qp->slots[qp->head];
    qp->head = (qp->head + 1) % QLEN;
    qp->count--;
    return 1;
}

static void h_none(const struct msg *m) { (void)m; }
static void h_set(const struct msg *m) { total = m->p.big; }
static void h_add(const struct msg *m) { total += m->p.word; lastword = m->p.word; }
static void h_text(const struct msg *m) { memcpy(lasttext, m->p.text, 6); lasttext[6] = 0; }
static void h_pair(const struct msg *m) { total += (long)m->p.pair.a * m->p.pair.b + m->p.pair.c; }

struct handler {
    unsigned char kind;
    void (*fn)(const struct msg *);
    unsigned char prio;
};

static const struct handler table[] = {
    {M_NONE, h_none, 0},
    {M_SET, h_set, 3},
    {M_ADD, h_add, 1},
    {M_TEXT, h_text, 2},
    {M_PAIR, h_pair, 1},
};

static const struct handler *find(unsigned char kind)
{
    const struct handler *h;
    for (h = table; h < table + sizeof table / sizeof table[0]; h++)
        if (h->kind == kind)
            return h;
    return 0;
}

static struct msg make(unsigned char kind, unsigned char seq)
{
    struct msg m;
    memset(&m, 0, sizeof m);
    m.h.kind = kind;
    m.h.seq = seq;
    m.h.urgent = seq & 1;
    m.h.src = seq >> 1;
    return m;
}

int main(void)
{
    struct msg m, out;
    unsigned char n, seq = 0;
    const struct handler *h;

    m = make(M_SET, seq++);
    m.p.big = 100000L;
    CHECK(1, q_put(&q, &m));
    m = make(M_ADD, seq++);
    m.p.word = -300;
    CHECK(2, q_put(&q, &m));
    m = make(M_TEXT, seq++);
    strcpy(m.p.text, "hello");
    CHECK(3, q_put(&q, &m));
    m = make(M_PAIR, seq++);
    m.p.pair.a = 12;
    m.p.pair.b = 13;
    m.p.pair.c = -1000;
    CHECK(4, q_put(&q, &m));
    m = make(M_ADD, 31);
    m.p.word = 7;
    CHECK(5, q_put(&q, &m));
    CHECK(6, !q_put(&q, &m));
    CHECK(7, q.count == 5 && q.tail == 0);
    CHECK(8, q.slots[4].h.seq == 31 && q.slots[4].h.urgent == 1 && q.slots[4].h.src == 3);
    CHECK(9, q.slots[2].h.seq == 2 && q.slots[2].h.urgent == 0 && q.slots[2].h.src == 1);

    n = 0;
    while (q_get(&q, &out)) {
        h = find(out.h.kind);
        CHECK(10, h != 0);
        if (h) {
            h->fn(&out);
            handled[h->kind]++;
        }
        n++;
    }
    CHECK(11, n == 5);
    CHECK(12, total == 100000L - 300 + 12 * 13 - 1000 + 7);
    CHECK(13, lastword == 7);
    CHECK(14, strcmp(lasttext, "hello") == 0);
    CHECK(15, handled[M_ADD] == 2 && handled[M_SET] == 1 && handled[M_NONE] == 0);
    CHECK(16, find(9) == 0);
    CHECK(17, find(M_TEXT)->prio == 2);
    CHECK(18, q.head == 0 && q.count == 0);
    e2e_finish();
    return 0;
}
