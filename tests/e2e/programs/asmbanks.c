/* e2e: runs=always
   in-line assembly and the bank selections around it: a run that selects
   only its own frame's bank (the code generator makes that banksel its own
   selection, none where the frame lies in common memory, and knows the
   bank after the run), one that works on its frame without a selection,
   and runs the code generator must not take as keeping the bank (a
   selection of a global, a jump before the selection, a write of FSR, and
   a selection of a frame object in common memory whose other operands lie
   in a bank: the selection picks bank 0, which they rely on).
   Globals spread over the banks are written right before each run and
   read right after it, and the callers read others after each call. */
#include "e2e.h"

unsigned char g1[8], g2[8], g3[8];
volatile unsigned char seen;

/* x + 5: the run selects its frame and sets bit 2, then steps v */
unsigned char own(unsigned char x)
{
    volatile unsigned char v = 0;
    g1[1] = x;
#asm
	banksel	own@v
	bsf	(own@v)&__inbank,2
	incf	(own@v)&__inbank,f
#endasm
    g2[2] = g1[1] + v;
    return g2[2];
}

/* x + 3 in a loop of the run's own, after the frame's selection */
unsigned char ownloop(unsigned char x)
{
    volatile unsigned char v = 0, n = 3;
    g3[4] = x;
#asm
	banksel	ownloop@n
ownloop_round:
	incf	(ownloop@v)&__inbank,f
	btfsc	3,2
	incf	(ownloop@v)&__inbank,f
	decfsz	(ownloop@n)&__inbank,f
	goto	ownloop_round
	movf	(ownloop@v)&__inbank,w
	addwf	(ownloop@v)&__inbank,f
#endasm
    g1[5] = g3[4] + v - 3;
    return g1[5];
}

/* x + 1: the run selects a global's bank */
unsigned char global(unsigned char x)
{
    g3[3] = 0;
    g1[2] = x;
#asm
	banksel	_g3
	bsf	(_g3+3)&__inbank,0
#endasm
    g2[3] = g1[2] + g3[3];
    return g2[3];
}

/* x + 1: a jump before the frame's selection */
unsigned char jumped(unsigned char x)
{
    volatile unsigned char v = 0;
    g2[4] = x;
#asm
	goto	jumped_on
jumped_on:
	banksel	jumped@v
	incf	(jumped@v)&__inbank,f
#endasm
    g3[5] = g2[4] + v;
    return g3[5];
}

/* x + 2: FSR written (its value kept) after the frame's selection */
unsigned char fsrwrite(unsigned char x)
{
    volatile unsigned char v = 1;
    g1[6] = x;
#asm
	banksel	fsrwrite@v
	incf	(fsrwrite@v)&__inbank,f
	movf	4,w
	movwf	4
#endasm
    g2[6] = g1[6] + v;
    return g2[6];
}

#pragma addrqual request
bank2 unsigned char far3[8];

/* n ^ 1 + the sum of a..m + n: v in common memory and the parameters in
   bank 0 (where the chip has common memory), a global of another bank
   written just before the run */
unsigned char split(unsigned char x, unsigned char a, unsigned char b, unsigned char c, unsigned char d,
                    unsigned char e, unsigned char f, unsigned char g, unsigned char h, unsigned char i,
                    unsigned char j, unsigned char k, unsigned char l, unsigned char m, unsigned char n)
{
    volatile unsigned char v = 0;
    far3[5] = x;
#asm
	banksel	split@v
	movf	(split@n)&__inbank,w
	movwf	(split@v)&__inbank
#endasm
    return v + (n ^ 1) + a + b + c + d + e + f + g + h + i + j + k + l + m;
}

int main(void)
{
    unsigned char i, x;

    for (i = 0; i < 8; i++) {
        x = (unsigned char)(i * 37 + 5);
        g3[0] = i;
        CHECK(1, own(x) == (unsigned char)(x + 5));
        CHECK(2, g1[1] == x && g2[2] == (unsigned char)(x + 5) && g3[0] == i);
        g2[0] = i;
        CHECK(3, ownloop(x) == (unsigned char)(x + 3));
        CHECK(4, g3[4] == x && g1[5] == (unsigned char)(x + 3) && g2[0] == i);
        g1[0] = i;
        CHECK(5, global(x) == (unsigned char)(x + 1));
        CHECK(6, g1[2] == x && g3[3] == 1 && g1[0] == i);
        CHECK(7, jumped(x) == (unsigned char)(x + 1));
        CHECK(8, g2[4] == x && g3[5] == (unsigned char)(x + 1));
        CHECK(9, fsrwrite(x) == (unsigned char)(x + 2));
        CHECK(10, g1[6] == x && g2[6] == (unsigned char)(x + 2));
        CHECK(11, split(x, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, i, (unsigned char)(x + 9)) ==
                      (unsigned char)(x + 9 + ((x + 9) ^ 1) + 78 + i));
        CHECK(12, far3[5] == x);
        seen = g1[0] + g2[0] + g3[0];
    }
    e2e_finish();
    return 0;
}
