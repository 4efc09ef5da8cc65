/* e2e: runs=always with=parts/mmtables_a.c tables in program memory
   defined in another module and declared here first, without their size:
   bytes, structures, structures with pointer members (their sizes known
   only from the other module's values), a string, a const pointer into a
   table; read by index, through pointers of both modules, copied whole */
#include "e2e.h"

struct step { unsigned char len; unsigned int val; };
struct ent { const char *name; unsigned char v; unsigned char *slot; };

extern const unsigned char gamma[];
extern const struct step steps[];
extern const char hello[];
extern const unsigned char *const gp;
extern unsigned char counts[3];
extern unsigned char slots[];
extern const struct ent ents[];
extern struct ent cur;
const struct ent *pick(unsigned char i);

int main(void)
{
    unsigned char i, s = 0;
    unsigned int w = 0;
    const char *p;

    for (i = 0; i < 8; i++)
        s += gamma[i];
    CHECK(1, s == 140);
    for (i = 0; i < 3; i++) {
        w += steps[i].val;
        counts[i] = steps[i].len;
    }
    CHECK(2, w == 32100 && counts[2] == 3);
    CHECK(3, *gp == 16 && gp[3] == 49);
    for (p = hello, i = 0; *p; p++)
        i++;
    CHECK(4, i == 8 && hello[3] == 't');
    for (i = 0; i < 3; i++)
        *ents[i].slot = ents[i].v * 10;
    CHECK(5, slots[0] == 10 && slots[2] == 30);
    CHECK(6, ents[1].name[2] == 'e' && ents[2].name[0] == 'f');
    CHECK(7, pick(1)->v == 2 && pick(2)->name[0] == 'f');
    CHECK(8, cur.name[1] == 'y' && *cur.slot == 20);
    cur = ents[0];
    CHECK(9, cur.v == 1 && cur.name[1] == 'b' && cur.slot == slots);
    e2e_finish();
    return 0;
}
