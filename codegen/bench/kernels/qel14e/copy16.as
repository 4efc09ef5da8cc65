; 16-byte copy from a table in program memory, written by hand for QL14EA4:
; fsr1 reads the table's words through the program-memory view.
	global	_copy16,_to16,btemp
	psect	text,class=CODE,delta=2
_copy16:
	movlw	low(table)
	movwf	6		; fsr1l
	movlw	high(table)|80h
	movwf	7		; fsr1h
	movlw	low(_to16)
	movwf	4		; fsr0l
	clrf	5		; fsr0h
	movlw	16
	movwf	btemp+0
copyloop:
	moviw	fsr1++
	movwi	fsr0++
	decfsz	btemp+0,f
	goto	copyloop
	return
table:
;;data
	retlw	1
	retlw	2
	retlw	3
	retlw	4
	retlw	5
	retlw	6
	retlw	7
	retlw	8
	retlw	9
	retlw	10
	retlw	11
	retlw	12
	retlw	13
	retlw	14
	retlw	15
	retlw	16
