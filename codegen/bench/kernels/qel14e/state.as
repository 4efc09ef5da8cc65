; Table-driven state machine, written by hand for QL14EA4: in arrives in W.
	global	_step,_state,_hits,btemp
	psect	text,class=CODE,delta=2
_step:
	movwf	btemp+0
	bcf	3,0
	rlf	_state&07fh,w	; state * 2
	addwf	btemp+0,w	; + in
	call	table
	movwf	_state&07fh
	xorlw	3
	btfsc	3,2
	incf	_hits&07fh,f
	return
table:
	addwf	2,f		; pcl
	retlw	1
	retlw	0
	retlw	2
	retlw	0
	retlw	2
	retlw	3
	retlw	1
	retlw	0
