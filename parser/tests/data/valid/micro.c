/* The kind of code a microcontroller project holds. */
#define F_OSC 4000000UL
#define BIT(n) (1u << (n))

typedef unsigned char u8;
typedef unsigned int u16;
typedef unsigned long u32;

volatile u8 PORTA @ 0x05;
volatile u8 PORTB @ 0x06;
volatile u8 TRISB @ 0x86;
volatile u8 INTCON @ 0x0B;

struct timer {
    u16 reload;
    u16 count;
    u8 flags;
};

enum state { IDLE, RUNNING, STOPPED, FAULT = 9 };

static struct timer timers[4];
static enum state current = IDLE;
static u8 ring[16];
static u8 head, tail;
const u8 segments[10] = { 0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F };
static const char banner[] = "QEL";

static void delay(u16 n)
{
    while (n--)
        ;
}

static u8 ring_put(u8 b)
{
    u8 next = (head + 1) & 15;
    if (next == tail)
        return 0;
    ring[head] = b;
    head = next;
    return 1;
}

static int ring_get(void)
{
    u8 b;
    if (head == tail)
        return -1;
    b = ring[tail];
    tail = (tail + 1) & 15;
    return b;
}

static void tick(void)
{
    u8 i;
    struct timer *t;
    for (i = 0, t = timers; i < 4; i++, t++) {
        if (t->count && --t->count == 0) {
            t->flags |= BIT(0);
            t->count = t->reload;
        }
    }
}

static u16 crc16(const u8 *p, u8 n)
{
    u16 crc = 0xFFFF;
    u8 b;
    while (n--) {
        crc ^= *p++;
        for (b = 0; b < 8; b++) {
            if (crc & 1)
                crc = (crc >> 1) ^ 0xA001;
            else
                crc >>= 1;
        }
    }
    return crc;
}

static void show(u8 digit)
{
    PORTB = segments[digit % 10];
}

static enum state step(enum state s, int event)
{
    switch (s) {
    case IDLE:
        return event ? RUNNING : IDLE;
    case RUNNING:
        if (event < 0)
            return FAULT;
        return event == 2 ? STOPPED : RUNNING;
    case STOPPED:
        return IDLE;
    default:
        break;
    }
    return FAULT;
}

void main(void)
{
    u32 ticks = 0;
    int c;
    TRISB = 0;
    timers[0].reload = timers[0].count = 100;
    INTCON |= BIT(7) | BIT(5);
    ring_put(banner[0]);
    for (;;) {
        tick();
        ticks++;
        if ((c = ring_get()) >= 0)
            show((u8)c);
        current = step(current, (int)(ticks & 3));
        if (timers[0].flags & BIT(0)) {
            timers[0].flags &= ~BIT(0);
            PORTA ^= 1;
        }
        if (crc16(ring, sizeof ring) == 0x1234)
            PORTA = 0;
        delay(F_OSC / 4000);
    }
}
