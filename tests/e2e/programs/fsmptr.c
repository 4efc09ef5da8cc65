/* e2e: fsmptr: a machine whose state is the handler itself: each handler
   returns the next one through a pointer kept in RAM, a table of pointers
   chosen by a switch, and pointers compared and called through a struct
   e2e: runs=always families=qel14,qel14e */
#include "e2e.h"

#define AGAIN 0xFF

struct machine;
typedef unsigned char (*step_fn)(struct machine *, unsigned char);

struct machine {
    step_fn cur;
    unsigned char value;
    unsigned char digits;
    unsigned char errors;
};

static unsigned char st_num(struct machine *m, unsigned char c);
static unsigned char st_skip(struct machine *m, unsigned char c);
static unsigned char st_start(struct machine *m, unsigned char c);

static unsigned char st_start(struct machine *m, unsigned char c)
{
    switch (c) {
    case ' ': return 0;
    case '#': m->cur = st_skip; return 1;
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
        m->cur = st_num;
        return st_num(m, c);
    default:
        m->errors++;
        return 2;
    }
}

static unsigned char st_num(struct machine *m, unsigned char c)
{
    if (c >= '0' && c <= '9') {
        m->value = (unsigned char)(m->value * 10 + (c - '0'));
        m->digits++;
        return 3;
    }
    m->cur = st_start;
    return c == ' ' ? 4 : AGAIN;
}

static unsigned char st_skip(struct machine *m, unsigned char c)
{
    if (c == '\n')
        m->cur = st_start;
    return 5;
}

static unsigned char feed(struct machine *m, const char *s)
{
    unsigned char codes = 0;
    unsigned char r;
    while (*s) {
        r = m->cur(m, (unsigned char)*s);
        if (r == AGAIN)
            continue;       /* the new state sees the same character */
        codes += r;
        s++;
    }
    return codes;
}

static unsigned char twice(unsigned char v) { return (unsigned char)(v * 2); }
static unsigned char negate(unsigned char v) { return (unsigned char)-v; }
static unsigned char keep(unsigned char v) { return v; }

static unsigned char (*pick(unsigned char op))(unsigned char)
{
    switch (op) {
    case 'd': return twice;
    case 'n': return negate;
    }
    return keep;
}

int main(void)
{
    struct machine m;
    unsigned char r, i;
    unsigned char (*ops[3])(unsigned char);

    m.cur = st_start; m.value = 0; m.digits = 0; m.errors = 0;
    r = feed(&m, "12 #x9\n3?");
    CHECK(1, m.value == 123 && m.digits == 3 && m.errors == 1);
    CHECK(2, r == 3 + 3 + 4 + 1 + 5 + 5 + 5 + 3 + 2);
    CHECK(3, m.cur == st_start);
    r = feed(&m, "4");
    CHECK(4, m.cur == st_num && m.value == (unsigned char)1234 && r == 3);

    ops[0] = pick('d'); ops[1] = pick('n'); ops[2] = pick('z');
    CHECK(5, ops[0] == twice && ops[1] == negate && ops[2] == keep);
    r = 3;
    for (i = 0; i < 3; i++)
        r = ops[i](r);
    CHECK(6, r == (unsigned char)-6);
    CHECK(7, pick('n')(pick('d')(100)) == (unsigned char)-200);

    e2e_finish();
    return 0;
}
