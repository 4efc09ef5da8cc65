; Helpers of cplusasm.c. Calls follow the compiler's convention: the first
; byte argument comes in W, further arguments and results wider than a byte
; in the routine's parameter area ?_name, a byte result goes back in W.
	psect	asmhelp,local,class=CODE,delta=2
	global	_negate,?_negate,_bump,?_bump,_mul8,?_mul8,_asm_count,_c_total

; unsigned char negate(unsigned char x)
_negate:
	xorlw	0FFh
	addlw	1
	return

; void bump(unsigned char by): c_total += by, counts the calls
_bump:
	banksel	_c_total
	addwf	_c_total&7Fh,f
	btfsc	3,0
	incf	(_c_total+1)&7Fh,f
	banksel	_asm_count
	incf	_asm_count&7Fh,f
	return

; unsigned int mul8(unsigned char a, unsigned char b): shift and add
_mul8:
	banksel	mul_a
	movwf	mul_a&7Fh
	banksel	?_mul8
	movf	?_mul8&7Fh,w
	banksel	mul_b
	movwf	mul_b&7Fh
	clrf	mul_hi&7Fh
	clrf	mul_lo&7Fh
	movlw	8
	movwf	mul_n&7Fh
mul_loop:
	bcf	3,0
	rlf	mul_lo&7Fh,f
	rlf	mul_hi&7Fh,f
	rlf	mul_b&7Fh,f
	btfss	3,0
	goto	mul_next
	movf	mul_a&7Fh,w
	addwf	mul_lo&7Fh,f
	btfsc	3,0
	incf	mul_hi&7Fh,f
mul_next:
	decfsz	mul_n&7Fh,f
	goto	mul_loop
	movf	mul_lo&7Fh,w
	banksel	?_mul8
	movwf	?_mul8&7Fh
	banksel	mul_hi
	movf	mul_hi&7Fh,w
	banksel	?_mul8
	movwf	(?_mul8+1)&7Fh
	return

	psect	asmhelpvars,class=BANK0,space=1
; The caller also leaves the W argument of negate and bump in their
; parameter areas.
?_negate:	ds	1
?_bump:	ds	1
_asm_count:	ds	1
mul_a:	ds	1
mul_b:	ds	1
mul_lo:	ds	1
mul_hi:	ds	1
mul_n:	ds	1
?_mul8:	ds	2
