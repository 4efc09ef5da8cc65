/* e2e: runs=always bit variables and the port's pin bits toggled with
   ^= 1 (straight, in a loop, through a macro), left alone by ^= 0, set and
   cleared with |= 1 and &= 0; bit variables changed by |=, &= and ^= of a
   byte, a volatile byte, a word and another bit; pins changed so too */
#include <qel.h>
#include "e2e.h"

#if defined(_QEL12)
#define PIN0 GP0
#define PIN2 GP2
#define PORT GPIO
#else
#define PIN0 RB0
#define PIN2 RB2
#define PORT PORTB
#endif

#define TOGGLE(b) ((b) ^= 1)

static bit ready, busy, led;
static unsigned char hist, zero, one = 1, two = 2;
static volatile unsigned char vone = 1;
static unsigned int w100 = 0x100;

int main(void)
{
    unsigned char i;

    ready = 0;
    busy = 1;
    ready ^= 1;
    busy ^= 1;
    CHECK(1, ready && !busy);
    ready ^= 0;
    busy ^= 0;
    CHECK(2, ready && !busy);
    busy |= 1;
    ready &= 0;
    busy ^= 1;
    CHECK(3, !busy && !ready);
    busy |= two;
    ready &= one;
    CHECK(4, busy && !ready);
    ready |= busy;
    busy ^= vone;
    CHECK(5, ready && !busy);
    busy ^= ready;
    ready &= zero;
    CHECK(6, busy && !ready);
    ready |= w100;
    busy &= vone;
    ready ^= one;
    CHECK(7, busy && !ready);

    led = 0;
    hist = 0;
    for (i = 0; i < 5; i++) {
        TOGGLE(led);
        hist = (unsigned char)(hist << 1 | led);
    }
    CHECK(8, hist == 0x15 && led);

    PORT = 0x80;
    PIN0 ^= 1;
    PIN2 |= 1;
    CHECK(9, PORT == 0x85);
    PIN2 ^= 1;
    CHECK(10, PORT == 0x81 && PIN0 && !PIN2);
    PIN0 ^= 1;
    TOGGLE(PIN2);
    CHECK(11, PORT == 0x84);

    /* pins changed by a bit, a byte and a volatile byte */
    PORT = 0;
    led = vone == 1;
    PIN2 |= led;
    PIN0 |= zero;
    CHECK(12, PORT == 0x04);
    PIN2 ^= one;
    PIN0 ^= led;
    CHECK(13, PORT == 0x01);
    PIN0 &= two;
    PIN2 |= vone;
    CHECK(14, PORT == 0x05);
    led = vone == 0;
    PIN0 &= led;
    PIN2 ^= vone;
    CHECK(15, PORT == 0x00);
    PIN0 ^= two;
    PIN2 &= one;
    CHECK(16, PORT == 0x01);

    /* pins changed by a bit whose value is known there: what is left is
       the pin read for nothing (712) */
    led = 1;
    PIN2 |= led;
    CHECK(17, PORT == 0x05);
    led = 0;
    PIN0 &= led;
    PIN2 = PIN2 | led;
    CHECK(18, PORT == 0x04);
    led = 1;
    PIN2 ^= led;
    CHECK(19, PORT == 0x00);
    e2e_finish();
    return 0;
}
