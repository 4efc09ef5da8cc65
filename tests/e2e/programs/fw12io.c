/* e2e: runs=always families=qel12
   Port pins and bit variables toggled, a debounce state machine fed from a
   sample table, and a flags structure of bit-fields. */
#include <qel.h>
#include "e2e.h"

bit led, btn_prev, toggled;
static bit busy;

struct flags {
    unsigned ready : 1;
    unsigned mode : 3;
    unsigned err : 1;
    unsigned count : 3;
} fl;

enum { IDLE, BOUNCE, PRESSED, RELEASE } st;
unsigned char stable, presses;

void debounce(unsigned char raw)
{
    switch (st) {
    case IDLE:
        if (raw) { st = BOUNCE; stable = 0; }
        break;
    case BOUNCE:
        if (!raw) st = IDLE;
        else if (++stable >= 3) { st = PRESSED; presses++; }
        break;
    case PRESSED:
        if (!raw) st = RELEASE;
        break;
    case RELEASE:
        st = raw ? PRESSED : IDLE;
        break;
    }
}

void blink(unsigned char n)
{
    while (n--) {
        GP1 = !GP1;
        led = !led;
        if (GP1) toggled = 1;
    }
}

static const unsigned char pattern[] = {1,1,0,1,1,1,1,0,0,1,1,1,1,1,0,0};

int main(void)
{
    unsigned char i, r;
    GPIO = 0;
    blink(5);
    CHECK(1, GP1 && led && toggled);
    GPIO ^= 0x04;
    CHECK(2, GP2 && (GPIO & 0x06) == 0x06);
    GP2 = GP1 & !GP0;
    CHECK(3, GP2);
    GP2 = 0;
    r = GPIO;
    CHECK(4, r == 0x02);
    for (i = 0; i < sizeof pattern; i++)
        debounce(pattern[i]);
    CHECK(5, presses == 2 && st == IDLE);

    fl.ready = 1;
    fl.mode = 5;
    fl.count = 7;
    fl.count++;
    CHECK(6, fl.ready && fl.mode == 5 && fl.count == 0 && !fl.err);
    fl.mode += 3;
    CHECK(7, fl.mode == 0 && fl.ready);
    fl.err = fl.ready;
    fl.mode = fl.ready + 2;
    CHECK(8, fl.err && fl.mode == 3);
    busy = fl.mode > 2;
    btn_prev = busy ^ led;
    CHECK(9, busy && !btn_prev);
    if (busy && !btn_prev) fl.count = 6;
    CHECK(10, *(unsigned char *)&fl == (1 | 3 << 1 | 1 << 4 | 6 << 5));
    e2e_finish();
    return 0;
}
