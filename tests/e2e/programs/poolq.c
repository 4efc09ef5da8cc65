/* e2e: runs=always families=qel14,qel14e a heap-free message store: records in a static pool
   linked by byte indexes (a free list and a queue with head and tail), a
   priority list kept sorted by insertion through a pointer to the link,
   removal of records matching a predicate, an insertion sort of the list
   by relinking, and an iterative quicksort with an explicit stack over an
   array of record pointers ordered by a comparison callback (the pool
   outgrows a Qel12 bank) */
#include "e2e.h"

#define NREC 10
#define NIL 0xFF

struct rec {
    unsigned char next;
    unsigned char prio;
    int key;
};

static struct rec pool[NREC];
static unsigned char freehd, qhead, qtail, plist;

static void pool_init(void)
{
    unsigned char i;
    for (i = 0; i < NREC; i++)
        pool[i].next = i + 1 < NREC ? i + 1 : NIL;
    freehd = 0;
    qhead = qtail = plist = NIL;
}

static unsigned char alloc(int key, unsigned char prio)
{
    unsigned char r = freehd;
    if (r != NIL) {
        freehd = pool[r].next;
        pool[r].next = NIL;
        pool[r].key = key;
        pool[r].prio = prio;
    }
    return r;
}

static void release(unsigned char r)
{
    pool[r].next = freehd;
    freehd = r;
}

static void enqueue(unsigned char r)
{
    if (qtail == NIL)
        qhead = r;
    else
        pool[qtail].next = r;
    qtail = r;
}

static unsigned char dequeue(void)
{
    unsigned char r = qhead;
    if (r != NIL) {
        qhead = pool[r].next;
        if (qhead == NIL)
            qtail = NIL;
        pool[r].next = NIL;
    }
    return r;
}

static void pinsert(unsigned char r)
{
    unsigned char *link = &plist;
    while (*link != NIL && pool[*link].prio >= pool[r].prio)
        link = &pool[*link].next;
    pool[r].next = *link;
    *link = r;
}

static unsigned char premove(unsigned char (*match)(const struct rec *))
{
    unsigned char *link = &plist;
    unsigned char n = 0;
    while (*link != NIL) {
        unsigned char r = *link;
        if (match(&pool[r])) {
            *link = pool[r].next;
            release(r);
            n++;
        } else
            link = &pool[r].next;
    }
    return n;
}

static unsigned char is_odd(const struct rec *r) { return r->key & 1; }

/* relinks plist in ascending key order */
static void psort_key(void)
{
    unsigned char sorted = NIL, r;
    while ((r = plist) != NIL) {
        unsigned char *link = &sorted;
        plist = pool[r].next;
        while (*link != NIL && pool[*link].key < pool[r].key)
            link = &pool[*link].next;
        pool[r].next = *link;
        *link = r;
    }
    plist = sorted;
}

static unsigned long pdigest(void)
{
    unsigned long d = 0;
    unsigned char r;
    for (r = plist; r != NIL; r = pool[r].next)
        d = d * 16 + (unsigned char)(pool[r].key & 15);
    return d;
}

typedef signed char (*cmp_t)(const struct rec *, const struct rec *);

static signed char by_prio_then_key(const struct rec *a, const struct rec *b)
{
    if (a->prio != b->prio)
        return a->prio < b->prio ? -1 : 1;
    return a->key < b->key ? -1 : a->key > b->key;
}

static void qsortp(struct rec **v, signed char n, cmp_t cmp)
{
    signed char stk[16];
    unsigned char sp = 0;
    signed char lo, hi, i, j;
    struct rec *piv, *t;

    stk[sp++] = 0;
    stk[sp++] = n - 1;
    while (sp) {
        hi = stk[--sp];
        lo = stk[--sp];
        if (lo >= hi)
            continue;
        piv = v[(lo + hi) / 2];
        i = lo;
        j = hi;
        while (i <= j) {
            while (cmp(v[i], piv) < 0) i++;
            while (cmp(v[j], piv) > 0) j--;
            if (i <= j) {
                t = v[i]; v[i] = v[j]; v[j] = t;
                i++;
                j--;
            }
        }
        stk[sp++] = lo; stk[sp++] = j;
        stk[sp++] = i; stk[sp++] = hi;
    }
}

void main(void)
{
    static const int keys[NREC] = {42, -7, 19, 300, 5, 19, -200, 8, 1000, 3};
    static const unsigned char prios[NREC] = {2, 9, 2, 0, 5, 1, 9, 5, 3, 2};
    struct rec *ptrs[NREC];
    unsigned char i, r, n;
    int sum;

    pool_init();
    for (i = 0; i < 4; i++)
        enqueue(alloc(keys[i], prios[i]));
    r = dequeue();
    CHECK(1, r == 0 && pool[r].key == 42 && qhead == 1 && qtail == 3);
    release(r);
    sum = 0;
    while ((r = dequeue()) != NIL) {
        sum += pool[r].key;
        release(r);
    }
    CHECK(2, sum == -7 + 19 + 300 && qhead == NIL && qtail == NIL);

    for (i = 0; i < NREC; i++)
        pinsert(alloc(keys[i], prios[i]));
    CHECK(3, freehd == NIL && alloc(1, 1) == NIL);
    /* descending priority, equal priorities in arrival order */
    n = 0;
    for (r = plist; r != NIL; r = pool[r].next)
        ptrs[n++] = &pool[r];
    CHECK(4, n == NREC && ptrs[0]->key == -7 && ptrs[1]->key == -200 && ptrs[2]->key == 5);
    CHECK(5, ptrs[4]->key == 1000 && ptrs[5]->key == 42 && ptrs[7]->key == 3 && ptrs[9]->key == 300);

    qsortp(ptrs, NREC, by_prio_then_key);
    for (i = 1; i < NREC; i++)
        if (by_prio_then_key(ptrs[i - 1], ptrs[i]) > 0)
            break;
    CHECK(6, i == NREC);
    CHECK(7, ptrs[0]->key == 300 && ptrs[1]->key == 19 && ptrs[2]->key == 3 && ptrs[9]->key == -7);
    CHECK(8, ptrs[8]->key == -200 && ptrs[3]->key == 19 && ptrs[4]->key == 42);

    n = premove(is_odd);
    CHECK(9, n == 5);              /* -7, 19, 5, 19, 3 */
    psort_key();
    CHECK(10, pdigest() == 0x88AC8UL);   /* -200 8 42 300 1000 */
    CHECK(11, pool[plist].key == -200);
    r = 0;
    for (i = freehd; i != NIL; i = pool[i].next)
        r++;
    CHECK(12, r == 5);
    e2e_finish();
}
