/* e2e: runs=always families=qel14,qel14e
   A volatile register block as a structure at a fixed address, changed
   through a pointer parameter and read back through a byte pointer made
   from the address; a union at a fixed address copied from it whole.
   (The addresses are Qel14 data memory.) */
#include "e2e.h"

struct regs {
    unsigned char ctl;
    unsigned char stat;
    unsigned int count;
    unsigned char data[4];
};

union overlay {
    struct regs r;
    unsigned char raw[8];
};

volatile struct regs dev @ 0x40;
union overlay shadow @ 0x48;
volatile unsigned char *const rawp = (volatile unsigned char *)0x40;

static void kick(volatile struct regs *d, unsigned char v)
{
    d->ctl |= 0x80;
    d->data[d->stat & 3] = v;
    d->count += v;
    d->stat++;
}

int main(void)
{
    unsigned char i;

    dev.ctl = 1;
    dev.stat = 0;
    dev.count = 0x1FF;
    for (i = 0; i < 6; i++)
        kick(&dev, i + 10);
    CHECK(1, dev.ctl == 0x81 && dev.stat == 6 && dev.count == 0x1FF + 10 + 11 + 12 + 13 + 14 + 15);
    CHECK(2, dev.data[0] == 14 && dev.data[1] == 15 && dev.data[3] == 13);
    CHECK(3, rawp[0] == 0x81 && rawp[2] == (unsigned char)dev.count && rawp[4 + 2] == 12);
    shadow.r = *(struct regs *)&dev;
    CHECK(4, shadow.raw[1] == 6 && shadow.raw[7] == 13 && shadow.r.count == dev.count);
    shadow.raw[3] = 0;
    CHECK(5, shadow.r.count == (dev.count & 0xFF));
    rawp[1] = 0x33;
    CHECK(6, dev.stat == 0x33);
    e2e_finish();
    return 0;
}
