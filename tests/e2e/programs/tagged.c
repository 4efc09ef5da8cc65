/* e2e: runs=always
   Tagged values: a structure holding a union whose members are a number,
   a string pointer (to a literal or a RAM buffer) and a pointer to the
   structure itself (the union's record comes before the structure's),
   followed through chains of references. */
#include "e2e.h"

enum tag { T_INT, T_STR, T_REF };
struct val {
    unsigned char tag;
    union {
        int i;
        const char *s;
        struct val *ref;
    } u;
};

static char word[4] = "ram";
static struct val vals[4];

static int weight(const struct val *v)
{
    int extra = 0;
    while (v->tag == T_REF) {
        extra += 1000;
        v = v->u.ref;
    }
    if (v->tag == T_INT)
        return extra + v->u.i;
    {
        int n = 0;
        const char *p = v->u.s;
        while (*p)
            n += *p++ & 0x0F;
        return extra + n;
    }
}

int main(void)
{
    vals[0].tag = T_INT; vals[0].u.i = -7;
    vals[1].tag = T_STR; vals[1].u.s = "abc";
    vals[2].tag = T_STR; vals[2].u.s = word;
    vals[3].tag = T_REF; vals[3].u.ref = &vals[1];
    CHECK(1, weight(&vals[0]) == -7 && weight(&vals[1]) == 1 + 2 + 3);
    CHECK(2, weight(&vals[2]) == 2 + 1 + 13 && weight(&vals[3]) == 1006);
    word[0] = 'z';
    vals[3].u.ref = &vals[2];
    vals[0].tag = T_REF;
    vals[0].u.ref = &vals[3];
    CHECK(3, weight(&vals[3]) == 1000 + 10 + 1 + 13 && weight(&vals[0]) == 2024);
    vals[1].u.s = vals[2].u.s + 1;
    CHECK(4, weight(&vals[1]) == 14);
    e2e_finish();
    return 0;
}
