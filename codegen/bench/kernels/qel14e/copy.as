; Byte copy, written by hand for QL14EA4: n arrives in W.
	global	_copy,_src,_dst,btemp
	psect	text,class=CODE,delta=2
_copy:
	movwf	btemp+0		; count
	movlw	low(_src)
	movwf	4		; fsr0l
	clrf	5
	movlw	low(_dst)
	movwf	6		; fsr1l
	clrf	7
	movf	btemp+0,f
copyloop:
	btfsc	3,2
	return
	moviw	fsr0++
	movwi	fsr1++
	decf	btemp+0,f
	goto	copyloop
