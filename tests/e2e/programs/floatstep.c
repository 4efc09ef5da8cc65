/* e2e: runs=always families=qel14,qel14e a float changed or stored through
   an address that steps or reads a volatile index, whose value is then
   converted to an integer or worked on, and a long so changed whose value
   becomes a float: the change is made once, through the right element, and
   the value read is the one stored (the float routines outgrow a Qel12
   chip) */
#include "e2e.h"

float fb[3], y;
volatile float vfl[2];
volatile long vla[2];
volatile unsigned char vi;
long la[2];
unsigned char x, i;
long lx;
int ix;
float fx;
float *p;

static float twice(float a) { return a * 2; }

int main(void)
{
    fb[0] = 10.5f;
    fb[1] = 20.5f;
    fb[2] = 30.5f;
    i = 3;
    x = fb[--i] -= 1;               CHECK(1, x == 29 && fb[2] == 29.5f && i == 2);
    lx = fb[i--] *= -2;             CHECK(2, lx == -59 && fb[2] == -59.0f && i == 1);
    x = (fb[i++] += 1) * 2;         CHECK(3, x == 43 && fb[1] == 21.5f && i == 2);
    p = fb;
    ix = *p++ -= 0.75f;             CHECK(4, ix == 9 && fb[0] == 9.75f && p == &fb[1]);
    x = 3 + (fb[i++] = 2.5f);       CHECK(5, x == 5 && fb[2] == 2.5f && i == 3);
    i = 0;
    if (fb[i++] -= 9.75f)
        CHECK(6, 0);
    CHECK(7, i == 1 && fb[0] == 0.0f);
    x = twice(fb[i++] -= 1.5f);     CHECK(8, x == 40 && fb[1] == 20.0f && i == 2);
    x = y = fb[--i];                CHECK(9, x == 20 && y == 20.0f && i == 1);

    vfl[1] = 4.5f;
    vi = 1;
    ix = vfl[vi & 1] -= 6;          CHECK(10, ix == -1 && vfl[1] == -1.5f);
    fx = vfl[vi & 1] -= 6;          CHECK(11, fx == -7.5f && vfl[1] == -7.5f);
    ix = (vfl[vi & 1] += 0.5f) * 4; CHECK(12, ix == -28 && vfl[1] == -7.0f);
    ix = vfl[vi++ & 1] -= 6;        CHECK(13, ix == -13 && vfl[1] == -13.0f && vi == 2);

    vla[1] = 5;
    vi = 1;
    fx = vla[vi & 1] *= 3;          CHECK(14, fx == 15.0f && vla[1] == 15);
    fx = vla[vi & 1] /= 2;          CHECK(15, fx == 7.0f && vla[1] == 7);
    la[0] = -4;
    i = 0;
    fx = la[i++] *= 3;              CHECK(16, fx == -12.0f && la[0] == -12 && i == 1);
    e2e_finish();
    return 0;
}
