; 16-bit checksum, written by hand for QL14EA4: n arrives in W.
	global	_checksum,_data,_sum,btemp
	psect	text,class=CODE,delta=2
_checksum:
	movwf	btemp+0
	clrf	_sum&07fh
	clrf	(_sum+1)&07fh
	movlw	low(_data)
	movwf	4		; fsr0l
	clrf	5
	movf	btemp+0,f
sumloop:
	btfsc	3,2
	return
	moviw	fsr0++
	addwf	_sum&07fh,f
	btfsc	3,0
	incf	(_sum+1)&07fh,f
	decf	btemp+0,f
	goto	sumloop
