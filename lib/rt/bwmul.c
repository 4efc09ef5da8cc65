/* 8x8 multiplication to a 16-bit product: two unsigned bytes.
   Written in assembly, eight rounds of shift and add:
     - a arrives in W and stays there: the C code before the assembly
       neither reads a nor sets W (clearing count is a clrf, and a bank
       selection leaves W alone), so no copy of a is made;
     - b arrives in the low byte of the return area, which holds what is
       left of the multiplier, shifted out bit by bit at the bottom while
       the product's low bits come in at the top;
     - when the bit shifted out is 1, a is added to the high byte, and the
       carry of that addition is the ninth bit shifted back in;
     - count is cleared in C (so that the code generator places it) and
       set to 8 by its bit 3, which leaves W alone.
   The carry before the first shift goes into bit 7 of the low byte and is
   shifted out again in the last round, so its value does not matter.
   The frame may lie in any bank: the assembly selects it, and each operand
   keeps only its in-bank bits (__inbank, which the code generator defines
   for the chip's family). Every instruction used exists on all three
   families, so the one p-code module serves them all. count is volatile:
   the code generator sees it written, and keeps it, although only the
   assembly reads it. */
unsigned int __bwmul(unsigned char a, unsigned char b)
{
    volatile unsigned char count = 0;

#asm
	banksel	___bwmul@count
	bsf	(___bwmul@count)&__inbank,3
	clrf	(?___bwmul+1)&__inbank
	rrf	(?___bwmul)&__inbank,f
___bwmul_round:
	btfsc	3,0
	addwf	(?___bwmul+1)&__inbank,f
	rrf	(?___bwmul+1)&__inbank,f
	rrf	(?___bwmul)&__inbank,f
	decfsz	(___bwmul@count)&__inbank,f
	goto	___bwmul_round
#endasm
}
