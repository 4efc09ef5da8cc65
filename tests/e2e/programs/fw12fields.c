/* e2e: runs=always families=qel12
   Bit-fields of a structure array changed through a pointer, by a
   variable index and from bit variables and a port. */
#include <qel.h>
#include "e2e.h"

struct st { unsigned char mode : 2; unsigned char led : 1; unsigned char cnt : 5; };
struct st s0;
struct st sarr[4];
unsigned char filler[12];
bit b0, b1;
unsigned char k;

void step(struct st *p)
{
    p->cnt++;
    if (p->cnt == 0) p->mode++;
    p->led = !p->led;
}

int main(void)
{
    unsigned char i;
    struct st *p = &sarr[2];
    filler[0] = 1;
    for (i = 0; i < 40; i++) step(p);
    CHECK(1, p->cnt == 8 && p->mode == 1 && !p->led);
    k = 3;
    sarr[k].mode = k;
    sarr[k].led = b0;
    b1 = 1;
    sarr[k - 1].led = b1;
    CHECK(2, sarr[3].mode == 3 && !sarr[3].led && sarr[2].led && sarr[2].cnt == 8);
    s0.cnt = sarr[2].cnt + k;
    CHECK(3, s0.cnt == 11);
    sarr[k].cnt = s0.cnt;
    sarr[0].cnt = GPIO;
    CHECK(4, sarr[3].cnt == 11 && sarr[0].cnt == GPIO);
    for (i = 0; i < 4; i++) sarr[i].cnt = filler[0] + i;
    CHECK(5, sarr[0].cnt == 1 && sarr[3].cnt == 4 && sarr[3].mode == 3);
    e2e_finish();
    return 0;
}
