; 8x8 multiply, written by hand for QL12B10: a arrives in W, b in ?_mul8.
	global	_mul8,?_mul8,_product,btemp
	psect	text,class=CODE,delta=2
_mul8:
	movwf	btemp+0		; add, low byte
	clrf	btemp+1		; add, high byte
	clrf	_product&01fh
	clrf	(_product+1)&01fh
mulloop:
	movf	?_mul8&01fh,f
	btfsc	3,2
	retlw	0
	btfss	?_mul8&01fh,0
	goto	mulshift
	movf	btemp+0,w
	addwf	_product&01fh,f
	btfsc	3,0
	incf	(_product+1)&01fh,f
	movf	btemp+1,w
	addwf	(_product+1)&01fh,f
mulshift:
	bcf	3,0
	rlf	btemp+0,f
	rlf	btemp+1,f
	bcf	3,0
	rrf	?_mul8&01fh,f
	goto	mulloop
