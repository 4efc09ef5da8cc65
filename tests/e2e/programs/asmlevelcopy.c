/* e2e: runs=always families=qel14,qel14e interrupt=600/1013/80 cycles=6000000
   in-line assembly in a function that main and the interrupt function both
   call: the interrupt level's copy defines its own labels and works on its
   own parameter, parameter area and locals, so an interrupt that lands
   inside main's call (at every point of its loop in turn) leaves main's
   values alone; the comments of the assembly name the labels and stay */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

volatile unsigned int n_isr;
volatile unsigned char isr_bad;

/* k + 3 * x in the low byte and the rounds taken (3, or 0 when x is 0) in
   the high byte */
unsigned int scale(unsigned char x, unsigned char k)
{
    volatile unsigned char factor = x, acc = k, n = 3, rounds = 0;
#asm
	movf	scale@factor,w
	btfsc	3,2		; x == 0: on to scale_done
	goto	scale_done
scale_loop:
	addwf	scale@k,f	; the parameter
	incf	scale@rounds,f
	decfsz	scale@n,f
	goto	scale_loop
scale_done:
	movf	?_scale,w	; the same parameter through the area
	movwf	scale@acc
#endasm
    return ((unsigned int)rounds << 8) | acc;
}

static unsigned int expect(unsigned char x, unsigned char k)
{
    if (x == 0)
        return k;
    return 0x300 | (unsigned char)(k + 3 * x);
}

void interrupt isr(void)
{
    unsigned char k = (unsigned char)n_isr;
    if (scale(k & 7, k ^ 0x5A) != expect(k & 7, k ^ 0x5A))
        isr_bad = 1;
    n_isr++;
}

int main(void)
{
    unsigned int j;
    unsigned char bad = 0;

    CHECK(1, scale(0, 9) == 9);
    CHECK(2, scale(200, 100) == 0x300 + (unsigned char)(100 + 600));
    INTCON |= 0x80;
    for (j = 0; j < 4000 && n_isr < 80; j++) {
        unsigned char x = (unsigned char)j & 3, k = (unsigned char)(j >> 2);
        if (scale(x, k) != expect(x, k))
            bad = 1;
    }
    INTCON &= 0x7F;
    CHECK(3, bad == 0);
    CHECK(4, isr_bad == 0);
    CHECK(5, n_isr == 80);
    e2e_finish();
    return 0;
}
