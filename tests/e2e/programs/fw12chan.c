/* e2e: runs=always families=qel12
   Channel records with bit-fields reached through a pointer and by index. */
#include <qel.h>
#include "e2e.h"

struct chan {
    unsigned char id;
    unsigned int level;
    signed char trim;
    struct { unsigned on : 1; unsigned fault : 1; unsigned gain : 2; } f;
};

struct chan ch[3];
bit any_fault;

unsigned int apply(struct chan *c, unsigned char raw)
{
    unsigned int v = raw;
    v <<= c->f.gain;
    if (c->trim < 0 && v < (unsigned char)-c->trim) v = 0;
    else v += c->trim;
    c->level = v;
    if (v > 600) { c->f.fault = 1; any_fault = 1; }
    return v;
}

unsigned char count_on(const struct chan *c, unsigned char n)
{
    unsigned char k = 0;
    while (n--) {
        if (c->f.on && !c->f.fault) k++;
        c++;
    }
    return k;
}

unsigned char maxid(void)
{
    unsigned char i, best = 0;
    for (i = 1; i < 3; i++)
        if (ch[i].level > ch[best].level) best = i;
    return ch[best].id;
}

int main(void)
{
    unsigned char i;
    for (i = 0; i < 3; i++) {
        ch[i].id = 'A' + i;
        ch[i].f.on = 1;
        ch[i].f.gain = i;
        ch[i].trim = (signed char)(i * 5 - 6);
    }
    CHECK(1, apply(&ch[0], 3) == 0 && ch[0].level == 0);
    CHECK(2, apply(&ch[1], 100) == 199);
    CHECK(3, apply(&ch[2], 200) == 804 && ch[2].f.fault && any_fault);
    CHECK(4, count_on(ch, 3) == 2);
    CHECK(5, maxid() == 'C');
    ch[2].f.gain++;
    CHECK(6, ch[2].f.gain == 3 && ch[2].f.on && ch[2].f.fault);
    ch[1].f.on = 0;
    CHECK(7, count_on(ch, 3) == 1 && count_on(&ch[1], 2) == 0);
    e2e_finish();
    return 0;
}
