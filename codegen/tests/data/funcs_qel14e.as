opt subtitle "Zarvo Software Sarvane Code Generator build 1"

opt pagewidth 120
	processor	QL14EC13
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
indf1	equ	1
pc	equ	2
pcl	equ	2
status	equ	3
fsr0l	equ	4
fsr0h	equ	5
fsr1l	equ	6
fsr1h	equ	7
bsr	equ	8
wreg	equ	9
intcon	equ	11
c	equ	1
z	equ	0
pclath	equ	10
;funcs.c: 6: volatile unsigned char INTCON @ 0x0B;
;funcs.c: 9: unsigned char ticks;
;funcs.c: 10: unsigned char table[3];
;funcs.c: 11: unsigned int total;
psect	intentry,class=CODE,delta=2
global __pintentry
__pintentry:
	FNCALL	_main,_pick
	FNCALL	_main,_scale
	FNCALL	_main,_first
	FNROOT	_main
	FNCALL	intlevel1,_isr
	global	intlevel1
	FNROOT	intlevel1
	global	_total
	global	_table
	global	_ticks
	global	_INTCON
_INTCON	set	11
	file	"(assembly)"
	line	#
psect cinit,class=CODE,delta=2
global start_initialization
start_initialization:
psect	bssBANK0,class=BANK0,space=1
global __pbssBANK0
__pbssBANK0:
_total:
       ds      2

_table:
       ds      3

_ticks:
       ds      1

; Clear objects allocated to BANK0
psect cinit,class=CODE,delta=2
	global __pbssBANK0
	clrf	((__pbssBANK0)+0)&07Fh
	clrf	((__pbssBANK0)+1)&07Fh
	clrf	((__pbssBANK0)+2)&07Fh
	clrf	((__pbssBANK0)+3)&07Fh
	clrf	((__pbssBANK0)+4)&07Fh
	clrf	((__pbssBANK0)+5)&07Fh
psect cinit,class=CODE,delta=2
global end_of_initialization
;End of C runtime variable initialization code

end_of_initialization:
	movlb 0
	ljmp _main	;jump to C main() function
psect	cstackCOMMON,class=COMMON,space=1
global __pcstackCOMMON
__pcstackCOMMON:
	global	??_pick
??_pick:	; 0 bytes @ 0x0
	global	??_isr
??_isr:	; 0 bytes @ 0x0
	global	?_first
?_first:	; 2 bytes @ 0x0
	global	pick@c
pick@c:	; 1 bytes @ 0x0
	ds	1
	global	?_scale
?_scale:	; 2 bytes @ 0x1
	global	scale@k
scale@k:	; 2 bytes @ 0x1
	ds	1
	global	??_first
??_first:	; 0 bytes @ 0x2
	global	first@p
first@p:	; 1 bytes @ 0x2
	ds	1
	global	??_scale
??_scale:	; 0 bytes @ 0x3
	global	scale@n
scale@n:	; 1 bytes @ 0x3
	ds	1
	global	scale@acc
scale@acc:	; 2 bytes @ 0x4
	ds	2
	global	scale@i
scale@i:	; 1 bytes @ 0x6
	ds	1
	global	??_main
??_main:	; 5 bytes @ 0x7
	ds	5
psect	cstackBANK0,class=BANK0,space=1
global __pcstackBANK0
__pcstackBANK0:
	global	_main$327
_main$327:	; 2 bytes @ 0x0
	ds	2
	global	_main$326
_main$326:	; 1 bytes @ 0x2
	ds	1
	global	main@j
main@j:	; 1 bytes @ 0x3
	ds	1
