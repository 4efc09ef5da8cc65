
	; Zarvo C Compiler for Qel10/12/16 MCUs V1.0
	; Copyright (C) Zarvo Software. Generated for this build; changes are lost at the next.

	; Auto-generated runtime startup code for final link stage.

	;
	; Compiler options:
	;
	; --chip=CHIP -O prog.hex main.c
	;


	processor	QL12B10

	global	_main,start,_exit,reset_vec
	fnroot	_main
	psect	config,class=CONFIG,delta=2
	psect	idloc,class=IDLOC,delta=2
	psect	code,class=CODE,delta=2
	psect	powerup,class=CODE,delta=2
	psect	reset_vec,class=CODE,delta=2
	psect	maintext,class=CODE,delta=2
	C	set	0
	Z	set	2
	PCL	set	2
	INDF	set	0

	PSECT	checksum,class=CODE,space=0
	GLOBAL	__checksum0
__checksum0:

	PSECT	serial,class=CODE,space=0
	GLOBAL	__serial0
__serial0:

	STATUS	equ	3
	FSR	equ	4
OSCCAL	equ	0x5

	psect	reset_wrap,class=ENTRY,delta=2
	psect	text,class=CODE,delta=2
	psect	functab,class=ENTRY,delta=2
	psect	init,class=ENTRY,delta=2
	psect	cinit,class=ENTRY,delta=2
	psect	end_init,class=ENTRY,delta=2
	psect	clrtext,class=ENTRY,delta=2
	psect	jmp_tab,class=ENTRY,delta=2
	psect	strings,class=STRING,delta=2

	psect	reset_vec,class=CODE,delta=2
reset_vec:
	movlw 024h	;user defined oscillator calibration value
	psect	reset_wrap
reset_wrap:
	nop	; NOP inserted due to debugger requirements

	clrf FSR
	global powerup

; Power-up routine detected. Jumping to powerup - assumes powerup will jump back to start
	goto	powerup & 0x1FF | (reset_wrap & not 0x1FF)


	psect	init
start
_exit

	; Save the TO, PD bit states before they are cleared by clrwdt instruction
	global	___resetbits
	global	___powerdown
	global	___timeout
	___resetbits	equ	10
	___powerdown	equ	(___resetbits*8)+3
	___timeout	equ	(___resetbits*8)+4
	movf STATUS,w
	movwf ___resetbits
	psect	end_init
	global start_initialization
	ljmp start_initialization	;jump to C runtime clear & initialization

	end	start
