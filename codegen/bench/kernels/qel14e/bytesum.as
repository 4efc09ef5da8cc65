; Byte sum, written by hand for QL14EA4.
	global	_bytesum,_bytes,_bsum,btemp
	psect	text,class=CODE,delta=2
_bytesum:
	movlw	8
	movwf	btemp+0		; count
	movlw	low(_bytes)
	movwf	4		; fsr0l
	clrf	5		; fsr0h
	clrw
sumloop:
	addwf	0,w		; indf0
	addfsr	0,1
	decfsz	btemp+0,f
	goto	sumloop
	movwf	_bsum&07fh
	return
