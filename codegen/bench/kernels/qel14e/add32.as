; 32-bit add loop, written by hand for QL14EA4: n arrives in W.
	global	_add32,_values,_total,btemp
	psect	text,class=CODE,delta=2
_add32:
	movwf	btemp+0
	clrf	_total&07fh
	clrf	(_total+1)&07fh
	clrf	(_total+2)&07fh
	clrf	(_total+3)&07fh
	movlw	low(_values)
	movwf	4		; fsr0l
	clrf	5
	movf	btemp+0,f
addloop:
	btfsc	3,2
	return
	moviw	fsr0++
	addwf	_total&07fh,f
	moviw	fsr0++
	addwfc	(_total+1)&07fh,f
	moviw	fsr0++
	addwfc	(_total+2)&07fh,f
	moviw	fsr0++
	addwfc	(_total+3)&07fh,f
	decf	btemp+0,f
	goto	addloop
