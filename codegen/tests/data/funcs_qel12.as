opt subtitle "Zarvo Software Sarvane Code Generator build 1"

opt pagewidth 120
	processor	QL12C20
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
;funcs.c: 9: unsigned char ticks;
;funcs.c: 10: unsigned char table[3];
;funcs.c: 11: unsigned int total;
psect	text45,local,class=CODE,delta=2
global __ptext45
__ptext45:
	FNCALL	_main,_pick
	FNCALL	_main,_scale
	FNCALL	_main,_first
	FNROOT	_main
	global	_total
	global	_ticks
	global	_table
	file	"(assembly)"
	line	#
psect cinit,class=ENTRY,delta=2
global start_initialization
start_initialization:
psect	bssBANK0,class=BANK0,space=1
global __pbssBANK0
__pbssBANK0:
_total:
       ds      2

_ticks:
       ds      1

psect	bssBANK1,class=BANK1,space=1
global __pbssBANK1
__pbssBANK1:
_table:
       ds      3

; Clear objects allocated to BANK0
psect cinit,class=ENTRY,delta=2
	clrf	((__pbssBANK0)+0)&01Fh
	clrf	((__pbssBANK0)+1)&01Fh
	clrf	((__pbssBANK0)+2)&01Fh
; Clear objects allocated to BANK1
psect cinit,class=ENTRY,delta=2
	bsf	fsr,5	;FSR5=1, select bank1
	clrf	((__pbssBANK1)+0)&01Fh
	clrf	((__pbssBANK1)+1)&01Fh
	clrf	((__pbssBANK1)+2)&01Fh
psect cinit,class=ENTRY,delta=2
global end_of_initialization
;End of C runtime variable initialization code

end_of_initialization:
	clrf fsr
	ljmp _main	;jump to C main() function
psect	cstackBANK0,class=BANK0,space=1
global __pcstackBANK0
__pcstackBANK0:
	global	?_pick
?_pick:	; 1 bytes @ 0x0
	global	?_first
?_first:	; 2 bytes @ 0x0
	ds	1
	global	??_pick
??_pick:	; 0 bytes @ 0x1
	global	pick@c
pick@c:	; 1 bytes @ 0x1
	ds	1
	global	??_first
??_first:	; 0 bytes @ 0x2
	global	?_scale
?_scale:	; 2 bytes @ 0x2
	global	first@p
first@p:	; 1 bytes @ 0x2
	global	scale@k
scale@k:	; 2 bytes @ 0x2
	ds	2
	global	??_scale
??_scale:	; 0 bytes @ 0x4
	global	scale@n
scale@n:	; 1 bytes @ 0x4
	ds	1
	global	scale@acc
scale@acc:	; 2 bytes @ 0x5
	ds	2
	global	scale@i
scale@i:	; 1 bytes @ 0x7
	ds	1
	global	??_main
??_main:	; 0 bytes @ 0x8
	global	_main$321
_main$321:	; 2 bytes @ 0x8
	ds	2
	global	_main$320
_main$320:	; 1 bytes @ 0xA
	ds	1
	global	main@j
main@j:	; 1 bytes @ 0xB
	ds	1
;;Data sizes: Strings 0, constant 0, data 0, bss 6, persistent 0 stack 0
;;Auto spaces:   Size  Autos    Used
;; BANK0           16     12      15
;; BANK1           16      0       3
;; BANK3           16      0       0
;; BANK2           16      0       0

;;
;; Pointer list with targets:
;; ?_first	unsigned char  size(1) Largest target is 3
;;		 -> _table(BANK1[3]), _ticks(BANK0[1]), 
;;
;; first@p	PTR const unsigned char  size(1) Largest target is 3
;;		 -> _table(BANK1[3]), _ticks(BANK0[1]), 
;;

;;
;; Critical Paths under _main in BANK0
;;
;;   _main->_scale
;;   _scale->_pick
;;
;; Critical Paths under _main in BANK1
;;
;;   None.
;;
;; Critical Paths under _main in BANK3
;;
;;   None.
;;
;; Critical Paths under _main in BANK2
;;
;;   None.

;;
;;Main: autosize = 0, tempsize = 0, incstack = 0, save=0
;;