;;Data sizes: Strings 0, constant 0, data 0, bss 6, persistent 0 stack 0
;;Auto spaces:   Size  Autos    Used
;; COMMON          14     12      12
;; BANK0           80      4      10
;; BANK1           80      0       0
;; BANK2           80      0       0
;; BANK3           80      0       0
;; BANK4           80      0       0
;; BANK5           80      0       0
;; BANK6           80      0       0
;; BANK7           80      0       0
;; BANK8           80      0       0
;; BANK9           80      0       0
;; BANK10          80      0       0
;; BANK11          80      0       0
;; BANK12          48      0       0

;;
;; Pointer list with targets:
;; ?_first	unsigned char  size(1) Largest target is 3
;;		 -> _table(BANK0[3]), _ticks(BANK0[1]), 
;;
;; first@p	PTR const unsigned char  size(1) Largest target is 3
;;		 -> _table(BANK0[3]), _ticks(BANK0[1]), 
;;

;;
;; Critical Paths under _main in COMMON
;;
;;   _main->_scale
;;   _scale->_pick
;;
;; Critical Paths under _isr in COMMON
;;
;;   None.
;;
;; Critical Paths under _main in BANK0
;;
;;   None.
;;
;; Critical Paths under _isr in BANK0
;;
;;   None.
;;
;; Critical Paths under _main in BANK1
;;
;;   None.
;;
;; Critical Paths under _isr in BANK1
;;
;;   None.
;;
;; Critical Paths under _main in BANK2
;;
;;   None.
;;
;; Critical Paths under _isr in BANK2
;;
;;   None.
;;
;; Critical Paths under _main in BANK3
;;
;;   None.
;;
;; Critical Paths under _isr in BANK3
;;
;;   None.
;;
;; Critical Paths under _main in BANK4
;;
;;   None.
;;
;; Critical Paths under _isr in BANK4
;;
;;   None.
;;
;; Critical Paths under _main in BANK5
;;
;;   None.
;;
;; Critical Paths under _isr in BANK5
;;
;;   None.
;;
;; Critical Paths under _main in BANK6
;;
;;   None.
;;
;; Critical Paths under _isr in BANK6
;;
;;   None.
;;
;; Critical Paths under _main in BANK7
;;
;;   None.
;;
;; Critical Paths under _isr in BANK7
;;
;;   None.
;;
;; Critical Paths under _main in BANK8
;;
;;   None.
;;
;; Critical Paths under _isr in BANK8
;;
;;   None.
;;
;; Critical Paths under _main in BANK9
;;
;;   None.
;;
;; Critical Paths under _isr in BANK9
;;
;;   None.
;;
;; Critical Paths under _main in BANK10
;;
;;   None.
;;
;; Critical Paths under _isr in BANK10
;;
;;   None.
;;
;; Critical Paths under _main in BANK11
;;
;;   None.
;;
;; Critical Paths under _isr in BANK11
;;
;;   None.
;;
;; Critical Paths under _main in BANK12
;;
;;   None.
;;
;; Critical Paths under _isr in BANK12
;;
;;   None.

;;
;;Main: autosize = 0, tempsize = 5, incstack = 0, save=0
;;

;;
;;Call Graph Tables:
;;
;; ---------------------------------------------------------------------------------
;; (Depth) Function   	        Calls       Base Space   Used Autos Params    Refs
;; ---------------------------------------------------------------------------------
;; (0) _main                                                 5     5      0     114
;;                                              7 COMMON     5     5      0
;;                                              0 BANK0      4     4      0
;;                               _pick
;;                              _scale
;;                              _first
;; ---------------------------------------------------------------------------------
;; (1) _scale                                                2     0      2      52
;;                                              1 COMMON     6     4      2
;;                               _pick (ARG)
;; ---------------------------------------------------------------------------------
;; (1) _pick                                                 0     0      0       8
;;                                              0 COMMON     1     1      0
;; ---------------------------------------------------------------------------------
;; (1) _first                                                2     0      2       8
;;                                              0 COMMON     3     1      2
;; ---------------------------------------------------------------------------------
;; Estimated maximum stack depth 1
;; ---------------------------------------------------------------------------------
;; ---------------------------------------------------------------------------------
;; (Depth) Function   	        Calls       Base Space   Used Autos Params    Refs
;; ---------------------------------------------------------------------------------
;; (2) _isr                                                  0     0      0       0
;; ---------------------------------------------------------------------------------
;; Estimated maximum stack depth 2
;; ---------------------------------------------------------------------------------

