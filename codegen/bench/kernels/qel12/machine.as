; State-machine switch, written by hand for QL12B10: ev arrives in W.
	global	_machine,_st,_count,btemp
	psect	text,class=CODE,delta=2
_machine:
	movwf	btemp+0
	movf	_st&01fh,w
	btfsc	3,2
	goto	state0
	xorlw	1
	btfsc	3,2
	goto	state1
	xorlw	2^1
	btfss	3,2
	retlw	0
	incf	_count&01fh,f
	clrf	_st&01fh
	retlw	0
state0:
	movf	btemp+0,w
	xorlw	'a'
	btfsc	3,2
	incf	_st&01fh,f
	retlw	0
state1:
	clrf	_st&01fh
	movf	btemp+0,w
	xorlw	'b'
	btfss	3,2
	retlw	0
	movlw	2
	movwf	_st&01fh
	retlw	0
