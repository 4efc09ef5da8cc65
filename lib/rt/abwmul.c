/* 8x8 multiplication to a 16-bit product: two signed bytes. Written in
   assembly: the rounds of the unsigned product (see bwmul.c), then each
   negative factor takes 256 times the other factor off the product
   (a = ua - 256 when a < 0):
     - before the rounds, factor (a) and W are swapped with three xors, so
       that W holds a for the rounds and factor the correction for a < 0
       (ub, or 0);
     - the carry before the first shift is bit 7 of b: it comes out of the
       last round again, and then says whether ua is taken off for b < 0.
   Every instruction used exists on all three families. */
int __abwmul(signed char a, signed char b)
{
    volatile unsigned char factor = a, count = 8;

#asm
	rlf	?___abwmul,w
	movf	?___abwmul,w
	btfss	___abwmul@factor,7
	clrw
	xorwf	___abwmul@factor,f
	xorwf	___abwmul@factor,w
	xorwf	___abwmul@factor,f
	clrf	?___abwmul+1
	rrf	?___abwmul,f
___abwmul_round:
	btfsc	3,0
	addwf	?___abwmul+1,f
	rrf	?___abwmul+1,f
	rrf	?___abwmul,f
	decfsz	___abwmul@count,f
	goto	___abwmul_round
	btfsc	3,0
	subwf	?___abwmul+1,f
	movf	___abwmul@factor,w
	subwf	?___abwmul+1,f
#endasm
}
