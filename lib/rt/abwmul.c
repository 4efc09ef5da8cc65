/* 8x8 multiplication to a 16-bit product: two signed bytes. Written in
   assembly: the rounds of the unsigned product (see bwmul.c, also for the
   bank selection and the operands' in-bank bits), then each negative
   factor takes 256 times the other factor off the product (a = ua - 256
   when a < 0):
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
	banksel	___abwmul@factor
	rlf	(?___abwmul)&__inbank,w
	movf	(?___abwmul)&__inbank,w
	btfss	(___abwmul@factor)&__inbank,7
	clrw
	xorwf	(___abwmul@factor)&__inbank,f
	xorwf	(___abwmul@factor)&__inbank,w
	xorwf	(___abwmul@factor)&__inbank,f
	clrf	(?___abwmul+1)&__inbank
	rrf	(?___abwmul)&__inbank,f
___abwmul_round:
	btfsc	3,0
	addwf	(?___abwmul+1)&__inbank,f
	rrf	(?___abwmul+1)&__inbank,f
	rrf	(?___abwmul)&__inbank,f
	decfsz	(___abwmul@count)&__inbank,f
	goto	___abwmul_round
	btfsc	3,0
	subwf	(?___abwmul+1)&__inbank,f
	movf	(___abwmul@factor)&__inbank,w
	subwf	(?___abwmul+1)&__inbank,f
#endasm
}
