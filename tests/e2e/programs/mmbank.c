/* e2e: runs=always families=qel14,qel14e with=parts/mmbank_a.c objects in
   the upper banks and at fixed addresses (Qel14 data memory) defined in one
   module, used from another directly, through pointers and through the
   defining module's functions, declared here with and without their bank
   qualifiers and addresses; inline assembly that changes C variables of
   both modules */
#include "e2e.h"

#pragma addrqual require

extern unsigned char b1buf[8];
extern bank2 unsigned int b2word;
extern unsigned long b3long;
extern bank2 unsigned char b2flags;
extern volatile unsigned char regs[4] @ 0x68;
extern volatile unsigned int wreg;
void fill_b1(unsigned char v);
unsigned int sum_b1(void);
void set_regs(void);

unsigned char local0;
bank1 unsigned char local1;

int main(void)
{
    unsigned char *p;
    volatile unsigned char *r = (volatile unsigned char *)0x68;

    fill_b1(10);
    CHECK(1, b1buf[0] == 10 && b1buf[7] == 17 && sum_b1() == 108);
    p = &b1buf[2];
    *p += 100;
    CHECK(2, sum_b1() == 208 && b1buf[2] == 112);
    CHECK(3, b2word == 0x1234);
    b2word += 0x1111;
    b3long = (unsigned long)b2word << 12;
    CHECK(4, b3long == 0x2345000UL);
    set_regs();
    CHECK(5, regs[0] == 0x11 && r[3] == 0x44 && wreg == 0xA55A && r[4] == 0x5A && r[5] == 0xA5);
    regs[1] = 0x22;
    CHECK(6, *(r + 1) == 0x22);
    local0 = 5;
    b2flags = 0x0F;
#asm
    banksel _local0
    incf    _local0&7Fh,f
    banksel _b2flags
    swapf   _b2flags&7Fh,f
#endasm
    asm("banksel _local1");
    asm("movlw 0x3C");
    asm("movwf _local1&7Fh");
    CHECK(7, local0 == 6 && b2flags == 0xF0 && local1 == 0x3C);
    e2e_finish();
    return 0;
}
