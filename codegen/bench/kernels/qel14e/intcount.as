; Interrupt counter, written by hand for QL14EA4: the chip saves and
; restores the context itself; the count in common RAM.
	global	_isr,_ticks
	psect	intentry,class=CODE,delta=2
_isr:
	incf	_ticks&07fh,f
	btfsc	3,2
	incf	(_ticks+1)&07fh,f
	retfie
