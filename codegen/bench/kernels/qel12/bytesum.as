; Byte sum, written by hand for QL12B10.
	global	_bytesum,_bytes,_bsum,btemp
	psect	text,class=CODE,delta=2
_bytesum:
	movlw	8
	movwf	btemp+0		; count
	movlw	low(_bytes)
	movwf	4		; fsr
	clrw
sumloop:
	addwf	0,w		; indf
	incf	4,f
	decfsz	btemp+0,f
	goto	sumloop
	movwf	_bsum&01fh
	retlw	0