;; Call Graph Graphs:
;; _main (ROOT)
;;   _pick
;;   _scale
;;     _pick (ARG)
;;   _first
;;
;; _isr (ROOT)
;;

;; Address spaces:
;;Name               Size   Autos  Total    Cost      Usage
;;BIGRAM             3F0      0       0       0        0.0%
;;EEDATA             100      0       0       0        0.0%
;;NULL                 0      0       0       0        0.0%
;;CODE                 0      0       0       0        0.0%
;;BITCOMMON            E      0       0       1        0.0%
;;BITSFR0              0      0       0       1        0.0%
;;SFR0                 0      0       0       1        0.0%
;;COMMON               E      C       C       2       85.7%
;;BITSFR1              0      0       0       2        0.0%
;;SFR1                 0      0       0       2        0.0%
;;BITSFR2              0      0       0       3        0.0%
;;SFR2                 0      0       0       3        0.0%
;;STACK                0      0       0       3        0.0%
;;BITSFR3              0      0       0       4        0.0%
;;SFR3                 0      0       0       4        0.0%
;;ABS                  0      0       0       4        0.0%
;;BITBANK0            50      0       0       5        0.0%
;;BITSFR4              0      0       0       5        0.0%
;;SFR4                 0      0       0       5        0.0%
;;BANK0               50      4       A       6       12.5%
;;BITSFR5              0      0       0       6        0.0%
;;SFR5                 0      0       0       6        0.0%
;;BITBANK1            50      0       0       7        0.0%
;;BITSFR6              0      0       0       7        0.0%
;;SFR6                 0      0       0       7        0.0%
;;BANK1               50      0       0       8        0.0%
;;BITSFR7              0      0       0       8        0.0%
;;SFR7                 0      0       0       8        0.0%
;;BITBANK2            50      0       0       9        0.0%
;;BITSFR8              0      0       0       9        0.0%
;;SFR8                 0      0       0       9        0.0%
;;BANK2               50      0       0      10        0.0%
;;BITSFR9              0      0       0      10        0.0%
;;SFR9                 0      0       0      10        0.0%
;;BITBANK3            50      0       0      11        0.0%
;;BITSFR10             0      0       0      11        0.0%
;;SFR10                0      0       0      11        0.0%
;;BANK3               50      0       0      12        0.0%
;;BITSFR11             0      0       0      12        0.0%
;;SFR11                0      0       0      12        0.0%
;;BITBANK4            50      0       0      13        0.0%
;;BITSFR12             0      0       0      13        0.0%
;;SFR12                0      0       0      13        0.0%
;;BANK4               50      0       0      14        0.0%
;;BITBANK5            50      0       0      15        0.0%
;;BANK5               50      0       0      16        0.0%
;;BITBANK6            50      0       0      17        0.0%
;;BANK6               50      0       0      18        0.0%
;;BITBANK7            50      0       0      19        0.0%
;;BANK7               50      0       0      20        0.0%
;;BITBANK8            50      0       0      21        0.0%
;;BANK8               50      0       0      22        0.0%
;;BITBANK9            50      0       0      23        0.0%
;;BANK9               50      0       0      24        0.0%
;;BITBANK10           50      0       0      25        0.0%
;;BANK10              50      0       0      26        0.0%
;;BITBANK11           50      0       0      27        0.0%
;;BANK11              50      0       0      28        0.0%
;;BITBANK12           30      0       0      29        0.0%
;;BANK12              30      0       0      30        0.0%
;;DATA                 0      0      16      31        0.0%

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
;;  j               1    3[BANK0 ] unsigned char 
;; Return value:  Size  Location     Type
;;                  2    0[None  ] int 
;; Registers used:
;;		wreg, fsr0l, fsr0h, fsr1l, fsr1h, status,2, status,0, btemp+1, pclath, cstack
;; Tracked objects:
;;		On entry : 17F/0
;;		On exit  : 17F/0
;;		Unchanged: 80/0
;; Data sizes:     COMMON   BANK0   BANK1   BANK2   BANK3   BANK4   BANK5   BANK6   BANK7   BANK8   BANK9  BANK10  BANK11  BANK12
;;      Params:         0       0       0       0       0       0       0       0       0       0       0       0       0       0
;;      Locals:         0       4       0       0       0       0       0       0       0       0       0       0       0       0
;;      Temps:          5       0       0       0       0       0       0       0       0       0       0       0       0       0
;;      Totals:         5       4       0       0       0       0       0       0       0       0       0       0       0       0
;;Total ram usage:        9 bytes
;; Hardware stack levels required when called:    2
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
	opt	stack 14
