/* e2e: runs=always calls through function pointers that are not named
   variables (an array element, a member of a structure in an array, a
   member reached through a pointer, a pointer read through a pointer, a
   two-level array, an array member of a structure) with an array of
   pointers as argument: each form calls functions of its own, which read
   the pointers in the array with the size the caller stored them in */
#include "e2e.h"

typedef unsigned char (*cmd_fn)(unsigned char argc, char *argv[]);

static char line[12] = "ab cd ef";
static char word[4] = "xyz";

/* the first letter of the last word plus the count, and the number of
   words whose second letter is b or y (times 16) plus the count */
#define PAIR(n)                                                         \
    static unsigned char last##n(unsigned char argc, char *argv[])      \
    {                                                                   \
        return (unsigned char)(argv[argc - 1][0] + argc);               \
    }                                                                   \
    static unsigned char count##n(unsigned char argc, char *argv[])     \
    {                                                                   \
        unsigned char k = 0, i;                                         \
        for (i = 0; i < argc; i++)                                      \
            k += argv[i][1] == 'b' || argv[i][1] == 'y';                \
        return (unsigned char)(k * 16 + argc);                          \
    }

PAIR(1)
PAIR(2)
PAIR(3)
PAIR(4)
PAIR(5)
PAIR(6)

struct command {
    const char *name;
    cmd_fn fn;
};

struct ops {
    unsigned char tag;
    cmd_fn f[2];
};

static const cmd_fn table[] = {last1, count1};
static const struct command commands[] = {{"last", last2}, {"count", count2}};
static const struct command more[] = {{"last", last3}, {"count", count3}};
static const cmd_fn table4[] = {last4, count4};
static const cmd_fn grid[2][2] = {{count5, last5}, {last5, count5}};
static struct ops ops = {7, {count6, last6}};

static unsigned char k0, k1 = 1;
static char *gargv[3];

int main(void)
{
    char *argv[3];
    const struct command *c;
    const cmd_fn *pp;

    argv[0] = line;
    argv[1] = line + 3;
    argv[2] = word;
    gargv[0] = word;
    gargv[1] = line + 6;

    CHECK(1, table[k0](2, argv) == 'c' + 2);
    CHECK(2, table[k1](3, argv) == 0x23);
    CHECK(3, commands[k0].fn(3, argv) == 'x' + 3);
    CHECK(4, commands[k1].fn(2, gargv) == 0x12);
    c = &more[k1];
    CHECK(5, c->fn(1, argv) == 0x11);
    c = &more[k0];
    CHECK(6, c->fn(2, gargv) == 'e' + 2);
    pp = &table4[k0];
    CHECK(7, (*pp)(2, gargv) == 'e' + 2);
    CHECK(8, pp[1](3, argv) == 0x23);
    CHECK(9, grid[k1][k0](3, argv) == 'x' + 3);
    CHECK(10, grid[k0][k0](2, gargv) == 0x12);
    CHECK(11, ops.f[k1](1, gargv) == 'x' + 1);
    CHECK(12, ops.f[k0](3, argv) == 0x23);
    e2e_finish();
    return 0;
}
