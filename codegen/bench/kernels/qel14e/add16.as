; 16-bit add and compare loop, written by hand for QL14EA4: i in btemp.
	global	_add16,_step16,_limit16,_sum16,btemp
	psect	text,class=CODE,delta=2
_add16:
	clrf	_sum16&07fh
	clrf	(_sum16+1)&07fh
	clrf	btemp+0
	clrf	btemp+1
addloop:
	movf	_limit16&07fh,w		; i < limit16?
	subwf	btemp+0,w
	movf	(_limit16+1)&07fh,w
	subwfb	btemp+1,w
	btfsc	3,0
	return
	movf	btemp+0,w		; sum16 += i
	addwf	_sum16&07fh,f
	movf	btemp+1,w
	addwfc	(_sum16+1)&07fh,f
	movf	_step16&07fh,w		; i += step16
	addwf	btemp+0,f
	movf	(_step16+1)&07fh,w
	addwfc	btemp+1,f
	goto	addloop