; Regs used in _main: [allreg]
l459:
	line	47
l461:
;funcs.c: 46: unsigned char j;
;funcs.c: 47: for (j = 0; j < 4; j++)
	clrf	main@j
	line	48
l463:
;funcs.c: 48: total += scale(pick(j), 3);
	movf	main@j,w
	fcall	_pick
	movwf	_main$326
;funcs.c: 48: total += scale(pick(j), 3);
	movlw	low(03h)
	movwf	?_scale
	clrf	?_scale+1
	movf	_main$326,w
	fcall	_scale
	pagesel	$
	movf	(?_scale+0),w
	addwf	_total,f
	movf	(?_scale+1),w
	addwfc	_total+1,f
l465:
	incf	main@j,f
l467:
	movlw	04h
	subwf	main@j,w
	skipc
	goto	l463
	line	49
l469:
;funcs.c: 49: total += first(&ticks) + first(table);
	movlw	low(_ticks)
	fcall	_first
	movwf	_main$327
	clrf	_main$327+1
;funcs.c: 49: total += first(&ticks) + first(table);
	movlw	low(_table)
	fcall	_first
	movwf	(??_main+0)
	movwf	(??_main+1)
	clrf	(??_main+2)
	movwf	(??_main+3)
	movf	(??_main+2),w
	movwf	(??_main+4)
	movf	_main$327,w
	addwf	(??_main+3),f
	movf	_main$327+1,w
	addwfc	(??_main+4),f
	movf	(??_main+3),w
	addwf	_total,f
	movf	(??_main+4),w
	addwfc	_total+1,f
	line	51
l471:
;funcs.c: 51: INTCON |= 0x80;
	bsf	11,7
	line	54
l35:
	global	start
	ljmp	start
	opt stack 0
GLOBAL	__end_of_main
	__end_of_main:
;; =============== function _main ends ============

	signat	_main,66
	global	_scale
psect	text55,local,class=CODE,delta=2
global __ptext55
__ptext55:

