; 32-bit add loop, written by hand for QL12B10: n arrives in W.
	global	_add32,_values,_total,btemp
	psect	text,class=CODE,delta=2
_add32:
	movwf	btemp+0
	clrf	_total&01fh
	clrf	(_total+1)&01fh
	clrf	(_total+2)&01fh
	clrf	(_total+3)&01fh
	movlw	low(_values)
	movwf	4
addloop:
	movf	btemp+0,f
	btfsc	3,2
	retlw	0
	movf	0,w
	addwf	_total&01fh,f
	incf	4,f
	movf	0,w
	btfsc	3,0
	incfsz	0,w
	addwf	(_total+1)&01fh,f
	incf	4,f
	movf	0,w
	btfsc	3,0
	incfsz	0,w
	addwf	(_total+2)&01fh,f
	incf	4,f
	movf	0,w
	btfsc	3,0
	incfsz	0,w
	addwf	(_total+3)&01fh,f
	incf	4,f
	decf	btemp+0,f
	goto	addloop
