/* e2e: runs=always families=qel14,qel14e a software timer wheel: timers in
   a pool of structures chained per slot through pointers to pointers,
   callbacks through function pointers from a const table, due times that
   run over 0xFFFF (compared by signed difference), and a circular log of
   structures copied through pointers (the pool and the log outgrow the data
   memory of a Qel12 chip, and callbacks run three calls deep) */
#include "e2e.h"

typedef void (*tick_fn)(unsigned char arg);

struct timer {
    unsigned int due;
    unsigned int period;          /* 0: once */
    tick_fn fn;
    unsigned char arg;
    struct timer *next;
};

struct logrec {
    unsigned int when;
    unsigned char who;
    unsigned char what;
};

#define SLOTS 4
#define LOGLEN 5
#define BASE 0xFFF8u

static struct timer *wheel[SLOTS];
static struct timer pool[4];
static unsigned int now;
static unsigned char leds;
static unsigned char counters[3];
static struct logrec logbuf[LOGLEN];
static unsigned char log_head, log_count;

static void log_put(const struct logrec *r)
{
    logbuf[log_head] = *r;
    if (++log_head == LOGLEN)
        log_head = 0;
    if (log_count < LOGLEN)
        log_count++;
}

/* age 0 is the newest entry */
static void log_get(unsigned char age, struct logrec *out)
{
    *out = logbuf[(log_head + LOGLEN - 1 - age) % LOGLEN];
}

static void timer_add(struct timer *t)
{
    struct timer **pp = &wheel[t->due % SLOTS];
    while (*pp && (int)((*pp)->due - t->due) <= 0)
        pp = &(*pp)->next;
    t->next = *pp;
    *pp = t;
}

static unsigned char timer_cancel(struct timer *t)
{
    struct timer **pp;
    for (pp = &wheel[t->due & (SLOTS - 1)]; *pp; pp = &(*pp)->next)
        if (*pp == t) {
            *pp = t->next;
            t->next = 0;
            return 1;
        }
    return 0;
}

static void blink(unsigned char arg)
{
    leds ^= 1 << arg;
}

static void count(unsigned char arg)
{
    counters[arg]++;
}

static void stop(unsigned char arg)
{
    timer_cancel(&pool[arg]);
}

static const tick_fn actions[3] = {blink, count, stop};

static void tick(void)
{
    struct timer **pp, *t;
    struct logrec rec;

    now++;
    pp = &wheel[now % SLOTS];
    while ((t = *pp) != 0) {
        if (t->due != now) {
            pp = &t->next;
            continue;
        }
        *pp = t->next;
        rec.when = now;
        rec.who = (unsigned char)(t - pool);
        rec.what = t->arg;
        log_put(&rec);
        t->fn(t->arg);
        if (t->period) {
            t->due += t->period;
            timer_add(t);
        }
    }
}

static void start(unsigned char i, unsigned char action, unsigned char arg, unsigned int after,
                  unsigned int period)
{
    struct timer *t = pool + i;
    t->fn = actions[action];
    t->arg = arg;
    t->due = now + after;
    t->period = period;
    timer_add(t);
}

static unsigned char chain_len(unsigned char slot)
{
    unsigned char n = 0;
    struct timer *const *pp = &wheel[slot];
    while (*pp) {
        n++;
        pp = &(*pp)->next;
    }
    return n;
}

int main(void)
{
    struct logrec r;
    unsigned char i;

    now = BASE;
    start(0, 0, 0, 3, 3);
    start(1, 1, 1, 5, 5);
    start(2, 2, 0, 7, 0);
    start(3, 1, 2, 4, 4);
    CHECK(1, wheel[3] == &pool[0] && wheel[1] == &pool[1] && wheel[0] == &pool[3]);
    CHECK(2, pool[2].due == 0xFFFF && chain_len(3) == 2 && wheel[3]->next == &pool[2]);

    for (i = 0; i < 12; i++)
        tick();
    CHECK(3, now == 4 && leds == 0);
    CHECK(4, counters[1] == 2 && counters[2] == 3 && counters[0] == 0);
    CHECK(5, log_count == LOGLEN && log_head == 3);

    log_get(0, &r);
    CHECK(6, r.when == 4 && r.who == 3 && r.what == 2);
    log_get(1, &r);
    CHECK(7, r.when == 2 && r.who == 1 && r.what == 1);
    log_get(3, &r);
    CHECK(8, r.when == 0xFFFF && r.who == 2 && r.what == 0);
    log_get(4, &r);
    CHECK(9, r.when == 0xFFFE && r.who == 0);

    /* the one-shot is gone, the cancelled timer too */
    CHECK(10, pool[1].due == 7 && pool[3].due == 8 && pool[0].due == 1);
    CHECK(11, chain_len(0) == 1 && chain_len(1) == 0 && chain_len(2) == 0 && chain_len(3) == 1);
    CHECK(12, !timer_cancel(&pool[0]) && timer_cancel(&pool[3]) && chain_len(0) == 0);
    e2e_finish();
    return 0;
}
