; Interrupt counter, written by hand for QL14C80: the code at the interrupt
; vector, the count in common RAM.
	global	_isr,_ticks,btemp
	psect	intentry,class=CODE,delta=2
_isr:
	movwf	btemp+0
	swapf	3,w
	movwf	btemp+1
	incf	_ticks&07fh,f
	btfsc	3,2
	incf	(_ticks+1)&07fh,f
	swapf	btemp+1,w
	movwf	3
	swapf	btemp+0,f
	swapf	btemp+0,w
	retfie
