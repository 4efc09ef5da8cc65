; 8x8 multiply, written by hand for QL14EA4: a arrives in W, b in ?_mul8.
	global	_mul8,?_mul8,_product,btemp
	psect	text,class=CODE,delta=2
_mul8:
	movwf	btemp+0		; add, low byte
	clrf	btemp+1		; add, high byte
	clrf	_product&07fh
	clrf	(_product+1)&07fh
mulloop:
	movf	?_mul8&07fh,f
	btfsc	3,2
	return
	btfss	?_mul8&07fh,0
	goto	mulshift
	movf	btemp+0,w
	addwf	_product&07fh,f
	btfsc	3,0
	incf	(_product+1)&07fh,f
	movf	btemp+1,w
	addwf	(_product+1)&07fh,f
mulshift:
	lslf	btemp+0,f
	rlf	btemp+1,f
	lsrf	?_mul8&07fh,f
	goto	mulloop
