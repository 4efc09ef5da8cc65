; 16-bit add and compare loop, written by hand for QL12B10: i in btemp.
	global	_add16,_step16,_limit16,_sum16,btemp
	psect	text,class=CODE,delta=2
_add16:
	clrf	_sum16&01fh
	clrf	(_sum16+1)&01fh
	clrf	btemp+0
	clrf	btemp+1
addloop:
	movf	(_limit16+1)&01fh,w	; i < limit16?
	subwf	btemp+1,w
	btfss	3,2
	goto	addcmp
	movf	_limit16&01fh,w
	subwf	btemp+0,w
addcmp:
	btfsc	3,0
	retlw	0
	movf	btemp+0,w		; sum16 += i
	addwf	_sum16&01fh,f
	btfsc	3,0
	incf	(_sum16+1)&01fh,f
	movf	btemp+1,w
	addwf	(_sum16+1)&01fh,f
	movf	_step16&01fh,w		; i += step16
	addwf	btemp+0,f
	btfsc	3,0
	incf	btemp+1,f
	movf	(_step16+1)&01fh,w
	addwf	btemp+1,f
	goto	addloop