;; *************** function _scale *****************
;; Defined at:
;;		line 14 in file "funcs.c"
;; Parameters:    Size  Location     Type
;;  n               1    wreg     unsigned char 
;;  k               2    1[COMMON] unsigned int 
;; Auto vars:     Size  Location     Type
;;  acc             2    4[COMMON] unsigned int 
;;  i               1    6[COMMON] unsigned char 
;; Return value:  Size  Location     Type
;;                  2    1[COMMON] unsigned int 
;; Registers used:
;;		wreg, status,2, status,0
;; Tracked objects:
;;		On entry : 17F/0
;;		On exit  : 17F/0
;;		Unchanged: 80/0
;; Data sizes:     COMMON   BANK0   BANK1   BANK2   BANK3   BANK4   BANK5   BANK6   BANK7   BANK8   BANK9  BANK10  BANK11  BANK12
;;      Params:         2       0       0       0       0       0       0       0       0       0       0       0       0       0
;;      Locals:         4       0       0       0       0       0       0       0       0       0       0       0       0       0
;;      Temps:          0       0       0       0       0       0       0       0       0       0       0       0       0       0
;;      Totals:         6       0       0       0       0       0       0       0       0       0       0       0       0       0
;;Total ram usage:        6 bytes
;; Hardware stack levels used:    1
;; Hardware stack levels required when called:    1
;; This function calls:
;;		Nothing
;; This function is called by:
;;		_main
;; This function uses a non-reentrant model
;;
psect	text55
	file	"funcs.c"
	line	14
	global	__size_of_scale
	__size_of_scale	equ	__end_of_scale-_scale
_scale:
	opt	stack 14
; Regs used in _scale: [wreg+status,2+status,0]
;scale@n stored from wreg
	movwf	scale@n
l413:
	line	15
l415:
;funcs.c: 15: unsigned int acc = 0;
	clrf	scale@acc
	clrf	scale@acc+1
	line	17
;funcs.c: 16: unsigned char i;
;funcs.c: 17: for (i = 0; i < n; i++)
	clrf	scale@i
	goto	l421
	line	18
l417:
;funcs.c: 18: acc += k;
	movf	scale@k,w
	addwf	scale@acc,f
	movf	scale@k+1,w
	addwfc	scale@acc+1,f
l419:
	incf	scale@i,f
l421:
	movf	scale@n,w
	subwf	scale@i,w
	skipc
	goto	l417
	line	19
l423:
;funcs.c: 19: return acc;
	movf	scale@acc,w
	movwf	?_scale
	movf	scale@acc+1,w
	movwf	?_scale+1
	line	20
l14:
	return
	opt stack 0
GLOBAL	__end_of_scale
	__end_of_scale:
;; =============== function _scale ends ============

	signat	_scale,8298
	global	_pick
psect	text57,local,class=CODE,delta=2
global __ptext57
__ptext57:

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
;; Data sizes:     COMMON   BANK0   BANK1   BANK2   BANK3   BANK4   BANK5   BANK6   BANK7   BANK8   BANK9  BANK10  BANK11  BANK12
;;      Params:         0       0       0       0       0       0       0       0       0       0       0       0       0       0
;;      Locals:         1       0       0       0       0       0       0       0       0       0       0       0       0       0
;;      Temps:          0       0       0       0       0       0       0       0       0       0       0       0       0       0
;;      Totals:         1       0       0       0       0       0       0       0       0       0       0       0       0       0
;;Total ram usage:        1 bytes
;; Hardware stack levels used:    1
;; Hardware stack levels required when called:    1
;; This function calls:
;;		Nothing
;; This function is called by:
;;		_main
;; This function uses a non-reentrant model
;;
psect	text57
	file	"funcs.c"
	line	23
	global	__size_of_pick
	__size_of_pick	equ	__end_of_pick-_pick
_pick:
	opt	stack 14
; Regs used in _pick: [wreg-fsr0h+status,2+status,0+pclath]
;pick@c stored from wreg
	movwf	pick@c