;;
;;Call Graph Tables:
;;
;; ---------------------------------------------------------------------------------
;; (Depth) Function   	        Calls       Base Space   Used Autos Params    Refs
;; ---------------------------------------------------------------------------------
;; (0) _main                                                 0     0      0     114
;;                                              8 BANK0      4     4      0
;;                               _pick
;;                              _scale
;;                              _first
;; ---------------------------------------------------------------------------------
;; (1) _scale                                                2     0      2      52
;;                                              2 BANK0      6     4      2
;;                               _pick (ARG)
;; ---------------------------------------------------------------------------------
;; (1) _pick                                                 1     0      1       8
;;                                              0 BANK0      2     1      1
;; ---------------------------------------------------------------------------------
;; (1) _first                                                2     0      2       8
;;                                              0 BANK0      3     1      2
;; ---------------------------------------------------------------------------------
;; Estimated maximum stack depth 1
;; ---------------------------------------------------------------------------------

;; Call Graph Graphs:
;; _main (ROOT)
;;   _pick
;;   _scale
;;     _pick (ARG)
;;   _first
;;

;; Address spaces:
;;Name               Size   Autos  Total    Cost      Usage
;;STACK                0      0       0       0        0.0%
;;NULL                 0      0       0       0        0.0%
;;CODE                 0      0       0       0        0.0%
;;BITSFR0              0      0       0       1        0.0%
;;SFR0                 0      0       0       1        0.0%
;;ABS                  0      0       0       1        0.0%
;;BITBANK0            10      0       0       2        0.0%
;;BITSFR1              0      0       0       2        0.0%
;;SFR1                 0      0       0       2        0.0%
;;BANK0               10      C       F       3       93.8%
;;BITBANK1            10      0       0       4        0.0%
;;BITSFR3              0      0       0       4        0.0%
;;SFR3                 0      0       0       4        0.0%
;;BANK1               10      0       3       5       18.8%
;;BITSFR2              0      0       0       5        0.0%
;;SFR2                 0      0       0       5        0.0%
;;BITBANK3            10      0       0       6        0.0%
;;BANK3               10      0       0       7        0.0%
;;BITBANK2            10      0       0       8        0.0%
;;BANK2               10      0       0       9        0.0%
;;DATA                 0      0      12      10        0.0%

	global	_main
psect	maintext,global,class=CODE,delta=2
global __pmaintext
__pmaintext:

;; *************** function _main *****************
;; Defined at:
;;		line 45 in file "funcs.c"
;; Parameters:    Size  Location     Type
;;		None
;; Auto vars:     Size  Location     Type
;;  j               1   11[BANK0 ] unsigned char 
;; Return value:  Size  Location     Type
;;                  2    0[None  ] int 
;; Registers used:
;;		wreg, fsr0l, fsr0h, fsr1l, fsr1h, status,2, status,0, btemp+0, btemp+1, btemp+2, btemp+3, btemp+4, btemp+5, btemp+6, btemp+7, pclath, cstack
;; Tracked objects:
;;		On entry : 17F/0
;;		On exit  : 17F/0
;;		Unchanged: 0/0
;; Data sizes:      BANK0   BANK1   BANK3   BANK2
;;      Params:         0       0       0       0
;;      Locals:         4       0       0       0
;;      Temps:          0       0       0       0
;;      Totals:         4       0       0       0
;;Total ram usage:        4 bytes
;; Hardware stack levels required when called:    1
;; This function calls:
;;		_pick
;;		_scale
;;		_first
;; This function is called by:
;;		Startup code after reset
;; This function uses a non-reentrant model
;;
psect	maintext
	file	"funcs.c"
	line	45
	global	__size_of_main
	__size_of_main	equ	__end_of_main-_main
_main:
	opt	stack 1
; Regs used in _main: [allreg]
l446:
	line	47
l448:
;funcs.c: 46: unsigned char j;
;funcs.c: 47: for (j = 0; j < 4; j++)
	clrf	main@j
	line	48
l450:
;funcs.c: 48: total += scale(pick(j), 3);
	movf	main@j,w
	fcall	entry__pick
	movf	(?_pick+0),w
	movwf	_main$320
;funcs.c: 48: total += scale(pick(j), 3);
	movlw	low(03h)
	movwf	?_scale
	clrf	?_scale+1
	movf	_main$320,w
	fcall	entry__scale
	pagesel	$
	movf	(?_scale+0),w
	addwf	_total,f
	skipnc
	incf	_total+1,f
	movf	(?_scale+1),w
	addwf	_total+1,f
