; Port bit test and set, written by hand for QL14EA4 (bank 0 selected).
	global	_portbit
	psect	text,class=CODE,delta=2
_portbit:
	btfss	6,0
	goto	clear
	bsf	7,2
	return
clear:
	bcf	7,2
	return
