; 16-bit checksum, written by hand for QL12B10: n arrives in W.
	global	_checksum,_data,_sum,btemp
	psect	text,class=CODE,delta=2
_checksum:
	movwf	btemp+0
	clrf	_sum&01fh
	clrf	(_sum+1)&01fh
	movlw	low(_data)
	movwf	4
sumloop:
	movf	btemp+0,f
	btfsc	3,2
	retlw	0
	movf	0,w
	addwf	_sum&01fh,f
	btfsc	3,0
	incf	(_sum+1)&01fh,f
	incf	4,f
	decf	btemp+0,f
	goto	sumloop
