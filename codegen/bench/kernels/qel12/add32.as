; 32-bit add loop, written by hand for QL12B10: n arrives in W. A direct
; access takes its bank from FSR, which walks the array: each long is
; copied into btemp (seen from every bank) first, then FSR's bank bits are
; switched to the total's bank for the additions and back.
	global	_add32,_values,_total,btemp
	psect	text,class=CODE,delta=2
_add32:
	movwf	btemp+0
	clrf	_total&01fh
	clrf	(_total+1)&01fh
	clrf	(_total+2)&01fh
	clrf	(_total+3)&01fh
	movlw	low(_values)
	movwf	4
addloop:
	movf	btemp+0,f
	btfsc	3,2
	retlw	0
	movf	0,w
	movwf	btemp+1
	incf	4,f
	movf	0,w
	movwf	btemp+2
	incf	4,f
	movf	0,w
	movwf	btemp+3
	incf	4,f
	movf	0,w
	movwf	btemp+4
	movlw	(_values^_total)&060h
	xorwf	4,f
	movf	btemp+1,w
	addwf	_total&01fh,f
	movf	btemp+2,w
	btfsc	3,0
	incfsz	btemp+2,w
	addwf	(_total+1)&01fh,f
	movf	btemp+3,w
	btfsc	3,0
	incfsz	btemp+3,w
	addwf	(_total+2)&01fh,f
	movf	btemp+4,w
	btfsc	3,0
	incfsz	btemp+4,w
	addwf	(_total+3)&01fh,f
	movlw	(_values^_total)&060h
	xorwf	4,f
	incf	4,f		; after the switch back: past the array's end FSR leaves its bank
	decf	btemp+0,f
	goto	addloop
