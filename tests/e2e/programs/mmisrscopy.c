/* e2e: runs=always families=qel14,qel14e interrupt=900/7001/40 cycles=8000000
   with=parts/mmisrcopy2_a.c an interrupt function in another module that
   copies structures from program memory into a local array of structures
   and from there into an array of this module, with float compares and
   conversions, while main copies structures and converts floats of its
   own; a static of the same name in both modules */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

struct rec {
    unsigned char a;
    int b;
    long c;
    unsigned char d[3];
};

struct rec isr_out[2];
volatile unsigned char isr_n;
volatile float isr_temp = 18.0f;

static unsigned char phase = 9;
static const struct rec table[2] = {{21, 22, 23L, {24, 25, 26}}, {31, -32, -33L, {34, 35, 36}}};
struct rec mine[2];
volatile float vf = 2.5f;

int main(void)
{
    unsigned int round;
    unsigned char k, i;
    struct rec r;
    float t;
    long c;

    INTCON |= 0x80;
    for (round = 0; round < 20000u; round++) {
        k = round & 1;
        mine[k] = table[k];
        r = mine[k];
        CHECK(1, r.a == table[k].a && r.b == table[k].b && r.c == table[k].c && r.d[2] == table[k].d[2]);
        mine[k ^ 1] = r;
        CHECK(2, mine[k ^ 1].d[0] == (k ? 34 : 24) && mine[k ^ 1].c == (k ? -33L : 23L));
        t = vf * (float)(int)r.b;
        CHECK(3, (int)t == (k ? -80 : 55) && (t > 0.0f) == !k);
        if (isr_n >= 40)
            break;
    }
    INTCON &= 0x7F;
    CHECK(4, isr_n == 40 && phase == 9);
    /* replay the interrupts to know the last two records */
    t = 18.0f;
    for (i = 0; i < 40; i++) {
        c = (long)(t * 10.0f);
        if (i >= 38) {
            r = isr_out[i & 1];
            CHECK(5, r.c == c && r.a == ((i & 1) ? 7 : 1) && r.b == ((i & 1) ? 8 : -2) + i);
            CHECK(6, r.d[1] == ((i & 1) ? 11 : 5));
        }
        if (t > 20.5f)
            t -= 3.25f;
        else
            t += 1.5f;
    }
    CHECK(7, t == isr_temp);
    INTCON |= 0x80;
    e2e_finish();
    return 0;
}
