/* e2e: runs=always with=parts/mmcmd_a.c a const table of structures in
   another module, each with a name, a limit and a pointer to a static
   function of that module, searched by name and called by index from
   here; a const two-dimensional table of that module read at run-time
   indices; static counters of the same name in both modules */
#include "e2e.h"

struct cmd {
    char name[3];
    unsigned char limit;
    unsigned char (*run)(unsigned char);
};

extern const struct cmd cmds[3];
extern const unsigned char steps[2][3];
unsigned char hit_count(void);

static unsigned char hits = 40;

static unsigned char find(const char *n)
{
    unsigned char i;
    for (i = 0; i < 3; i++)
        if (cmds[i].name[0] == n[0] && cmds[i].name[1] == n[1])
            return i;
    return 255;
}

static unsigned char apply(unsigned char k, unsigned char x)
{
    hits++;
    if (x > cmds[k].limit)
        return 0;
    return cmds[k].run(x);
}

volatile unsigned char vrow = 1;

int main(void)
{
    unsigned char k, x, r, j;

    k = find("db");
    CHECK(1, k == 1 && cmds[k].limit == 100);
    CHECK(2, apply(k, 21) == 42 && apply(k, 101) == 0);
    k = find("nt");
    CHECK(3, k == 2 && apply(k, 0x0F) == 0xF0);
    CHECK(4, find("zz") == 255);
    CHECK(5, hits == 43 && hit_count() == 2);
    r = vrow;
    x = 10;
    for (j = 0; j < 3; j++)
        x = cmds[steps[r][j]].run(x);
    CHECK(6, x == (unsigned char)~(unsigned char)~10 + 1 && hit_count() == 5);
    x = 3;
    for (j = 0; j < 3; j++)
        x = apply(steps[r - 1][j], x);
    CHECK(7, x == (unsigned char)~8 && hits == 46 && hit_count() == 8);
    e2e_finish();
    return 0;
}