l427:
;funcs.c: 24: switch (c) {
	goto	l447
	line	25
l429:
	movlw	0Ah
	goto	l19
	line	26
l433:
	movlw	014h
	goto	l19
	line	27
l437:
	movlw	032h
	goto	l19
	line	28
l441:
	movlw	0
	goto	l19
	line	29
l447:
	movf	pick@c,w
; Switch size 1, requested type "space"
; Number of cases is 3, Range of values is 1 to 5
; switch strategies available:
; Name         Bytes Cycles
; simple_byte    10     6 (average)
; direct_byte    29    19 (fixed)
;	Chosen strategy is simple_byte

	xorlw	1^0	; case 1
	skipnz
	goto	l429
	xorlw	2^1	; case 2
	skipnz
	goto	l433
	xorlw	5^2	; case 5
	skipnz
	goto	l437
	goto	l441
	line	30
l19:
	return
	opt stack 0
GLOBAL	__end_of_pick
	__end_of_pick:
;; =============== function _pick ends ============

	signat	_pick,4201
	global	_first
psect	text59,local,class=CODE,delta=2
global __ptext59
__ptext59:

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
;;		Unchanged: 80/0
;; Data sizes:     COMMON   BANK0   BANK1   BANK2   BANK3   BANK4   BANK5   BANK6   BANK7   BANK8   BANK9  BANK10  BANK11  BANK12
;;      Params:         2       0       0       0       0       0       0       0       0       0       0       0       0       0
;;      Locals:         1       0       0       0       0       0       0       0       0       0       0       0       0       0
;;      Temps:          0       0       0       0       0       0       0       0       0       0       0       0       0       0
;;      Totals:         3       0       0       0       0       0       0       0       0       0       0       0       0       0
;;Total ram usage:        3 bytes
;; Hardware stack levels used:    1
;; Hardware stack levels required when called:    1
;; This function calls:
;;		Nothing
;; This function is called by:
;;		_main
;; This function uses a non-reentrant model
;;
psect	text59
	file	"funcs.c"
	line	33
	global	__size_of_first
	__size_of_first	equ	__end_of_first-_first
_first:
	opt	stack 14
; Regs used in _first: [wreg-fsr0h+status,2+status,0]
;first@p stored from wreg
l449:
	line	34
l451:
;funcs.c: 34: return *p;
	movwf	fsr0l
	clrf fsr0h	
	movf	indf0,w
	line	35
l26:
	return
	opt stack 0
GLOBAL	__end_of_first
	__end_of_first:
;; =============== function _first ends ============

	signat	_first,4201
	global	_isr
psect	intentry

;; *************** function _isr *****************
;; Defined at:
;;		line 39 in file "funcs.c"
;; Parameters:    Size  Location     Type
;;		None
;; Auto vars:     Size  Location     Type
;;		None
;; Return value:  Size  Location     Type
;;		None               void
;; Registers used:
;;		status,2, status,0
;; Tracked objects:
;;		On entry : 0/0
;;		On exit  : 1F/0
;;		Unchanged: 1E0/0
;; Data sizes:     COMMON   BANK0   BANK1   BANK2   BANK3   BANK4   BANK5   BANK6   BANK7   BANK8   BANK9  BANK10  BANK11  BANK12
;;      Params:         0       0       0       0       0       0       0       0       0       0       0       0       0       0
;;      Locals:         0       0       0       0       0       0       0       0       0       0       0       0       0       0
;;      Temps:          0       0       0       0       0       0       0       0       0       0       0       0       0       0
;;      Totals:         0       0       0       0       0       0       0       0       0       0       0       0       0       0
;;Total ram usage:        0 bytes
;; Hardware stack levels used:    1
;; This function calls:
;;		Nothing
;; This function is called by:
;;		Interrupt level 1
;; This function uses a non-reentrant model
;;
psect	intentry
	file	"funcs.c"
	line	39
	global	__size_of_isr
	__size_of_isr	equ	__end_of_isr-_isr
_isr:
	opt	stack 14
; Regs used in _isr: [status]
	pagesel	$
i1l455:
	line	40
i1l457:
;funcs.c: 40: ticks++;
	movlb 0	; select bank0
	incf	_ticks,f
	line	41
i1l29:
	retfie
	opt stack 0
GLOBAL	__end_of_isr
	__end_of_isr:
;; =============== function _isr ends ============

	signat	_isr,88
	global	btemp
	btemp set 07Eh

	DABS	1,126,2	;btemp
	global	wtemp0
	wtemp0 set btemp
	end
