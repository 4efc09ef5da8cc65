/* e2e: runs=always families=qel14,qel14e a small controller: debounced
   buttons through a pointer to their state, a blink pattern table written
   to the chip's port, software timers whose 16-bit due times wrap around,
   and a running average of eight words (its 47 bytes of data are more than
   the Qel12 chip's banks hold in one piece) */
#include <qel.h>
#include "e2e.h"

#ifdef _QEL12
#define OUTPORT GPIO
#else
#define OUTPORT PORTB
#endif

typedef struct {
    unsigned char count;
    unsigned char state;
} Debounce;

typedef struct {
    unsigned int due;
    unsigned char id;
    unsigned char active;
} Timer;

static const unsigned char pattern[] = { 0x01, 0x03, 0x07, 0x0F, 0x0E, 0x0C, 0x08, 0x00 };
static Debounce keys[3];
static Timer timers[4];
static unsigned int now;
static unsigned char fired[4];
static unsigned int samples[8];
static unsigned char sidx;

static unsigned char debounce(Debounce *d, unsigned char raw)
{
    if (raw != d->state) {
        if (++d->count >= 4) {
            d->state = raw;
            d->count = 0;
            return 1;
        }
    } else {
        d->count = 0;
    }
    return 0;
}

static void start(unsigned char id, unsigned int after)
{
    unsigned char i;
    for (i = 0; i < 4; i++) {
        if (!timers[i].active) {
            timers[i].active = 1;
            timers[i].id = id;
            timers[i].due = now + after;
            return;
        }
    }
}

static void tick(void)
{
    unsigned char i;
    ++now;
    for (i = 0; i < 4; i++) {
        if (timers[i].active && (int)(now - timers[i].due) >= 0) {
            timers[i].active = 0;
            fired[timers[i].id & 3]++;
        }
    }
}

static unsigned int average(unsigned int v)
{
    unsigned long sum = 0;
    unsigned char i;
    samples[sidx++ & 7] = v;
    for (i = 0; i < 8; i++)
        sum += samples[i];
    return (unsigned int)(sum >> 3);
}

int main(void)
{
    unsigned char step, changes = 0, i;
    unsigned int avg = 0;

    for (step = 0; step < 20; step++) {
        OUTPORT = pattern[step & 7];
        for (i = 0; i < 3; i++)
            changes += debounce(&keys[i], (step >> (i + 1)) & 1);
    }
    CHECK(1, changes == 6);
    CHECK(2, keys[0].state == 0 && keys[1].state == 0 && keys[2].state == 0);
    now = 0xFFF0;
    start(1, 5);
    start(2, 20);
    start(3, 40);
    for (i = 0; i < 30; i++)
        tick();
    CHECK(3, fired[1] == 1 && fired[2] == 1 && fired[3] == 0 && timers[2].active);
    for (i = 0; i < 10; i++)
        avg = average(1000 + i * 100);
    CHECK(4, avg == (1200 + 1300 + 1400 + 1500 + 1600 + 1700 + 1800 + 1900) / 8);
    e2e_finish();
    return 0;
}
