/* e2e: runs=always families=qel14,qel14e
   Records in program memory copied and compared through void pointer
   parameters of the C library, found by name through a pointer returned
   into the table, a copy started one record past a result. (On Qel12 the
   string routines under memcpy need a third return-stack level: 1393.) */
#include <string.h>
#include "e2e.h"

struct preset { char name[6]; unsigned char vol; int freq; };
static const struct preset presets[] = {{"low", 3, 440}, {"mid", 5, 880}, {"high", 9, -1}};
static struct preset cur;

static void load(const void *src, unsigned char n)
{
    memcpy(&cur, src, n);
}

static const struct preset *find(const char *name)
{
    const struct preset *p;
    for (p = presets; p != presets + 3; ++p)
        if (strcmp(p->name, name) == 0)
            return p;
    return 0;
}

static unsigned char same(const void *a, const void *b)
{
    return memcmp(a, b, sizeof(struct preset)) == 0;
}

int main(void)
{
    const struct preset *p;
    char want[6];

    load(&presets[1], sizeof cur);
    CHECK(1, cur.vol == 5 && cur.freq == 880 && strcmp(cur.name, "mid") == 0);
    p = find("high");
    CHECK(2, p == &presets[2] && p->freq == -1);
    load(p, sizeof *p);
    CHECK(3, cur.vol == 9 && same(&cur, p) && !same(&cur, presets));
    strcpy(want, presets[0].name);
    CHECK(4, find(want) == presets && find("none") == 0);
    want[0] = 'm';
    want[1] = 'i';
    want[2] = 'd';
    CHECK(5, find(want) == &presets[1]);
    load(find(want) + 1, 6);
    CHECK(6, strcmp(cur.name, "high") == 0 && cur.vol == 9);
    e2e_finish();
    return 0;
}
