/* The interrupt side of mmisrscopy.c: structure copies from data memory
   and from program memory, a local array of structures, float compares
   and conversions, and a static named like one of mmisrscopy.c. */
struct rec {
    unsigned char a;
    int b;
    long c;
    unsigned char d[3];
};

extern struct rec isr_out[2];
extern volatile unsigned char isr_n;
extern volatile float isr_temp;

static const struct rec proto[2] = {{1, -2, 300000L, {4, 5, 6}}, {7, 8, -9L, {10, 11, 12}}};
static unsigned char phase;

void interrupt isr(void)
{
    struct rec loc[2];
    unsigned char k = phase;

    loc[k] = proto[k];
    loc[k].b += isr_n;
    loc[k].c = (long)(isr_temp * 10.0f);
    isr_out[isr_n & 1] = loc[k];
    if (isr_temp > 20.5f)
        isr_temp -= 3.25f;
    else
        isr_temp += 1.5f;
    phase = k ^ 1;
    isr_n++;
}
