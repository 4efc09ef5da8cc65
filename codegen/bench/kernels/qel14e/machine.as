; State-machine switch, written by hand for QL14EA4: ev arrives in W.
	global	_machine,_st,_count,btemp
	psect	text,class=CODE,delta=2
_machine:
	movwf	btemp+0
	movf	_st&07fh,w
	btfsc	3,2
	goto	state0
	xorlw	1
	btfsc	3,2
	goto	state1
	xorlw	2^1
	btfss	3,2
	return
	incf	_count&07fh,f
	clrf	_st&07fh
	return
state0:
	movf	btemp+0,w
	xorlw	'a'
	btfsc	3,2
	incf	_st&07fh,f
	return
state1:
	clrf	_st&07fh
	movf	btemp+0,w
	xorlw	'b'
	btfss	3,2
	return
	movlw	2
	movwf	_st&07fh
	return
