; Byte copy, written by hand for QL14C80: n arrives in W.
	global	_copy,_src,_dst,btemp
	psect	text,class=CODE,delta=2
_copy:
	movwf	btemp+0		; count
	movlw	low(_src)
	movwf	4		; fsr
	bcf	3,7
copyloop:
	movf	btemp+0,f
	btfsc	3,2
	return
	movf	0,w		; indf
	movwf	btemp+1
	movlw	_dst-_src
	addwf	4,f
	movf	btemp+1,w
	movwf	0
	movlw	_src-_dst+1
	addwf	4,f
	decf	btemp+0,f
	goto	copyloop
