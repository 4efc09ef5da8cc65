; Byte copy, written by hand for QL12B10: n arrives in W.
	global	_copy,_src,_dst,btemp
	psect	text,class=CODE,delta=2
_copy:
	movwf	btemp+0		; count
	movlw	low(_src)
	movwf	4		; fsr
copyloop:
	movf	btemp+0,f
	btfsc	3,2
	retlw	0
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