l452:
	incf	main@j,f
l454:
	movlw	04h
	subwf	main@j,w
	skipc
	goto	l450
	line	49
l456:
;funcs.c: 49: total += first(&ticks) + first(table);
	movlw	low(_ticks)
	fcall	entry__first
	movf	(?_first+0),w
	movwf	_main$321
	clrf	_main$321+1
;funcs.c: 49: total += first(&ticks) + first(table);
	movlw	low(_table)
	fcall	entry__first
	movf	(?_first+0),w
	movwf	btemp+0
	clrf	btemp+1
	movf	btemp+0,w
	movwf	btemp+0
	movf	btemp+1,w
	movwf	btemp+1
	movf	_main$321,w
	addwf	btemp+0,f
	skipnc
	incf	btemp+1,f
	movf	_main$321+1,w
	addwf	btemp+1,f
	movf	btemp+0,w
	addwf	_total,f
	skipnc
	incf	_total+1,f
	movf	btemp+1,w
	addwf	_total+1,f
	line	54
l30:
	global	start
	ljmp	start
	opt stack 0
GLOBAL	__end_of_main
	__end_of_main:
;; =============== function _main ends ============

	signat	_main,66
	global	_scale
psect	text48,local,class=CODE,delta=2
global __ptext48
__ptext48:

;; *************** function _scale *****************
;; Defined at:
;;		line 14 in file "funcs.c"
;; Parameters:    Size  Location     Type
;;  n               1    wreg     unsigned char 
;;  k               2    2[BANK0 ] unsigned int 
;; Auto vars:     Size  Location     Type
;;  acc             2    5[BANK0 ] unsigned int 
;;  i               1    7[BANK0 ] unsigned char 
;; Return value:  Size  Location     Type
;;                  2    2[BANK0 ] unsigned int 
;; Registers used:
;;		wreg, fsr0l, fsr0h, status,2, status,0
;; Tracked objects:
;;		On entry : 17F/0
;;		On exit  : 17F/0
;;		Unchanged: 80/0
;; Data sizes:      BANK0   BANK1   BANK3   BANK2
;;      Params:         2       0       0       0
;;      Locals:         4       0       0       0
;;      Temps:          0       0       0       0
;;      Totals:         6       0       0       0
;;Total ram usage:        6 bytes
;; Hardware stack levels used:    1
;; This function calls:
;;		Nothing
;; This function is called by:
;;		_main
;; This function uses a non-reentrant model
;;
psect	text48
	file	"funcs.c"
	line	14
	global	__size_of_scale
	__size_of_scale	equ	__end_of_scale-_scale
_scale:
	opt	stack 1
; Regs used in _scale: [wreg-fsr0h+status,2+status,0]
psect	jmp_tab,class=ENTRY,delta=2
global __pjmp_tab
__pjmp_tab:
	global	entry__scale
entry__scale:
	ljmp	_scale

psect	text48
;scale@n stored from wreg
	movwf	scale@n
l404:
	line	15
l406:
;funcs.c: 15: unsigned int acc = 0;
	clrf	scale@acc
	clrf	scale@acc+1
	line	17
;funcs.c: 16: unsigned char i;
;funcs.c: 17: for (i = 0; i < n; i++)
	clrf	scale@i
	goto	l412
	line	18
l408:
;funcs.c: 18: acc += k;
	movf	scale@k,w
	addwf	scale@acc,f
	skipnc
	incf	scale@acc+1,f
	movf	scale@k+1,w
	addwf	scale@acc+1,f
l410:
	incf	scale@i,f
l412:
	movf	scale@n,w
	subwf	scale@i,w
	skipc
	goto	l408
	line	19
l414:
;funcs.c: 19: return acc;
	movf	scale@acc,w
	movwf	?_scale
	movf	scale@acc+1,w
	movwf	?_scale+1
	line	20
l12:
	retlw 0
	opt stack 0
GLOBAL	__end_of_scale
	__end_of_scale:
;; =============== function _scale ends ============

	signat	_scale,8298
	global	_pick
psect	text50,local,class=CODE,delta=2
global __ptext50
__ptext50:

