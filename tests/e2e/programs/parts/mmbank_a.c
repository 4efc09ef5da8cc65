/* Objects of mmbank.c: in the upper banks, at fixed addresses, and
   functions that work on them. */
#pragma addrqual require

bank1 unsigned char b1buf[8];
bank2 unsigned int b2word = 0x1234;
bank3 unsigned long b3long;
bank2 unsigned char b2flags;
volatile unsigned char regs[4] @ 0x68;
volatile unsigned int wreg @ 0x6C;

void fill_b1(unsigned char v)
{
    unsigned char i;
    for (i = 0; i < 8; i++)
        b1buf[i] = v + i;
}

unsigned int sum_b1(void)
{
    unsigned int s = 0;
    unsigned char i;
    for (i = 0; i < 8; i++)
        s += b1buf[i];
    return s;
}

void set_regs(void)
{
    regs[0] = 0x11;
    regs[3] = 0x44;
    wreg = 0xA55A;
}
