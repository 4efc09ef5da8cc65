	opt subtitle "Zarvo Software Sarvane Code Generator build 1"

opt pagewidth 120
	processor	QL12F509
clrc	macro
	bcf	3,0
	endm
clrz	macro
	bcf	3,2
	endm
setc	macro
	bsf	3,0
	endm
setz	macro
	bsf	3,2
	endm
skipc	macro
	btfss	3,0
	endm
skipz	macro
	btfss	3,2
	endm
skipnc	macro
	btfsc	3,0
	endm
skipnz	macro
	btfsc	3,2
	endm
indf	equ	0
indf0	equ	0
pc	equ	2
pcl	equ	2
status	equ	3
fsr	equ	4
fsr0	equ	4
c	equ	1
z	equ	0
psect	strings,class=STRING,delta=2
global __pstrings
__pstrings:
;	global	stringtab,__stringbase
stringtab:
;	String table - string pointers are 1 byte each
stringcode:
	clrf btemp
stringdir:
movf fsr,w
incf fsr
stringidx:
	andlw 63
	addwf	pc
__stringbase:
	retlw	0
psect	strings
STR_1:
	retlw	104	;'h'
	retlw	105	;'i'
	retlw	0
psect	strings
	global	btemp
	btemp set 018h

	DABS	1,24,8	;btemp
	global	wtemp0
	wtemp0 set btemp
	global	wtemp1
	wtemp1 set btemp+2
	global	wtemp2
	wtemp2 set btemp+4
	global	wtemp3
	wtemp3 set btemp+6
	global	ttemp0
	ttemp0 set btemp
	global	ttemp1
	ttemp1 set btemp+3
	global	ltemp0
	ltemp0 set btemp
	global	ltemp1
	ltemp1 set btemp+4
	end