;; *************** function _pick *****************
;; Defined at:
;;		line 23 in file "funcs.c"
;; Parameters:    Size  Location     Type
;;  c               1    wreg     unsigned char 
;; Auto vars:     Size  Location     Type
;;		None
;; Return value:  Size  Location     Type
;;                  1    wreg      unsigned char 
;; Registers used:
;;		wreg, fsr0l, fsr0h, status,2, status,0, pclath
;; Tracked objects:
;;		On entry : 17F/0
;;		On exit  : 17F/0
;;		Unchanged: 80/0
;; Data sizes:      BANK0   BANK1   BANK3   BANK2
;;      Params:         1       0       0       0
;;      Locals:         1       0       0       0
;;      Temps:          0       0       0       0
;;      Totals:         2       0       0       0
;;Total ram usage:        2 bytes
;; Hardware stack levels used:    1
;; This function calls:
;;		Nothing
;; This function is called by:
;;		_main
;; This function uses a non-reentrant model
;;
psect	text50
	file	"funcs.c"
	line	23
	global	__size_of_pick
	__size_of_pick	equ	__end_of_pick-_pick
_pick:
	opt	stack 1
; Regs used in _pick: [wreg-fsr0h+status,2+status,0+pclath]
psect	jmp_tab
	global	entry__pick
entry__pick:
	ljmp	_pick

psect	text50
;pick@c stored from wreg
	movwf	pick@c
l418:
;funcs.c: 24: switch (c) {
	goto	l438
	line	25
l420:
	movlw	0Ah
	movwf	?_pick
	goto	l17
	line	26
l424:
	movlw	014h
	movwf	?_pick
	goto	l17
	line	27
l428:
	movlw	032h
	movwf	?_pick
	goto	l17
	line	28
l432:
	clrf	?_pick
	goto	l17
	line	29
l438:
	movf	pick@c,w
; Switch size 1, requested type "space"
; Number of cases is 3, Range of values is 1 to 5
; switch strategies available:
; Name         Bytes Cycles
; simple_byte    10     6 (average)
;	Chosen strategy is simple_byte

	xorlw	1^0	; case 1
	skipnz
	goto	l420
	xorlw	2^1	; case 2
	skipnz
	goto	l424
	xorlw	5^2	; case 5
	skipnz
	goto	l428
	goto	l432
	line	30
l17:
	retlw 0
	opt stack 0
GLOBAL	__end_of_pick
	__end_of_pick:
;; =============== function _pick ends ============

	signat	_pick,4201
	global	_first
psect	text52,local,class=CODE,delta=2
global __ptext52
__ptext52:

;; *************** function _first *****************
;; Defined at:
;;		line 33 in file "funcs.c"
;; Parameters:    Size  Location     Type
;;  p               1    wreg     PTR const unsigned char 
;;		 -> _table(3), _ticks(1), 
;; Auto vars:     Size  Location     Type
;;		None
;; Return value:  Size  Location     Type
;;                  1    wreg      unsigned char 
;; Registers used:
;;		wreg, fsr0l, fsr0h, status,2, status,0
;; Tracked objects:
;;		On entry : 17F/0
;;		On exit  : 17F/0
;;		Unchanged: 0/0
;; Data sizes:      BANK0   BANK1   BANK3   BANK2
;;      Params:         2       0       0       0
;;      Locals:         1       0       0       0
;;      Temps:          0       0       0       0
;;      Totals:         3       0       0       0
;;Total ram usage:        3 bytes
;; Hardware stack levels used:    1
;; This function calls:
;;		Nothing
;; This function is called by:
;;		_main
;; This function uses a non-reentrant model
;;
psect	text52
	file	"funcs.c"
	line	33
	global	__size_of_first
	__size_of_first	equ	__end_of_first-_first
_first:
	opt	stack 1
; Regs used in _first: [wreg-fsr0h+status,2+status,0]
psect	jmp_tab
	global	entry__first
entry__first:
	ljmp	_first

psect	text52
;first@p stored from wreg
l440:
	line	34
l442:
;funcs.c: 34: return *p;
	movwf	fsr0
	movf	indf,w
	bcf	fsr,5	;FSR5=0, select bank0
	bcf	fsr,6	;FSR6=0, select bank0
	movwf	?_first
	line	35
l24:
	retlw 0
	opt stack 0
GLOBAL	__end_of_first
	__end_of_first:
;; =============== function _first ends ============

	signat	_first,4201
	global	btemp
	btemp set 08h

	DABS	1,8,8	;btemp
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
