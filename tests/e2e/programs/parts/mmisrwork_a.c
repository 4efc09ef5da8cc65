/* The interrupt side of mmisrwork.c: a state machine over an array of
   structures, long and float arithmetic through functions with
   parameters, and a ring buffer that main empties. */
struct chan {
    unsigned char id;
    int gain;
    long acc;
};

extern struct chan chans[3];
extern volatile unsigned char ring[32];
extern volatile unsigned char ring_head;
extern volatile unsigned int isr_count;
extern volatile long isr_sum;
extern volatile float isr_f;
unsigned int blend(unsigned int a, unsigned char b);

static unsigned char state;

static long step(long v, int g, unsigned char sh)
{
    return (v * g) / 7 + ((long)g << sh);
}

static float halve(float x, unsigned char n)
{
    while (n--)
        x = x * 0.5f;
    return x;
}

void interrupt tick(void)
{
    struct chan *c;
    unsigned char k;

    k = (unsigned char)(isr_count % 3);
    c = &chans[k];
    switch (state) {
    case 0:
        c->acc = step(c->acc + 1, c->gain, 2);
        state = 1;
        break;
    case 1:
        c->acc -= 3;
        state = 2;
        break;
    case 2:
        isr_f = halve(isr_f + (float)c->id, 1);
        state = 0;
        break;
    default:
        state = 0;
        break;
    }
    isr_sum += (long)blend(isr_count, chans[k].id) * 1000L;
    ring[ring_head & 31] = (unsigned char)(isr_count * 5);
    ring_head++;
    isr_count++;
}
