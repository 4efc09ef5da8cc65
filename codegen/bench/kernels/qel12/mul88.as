; 8x8 multiply to 16 bits, written by hand for QL12B10: a arrives in W, b in
; ?_mul88; shift right and add, eight rounds.
	global	_mul88,?_mul88,_prod,btemp
	psect	text,class=CODE,delta=2
_mul88:
	movwf	btemp+0		; a
	movf	?_mul88,w
	movwf	_prod&01fh	; low byte: b, shifted out as the product comes in
	clrf	(_prod+1)&01fh
	movlw	8
	movwf	btemp+1
	movf	btemp+0,w
	rrf	_prod&01fh,f
mulloop:
	btfsc	3,0
	addwf	(_prod+1)&01fh,f
	rrf	(_prod+1)&01fh,f
	rrf	_prod&01fh,f
	decfsz	btemp+1,f
	goto	mulloop
	retlw	0
