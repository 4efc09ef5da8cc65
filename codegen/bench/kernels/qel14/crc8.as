; CRC-8 (polynomial 0x07), written by hand for QL14C80: b arrives in W.
	global	_crc8,_crc,btemp
	psect	text,class=CODE,delta=2
_crc8:
	xorwf	_crc&07fh,f
	movlw	8
	movwf	btemp+0
crcloop:
	bcf	3,0
	rlf	_crc&07fh,f
	movlw	7
	btfsc	3,0
	xorwf	_crc&07fh,f
	decfsz	btemp+0,f
	goto	crcloop
	return
