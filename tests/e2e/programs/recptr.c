/* e2e: runs=always
   Records whose name pointer reaches RAM or program memory: one set to a
   RAM buffer, one copied from a const record initialised with a string
   (laid down in the two-byte form), swapped whole, stepped into. */
#include "e2e.h"

struct ent { const char *name; unsigned char n; };
static char scratch[5] = "tmp";
static struct ent ents[2];
static const struct ent fixed = {"const", 5};

static unsigned int sum(const struct ent *e)
{
    const char *p = e->name;
    unsigned int s = 0;
    unsigned char k;
    for (k = 0; k < e->n; k++)
        s += (unsigned char)p[k];
    return s;
}

int main(void)
{
    struct ent t;
    ents[0].name = scratch;
    ents[0].n = 3;
    ents[1] = fixed;
    CHECK(1, sum(&ents[0]) == 't' + 'm' + 'p');
    CHECK(2, sum(&ents[1]) == 'c' + 'o' + 'n' + 's' + 't');
    t = ents[0];
    ents[0] = ents[1];
    ents[1] = t;
    scratch[0] = 'T';
    CHECK(3, sum(&ents[1]) == 'T' + 'm' + 'p' && ents[0].name[4] == 't');
    CHECK(4, sum(&fixed) == sum(&ents[0]));
    t.name = ents[0].name + 2;
    t.n = 2;
    CHECK(5, sum(&t) == 'n' + 's');
    e2e_finish();
    return 0;
}
