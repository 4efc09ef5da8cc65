/* e2e: runs=always with=parts/mmstatic_a.c static objects and functions of
   the same name in two modules, a static named like a global of a later
   module, and an extern table of string pointers used before the module
   that defines it (its element size is only known after that) */
#include "e2e.h"

extern const char *const words[];
unsigned char a_bump(unsigned char by);
unsigned char a_level(void);

static unsigned char level = 7;
static unsigned char total = 100;       /* a global of parts/mmstatic_a.c */

static unsigned char bump(unsigned char by)
{
    level -= by;
    return level;
}

static unsigned char len(const char *s)
{
    unsigned char n = 0;
    while (*s++)
        n++;
    return n;
}

int main(void)
{
    CHECK(1, bump(2) == 5 && a_bump(2) == 42);
    CHECK(2, bump(1) == 4 && a_bump(8) == 50);
    CHECK(3, level == 4 && a_level() == 50 && total == 100);
    CHECK(4, words[1][2] == 'e' && words[2][0] == 'f');
    CHECK(5, len(words[0]) + len(words[1]) + len(words[2]) == 6);
    e2e_finish();
    return 0;
}
