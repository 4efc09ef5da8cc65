/* e2e: runs=always families=qel14,qel14e static locals with initial
   values, a const table of records with string members searched with
   strcmp, a const table of string pointers, structures returned and used in
   place, an enumeration in a switch, the comma operator, goto out of nested
   loops, a const automatic array, conversions of -1, sizeof of records and
   tables (strcmp reading the table from a function needs three return-stack
   levels, more than Qel12 has) */
#include <string.h>
#include "e2e.h"

typedef enum { IDLE, RUN, STOP = 7 } mode_t2;
struct rec { char name[6]; unsigned char id; int val; };
static const struct rec table[] = { { "alpha", 1, -5 }, { "be", 2, 300 }, { "", 3, 0 } };
static const char *const names[] = { "zero", "one", "two" };
struct pair { int a, b; };

static struct pair mk(int a, int b) { struct pair p; p.a = a; p.b = b; return p; }

static unsigned char counter(void)
{
    static unsigned char n = 10;
    return n++;
}

static int lookup(const char *s)
{
    unsigned char i;
    for (i = 0; i < sizeof table / sizeof table[0]; i++)
        if (strcmp(table[i].name, s) == 0)
            return table[i].val;
    return -1;
}

static int modeval(mode_t2 m)
{
    switch (m) {
    case IDLE: return 1;
    case RUN: return 2;
    case STOP: return 3;
    }
    return 0;
}

int main(void)
{
    const unsigned char local[4] = { 9, 8, 7, 6 };
    unsigned char a, b, i, j;
    int x;
    unsigned int u;
    unsigned long big;
    char *p;

    a = counter(); b = counter();
    CHECK(1, a == 10 && b == 11 && counter() == 12);
    CHECK(2, lookup("be") == 300 && lookup("alpha") == -5 && lookup("") == 0 && lookup("x") == -1);
    CHECK(3, strlen(names[2]) == 3 && names[1][1] == 'n' && sizeof names / sizeof names[0] == 3);
    CHECK(4, mk(3, 4).b == 4 && mk(5, 6).a + mk(7, 8).b == 13);
    CHECK(5, modeval(IDLE) == 1 && modeval(STOP) == 3 && modeval((mode_t2)4) == 0);
    x = (a++, b += 2, a + b);
    CHECK(6, x == 24 && a == 11 && b == 13);
    u = 0;
    for (i = 0; i < 4; i++)
        for (j = 0; j < 4; j++) {
            if (j == i) continue;
            if (i == 3) goto out;
            u += local[i] * local[j];
        }
out:
    CHECK(7, u == 9u*(8+7+6) + 8u*(9+7+6) + 7u*(9+8+6));
    big = 65535UL * 65537UL;
    CHECK(8, big == 0xFFFFFFFFUL && (unsigned int)(big >> 16) == 0xFFFF);
    p = (char *)&x;
    CHECK(9, p[0] == 24 && p[1] == 0);
    u = (unsigned int)(unsigned char)-1 + (unsigned int)(signed char)-1;
    CHECK(10, u == 254);
    CHECK(11, sizeof(struct rec) == 9 && sizeof table == 27 && sizeof(mode_t2) == 1);
    e2e_finish();
    return 0;
}
