
	; Zarvo C Compiler for Qel10/12/16 MCUs V1.0
	; Copyright (C) Zarvo Software. Generated for this build; changes are lost at the next.

	; Auto-generated runtime startup code for prelink stage.

	;
	; Compiler options:
	;
	; --chip=CHIP -O prog.hex main.c
	;


	processor	QL14EA4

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

	STATUS	equ	3
	BSR	equ	8
	PCLATH	equ	0Ah
	psect	eeprom_data,class=EEDATA,delta=2,space=2
	psect	strings,class=STRING,delta=2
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
	INDF0	set	0
	INDF1	set	1
	PCL	set	2
	STATUS	set	3
	FSR0L	set	4
	FSR0H	set	5
	FSR1L	set	6
	FSR1H	set	7
	BSR	set	8
	WREG	set	9
	PCLATH	set	10
	INTCON	set	11

	psect	reset_vec
reset_vec:
	; No powerup routine
	global start

; jump to start
	ljmp	start
	; No interrupt routine


	psect	init
start
_exit
	psect	end_init
	clrf	BSR
	global start_initialization
	ljmp start_initialization	;jump to C runtime clear & initialization

	psect bank0,class=BANK0,space=1
	psect bank1,class=BANK1,space=1
	psect common,class=COMMON,space=1


	end	start
