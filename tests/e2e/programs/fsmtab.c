/* e2e: runs=always a table-driven state machine: const rows of guard and
   action callbacks that take a pointer to the machine's context, the next
   state picked by the first row whose guard passes, entry hooks in a second
   table (some null), a structure chosen by a conditional expression, and
   structure-valued calls, by name and through a const table of pointers,
   whose member is read directly (two such members multiplied) */
#include "e2e.h"

enum st { IDLE, ARMED, RUN, FAULT, NST };
enum ev { EV_NONE, EV_ARM, EV_GO, EV_TICK, EV_ERR, EV_RESET };

struct ctx {
    unsigned char state;
    unsigned char ticks;
    int level;
    unsigned long log;          /* last eight states, a nibble each */
    unsigned char entries[NST];
};

typedef unsigned char (*guard_t)(const struct ctx *, unsigned char);
typedef void (*action_t)(struct ctx *);

struct row {
    unsigned char from;
    unsigned char ev;
    guard_t guard;
    action_t act;
    unsigned char to;
};

static unsigned char g_always(const struct ctx *c, unsigned char e) { return c != 0 && e != EV_NONE; }
static unsigned char g_level(const struct ctx *c, unsigned char e) { return e == EV_GO && c->level > 10; }
static unsigned char g_done(const struct ctx *c, unsigned char e) { return c->ticks >= 3 && e == EV_TICK; }

static void a_arm(struct ctx *c) { c->level += 8; }
static void a_tick(struct ctx *c) { c->ticks++; c->level -= 2; }
static void a_clear(struct ctx *c) { c->ticks = 0; c->level = c->level < 0 ? 0 : c->level; }

static const struct row rows[] = {
    {IDLE,  EV_ARM,   g_always, a_arm,   ARMED},
    {ARMED, EV_ARM,   g_always, a_arm,   ARMED},
    {ARMED, EV_GO,    g_level,  0,       RUN},
    {ARMED, EV_GO,    g_always, a_clear, IDLE},
    {RUN,   EV_TICK,  g_done,   a_clear, IDLE},
    {RUN,   EV_TICK,  g_always, a_tick,  RUN},
    {RUN,   EV_ERR,   0,        0,       FAULT},
    {FAULT, EV_RESET, g_always, a_clear, IDLE}
};

static void on_enter_run(struct ctx *c) { c->ticks = 0; }
static void on_enter_fault(struct ctx *c) { c->level = -1; }

static const action_t enter[NST] = {0, 0, on_enter_run, on_enter_fault};

static unsigned char step(struct ctx *c, unsigned char e)
{
    const struct row *r;
    for (r = rows; r < rows + sizeof rows / sizeof rows[0]; r++) {
        if (r->from != c->state || r->ev != e)
            continue;
        if (r->guard && !r->guard(c, e))
            continue;
        if (r->act)
            r->act(c);
        if (r->to != c->state) {
            c->state = r->to;
            c->entries[r->to]++;
            if (enter[c->state])
                (*enter[c->state])(c);
        }
        c->log = c->log << 4 | c->state;
        return 1;
    }
    return 0;
}

struct pt { int x, y; };

static struct pt mkpt(int x, int y)
{
    struct pt p;
    p.x = x;
    p.y = y;
    return p;
}

static struct pt flip(int x, int y)
{
    struct pt p;
    p.x = y;
    p.y = x;
    return p;
}

static struct pt (*const makers[2])(int, int) = {mkpt, flip};

static unsigned char products(void)
{
    return mkpt(3, 4).y * flip(5, 6).x == 24 && makers[1](7, 1).x * mkpt(8, 9).y == 9;
}

static struct pt ctx_pt(const struct ctx *c)
{
    return mkpt(c->state, c->level);
}

static struct ctx m;

void main(void)
{
    static const unsigned char evs[] = {
        EV_TICK, EV_ARM, EV_GO, EV_ARM, EV_ARM, EV_GO,
        EV_TICK, EV_TICK, EV_TICK, EV_TICK, EV_ARM, EV_GO, EV_ERR, EV_TICK, EV_RESET
    };
    unsigned char i, handled = 0;
    struct pt a, b, c;

    for (i = 0; i < sizeof evs; i++) {
        handled += step(&m, evs[i]);
        if (i == 2)
            CHECK(1, m.state == IDLE && m.level == 8);
        if (i == 5)
            CHECK(2, m.state == RUN && m.level == 24 && m.ticks == 0);
        if (i == 9)
            CHECK(3, m.state == IDLE && m.level == 18 && m.ticks == 0);
    }
    CHECK(4, handled == 13);
    CHECK(5, m.state == IDLE && m.level == 0);
    CHECK(6, m.entries[IDLE] == 3 && m.entries[ARMED] == 3 && m.entries[RUN] == 2 && m.entries[FAULT] == 1);
    CHECK(7, m.log == 0x22201230UL);

    a = mkpt(3, -4);
    b = ctx_pt(&m);
    c = a.y < b.y ? a : b;
    CHECK(10, c.x == 3 && c.y == -4);
    c = m.state == IDLE ? b : a;
    CHECK(11, c.x == 0 && c.y == 0);
    CHECK(12, mkpt(7, 9).y == 9 && ctx_pt(&m).x == IDLE);
    CHECK(14, makers[m.state + 1](2, 5).x == 5 && makers[m.state](2, 5).x == 2);
    CHECK(15, products());
    m.level = -300;
    CHECK(13, ctx_pt(&m).y + mkpt(1, 2).x == -299);
    e2e_finish();
}
