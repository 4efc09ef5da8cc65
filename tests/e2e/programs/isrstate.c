/* e2e: runs=always families=qel14,qel14e interrupt=800/331/300 cycles=4000000
   state machines stepped by a timer interrupt: a serial transmitter that
   sends the bytes main queues one bit per tick (start bit, eight data bits
   from the low end, even parity, stop bit; a switch on an enum state,
   its bit count in a bit-field), and a debouncer whose states are
   functions called through a pointer the interrupt keeps; main queues
   with the interrupt off around the shared head and count, then rebuilds
   every byte from the bits the interrupt logged */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

enum txstate { TX_IDLE, TX_START, TX_DATA, TX_PARITY, TX_STOP };

struct tx {
    enum txstate state;
    unsigned char shift;
    unsigned nbit : 3;
    unsigned parity : 1;
    unsigned busy : 1;
};

#define QLEN 4
volatile struct tx tx;
volatile unsigned char queue[QLEN];
volatile unsigned char qhead, qcount;
#define WIRE 40
volatile unsigned char wire[WIRE];     /* 8 bits a byte, 320 bits logged */
volatile unsigned int wirelen;
volatile unsigned int ticks;

static void wire_put(unsigned char b)
{
    unsigned int n = wirelen;
    if (n < WIRE * 8) {
        if (b)
            wire[n >> 3] |= (unsigned char)(1 << (n & 7));
        wirelen = n + 1;
    }
}

/* the debouncer: a pin pattern read one sample a tick */
static const unsigned char pin_samples[] = {
    0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1
};
volatile unsigned char presses, releases;
static unsigned char sample_at, stable;

typedef void (*dbstate)(unsigned char pin);
static void db_up(unsigned char pin);
static void db_going_down(unsigned char pin);
static void db_down(unsigned char pin);
static void db_going_up(unsigned char pin);
static dbstate db = db_up;

static void db_up(unsigned char pin)
{
    if (pin) {
        stable = 0;
        db = db_going_down;
    }
}

static void db_going_down(unsigned char pin)
{
    if (!pin) {
        db = db_up;
    } else if (++stable == 3) {
        presses++;
        db = db_down;
    }
}

static void db_down(unsigned char pin)
{
    if (!pin) {
        stable = 0;
        db = db_going_up;
    }
}

static void db_going_up(unsigned char pin)
{
    if (pin) {
        db = db_down;
    } else if (++stable == 3) {
        releases++;
        db = db_up;
    }
}

void interrupt timer(void)
{
    ticks++;
    db(pin_samples[sample_at]);
    if (++sample_at == sizeof pin_samples)
        sample_at = 0;

    switch (tx.state) {
    case TX_IDLE:
        if (qcount == 0) {
            tx.busy = 0;
            break;
        }
        tx.shift = queue[(unsigned char)(qhead - qcount) & (QLEN - 1)];
        qcount--;
        tx.busy = 1;
        tx.state = TX_START;
        break;
    case TX_START:
        wire_put(0);
        tx.nbit = 0;
        tx.parity = 0;
        tx.state = TX_DATA;
        break;
    case TX_DATA:
        wire_put(tx.shift & 1);
        tx.parity ^= tx.shift & 1;
        tx.shift >>= 1;
        if (++tx.nbit == 0)
            tx.state = TX_PARITY;
        break;
    case TX_PARITY:
        wire_put(tx.parity);
        tx.state = TX_STOP;
        break;
    default:
        wire_put(1);
        tx.state = TX_IDLE;
        break;
    }
}

static const unsigned char message[] = {0x55, 0xA3, 0x00, 0xFF, 0x81, 0x3C, 0x7E, 0x01, 0xC8, 0x96};

int main(void)
{
    unsigned char sent = 0, i, k, v, p, b;
    unsigned int n, spins = 0;

    INTCON |= 0x80;
    while (sent < sizeof message && spins != 60000u) {
        spins++;
        INTCON &= 0x7F;
        if (qcount < QLEN) {
            queue[qhead++ & (QLEN - 1)] = message[sent++];
            qcount++;
        }
        INTCON |= 0x80;
    }
    while ((qcount != 0 || tx.busy || tx.state != TX_IDLE) && spins != 60000u)
        spins++;
    INTCON &= 0x7F;
    CHECK(1, spins != 60000u);
    CHECK(2, wirelen == 11u * sizeof message);
    /* each frame rebuilt from the wire */
    n = 0;
    for (i = 0; i < sizeof message; i++) {
        b = (wire[n >> 3] >> (n & 7)) & 1;
        n++;
        CHECK(3, b == 0);
        v = 0;
        p = 0;
        for (k = 0; k < 8; k++) {
            b = (wire[n >> 3] >> (n & 7)) & 1;
            n++;
            v |= b << k;
            p ^= b;
        }
        CHECK(4, v == message[i]);
        b = (wire[n >> 3] >> (n & 7)) & 1;
        n++;
        CHECK(5, b == p);
        b = (wire[n >> 3] >> (n & 7)) & 1;
        n++;
        CHECK(6, b == 1);
    }
    /* the debouncer worked out again over the samples the interrupt took */
    {
        unsigned char st = 0, cnt = 0, at = 0, pr = 0, rl = 0, pin;
        for (n = 0; n != ticks; n++) {
            pin = pin_samples[at];
            if (++at == sizeof pin_samples)
                at = 0;
            if (st == 0 || st == 2) {
                if (!pin == (st == 2)) {
                    cnt = 0;
                    st++;
                }
            } else if (!pin == (st == 1)) {
                st--;
            } else if (++cnt == 3) {
                if (st == 1)
                    pr++;
                else
                    rl++;
                st = (st + 1) & 3;
            }
        }
        CHECK(7, presses == pr && releases == rl && pr >= 2);
    }
    /* the interrupts still to come are taken in the idle loop */
    INTCON |= 0x80;
    e2e_finish();
    return 0;
}
