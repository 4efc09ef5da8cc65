/* e2e: runs=always families=qel14,qel14e everyday firmware forms: enums
   in switches and as array indexes, two-dimensional arrays of bytes, words
   and structures walked by variables, a const command table of names and
   handlers looked up in a loop, static locals keeping state, commas and
   side effects in loop headers, do/while with break and continue, goto out
   of nested loops (more data than Qel12 holds) */
#include "e2e.h"

enum state { ST_IDLE, ST_RUN, ST_STOP, ST_COUNT };
enum event { EV_GO, EV_HALT, EV_TICK };

static const enum state next_state[ST_COUNT][3] = {
    /* GO      HALT     TICK */
    {ST_RUN, ST_IDLE, ST_IDLE},
    {ST_RUN, ST_STOP, ST_RUN},
    {ST_RUN, ST_IDLE, ST_STOP},
};

static unsigned char visits[ST_COUNT];

static enum state step(enum state s, enum event e)
{
    switch (s) {
    case ST_IDLE:
        if (e == EV_GO) return ST_RUN;
        break;
    case ST_RUN:
        if (e == EV_HALT) return ST_STOP;
        break;
    default:
        return next_state[s][e];
    }
    return next_state[s][e];
}

typedef struct {
    unsigned char x, y;
    int w;
} cell;

static unsigned char grid[3][5];
static unsigned int wgrid[2][3];
static cell cells[2][2];

typedef unsigned char (*handler)(unsigned char);

static unsigned char h_double(unsigned char a) { return (unsigned char)(a * 2); }
static unsigned char h_neg(unsigned char a) { return (unsigned char)-a; }
static unsigned char h_count(unsigned char a)
{
    static unsigned char calls;
    calls += a;
    return calls;
}

typedef struct {
    const char *name;
    handler fn;
    unsigned char arg;
} command;

static const command commands[] = {
    {"dbl", h_double, 21},
    {"neg", h_neg, 1},
    {"cnt", h_count, 5},
};

static unsigned char same(const char *a, const char *b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

static int run_command(const char *name)
{
    unsigned char i;
    for (i = 0; i < sizeof commands / sizeof commands[0]; i++)
        if (same(commands[i].name, name))
            return commands[i].fn(commands[i].arg);
    return -1;
}

static unsigned char sequence(void)
{
    static unsigned char seed = 7;
    seed = (unsigned char)(seed * 5 + 3);
    return seed;
}

int main(void)
{
    enum state s = ST_IDLE;
    static const enum event script[] = {EV_TICK, EV_GO, EV_TICK, EV_HALT, EV_TICK, EV_GO, EV_GO};
    unsigned char i, j, n;
    unsigned int sum;
    volatile unsigned char row = 2;
    cell *c;

    for (i = 0; i < sizeof script / sizeof script[0]; i++) {
        s = step(s, script[i]);
        visits[s]++;
    }
    CHECK(1, s == ST_RUN && visits[ST_IDLE] == 1 && visits[ST_RUN] == 4 && visits[ST_STOP] == 2);

    for (i = 0; i < 3; i++)
        for (j = 0; j < 5; j++)
            grid[i][j] = (unsigned char)(i * 10 + j);
    for (i = 0; i < 2; i++)
        for (j = 0; j < 3; j++)
            wgrid[i][j] = (unsigned int)(i + 1) << (j * 4);
    CHECK(2, grid[row][4] == 24 && grid[row - 1][row] == 12);
    for (sum = 0, i = 0; i < 2; i++)
        sum += wgrid[i][row];
    CHECK(3, sum == 0x0300);
    CHECK(4, wgrid[row - 1][1] == 0x20 && wgrid[1][0] == 2);

    for (i = 0; i < 2; i++)
        for (j = 0; j < 2; j++) {
            cells[i][j].x = i;
            cells[i][j].y = j;
            cells[i][j].w = (int)(i * 100) - (int)j;
        }
    c = &cells[0][0];
    for (n = 0, sum = 0; n < 4; n++, c++)
        sum += (unsigned int)(c->w + c->x + c->y);
    CHECK(5, sum == 202);
    c = cells[1];
    c[row - 1].w += 1000;
    CHECK(6, cells[1][1].w == 1099 && cells[row - 1][row - 1].y == 1);

    CHECK(7, run_command("dbl") == 42 && run_command("neg") == 255);
    CHECK(8, run_command("cnt") == 5 && run_command("cnt") == 10 && run_command("xyz") == -1);
    CHECK(9, sequence() == 38 && sequence() == 193 && sequence() == 200);

    /* commas and side effects in a loop header */
    for (i = 0, j = 10, n = 0; i < j; i += 2, j--, n++)
        ;
    CHECK(10, i == 8 && j == 6 && n == 4);
    for (i = 0, sum = 1; (sum <<= 1, ++i) < 5 && sum < 100;)
        ;
    CHECK(11, i == 5 && sum == 32);
    n = (i = 3, j = i + 4, i * j);
    CHECK(12, n == 21);

    /* do/while with break and continue */
    i = 0;
    n = 0;
    do {
        i++;
        if (i & 1)
            continue;
        if (i > 9)
            break;
        n += i;
    } while (i < 20);
    CHECK(13, i == 10 && n == 20);

    /* goto out of nested loops */
    n = 0;
    for (i = 0; i < 3; i++)
        for (j = 0; j < 5; j++) {
            if (grid[i][j] == 13)
                goto found;
            n++;
        }
    n = 0xFF;
found:
    CHECK(14, n == 8 && i == 1 && j == 3);
    n = (unsigned char)(i ? j : i++);
    CHECK(15, n == 3 && i == 1);
    e2e_finish();
    return 0;
}
