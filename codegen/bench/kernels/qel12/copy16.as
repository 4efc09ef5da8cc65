; 16-byte copy from a table in program memory, written by hand for
; QL12B10: the code and its table lie in the first half of a page (class
; STRING), the only part a call or a write to PCL reaches.
	global	_copy16,_to16,btemp
	psect	handtab,class=STRING,delta=2
_copy16:
	movlw	low(_to16)
	movwf	4		; fsr
	clrf	btemp+0		; index
copyloop:
	movf	btemp+0,w
	call	table
	movwf	0		; indf
	incf	4,f
	incf	btemp+0,f
	btfss	btemp+0,4	; 16 copied
	goto	copyloop
	retlw	0
table:
	addwf	2,f		; pcl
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
