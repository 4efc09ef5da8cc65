
	; Zarvo C Compiler for Qel10/12/16 MCUs V1.0
	; Copyright (C) Zarvo Software. Generated for this build; changes are lost at the next.

	; Auto-generated runtime startup code for final link stage.

	;
	; Compiler options:
	;
	; --chip=CHIP -O prog.hex main.c
	;


	processor	QL14A22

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

	OSCCAL	equ	0x8F
	psect	osccal,class=CODE,delta=2
	global	___osccal_val
___osccal_val:
	retlw	0x5C	;user defined oscillator constant
	STATUS	equ	3
	PCLATH	equ	0Ah

	psect	eeprom_data,class=EEDATA,delta=2,space=2
	psect	intentry,class=CODE,delta=2
	psect	functab,class=CODE,delta=2
	global	intlevel0,intlevel1,intlevel2, intlevel3, intlevel4, intlevel5
intlevel0:
intlevel1:
intlevel2:
intlevel3:
intlevel4:
intlevel5:
	psect	init,class=CODE,delta=2
	psect	cinit,class=CODE,delta=2
	psect	text,class=CODE,delta=2
	psect	end_init,class=CODE,delta=2
	psect	clrtext,class=CODE,delta=2
	FSR	set	4
	psect	strings,class=STRING,delta=2

	psect	reset_vec
reset_vec:
	nop	; NOP inserted due to debugger requirements

	global powerup

; Power-up routine detected. Jumping to powerup - assumes powerup will jump back to start
	goto	powerup & 0x7FF | (reset_vec & not 0x7FF)

	; No interrupt routine


	psect	init
start
_exit

	; Save the TO, PD bit states before they are cleared by clrwdt instruction
	global	___resetbits
	global	___powerdown
	global	___timeout
	___resetbits	equ	64
	___powerdown	equ	(___resetbits*8)+3
	___timeout	equ	(___resetbits*8)+4
	movf STATUS,w
	movwf ___resetbits
	psect	end_init
	global start_initialization
	ljmp start_initialization	;jump to C runtime clear & initialization

	end	start
