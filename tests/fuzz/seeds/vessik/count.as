; Counts down from 10 and adds the counts up (10+9+...+1 = 55) in _total.
; Build: korrin --chip=QL14C80 count.as
	psect	maintext,class=CODE,delta=2
	psect	vars,class=BANK0,space=1
	global	_main,_total,start_initialization
_count:	ds	1
_total:	ds	1
	psect	maintext
; The start-up module jumps here; a C program gets this from the compiler
; (clearing and initialising RAM), an assembly program goes straight on.
start_initialization:
_main:
	banksel	_count
	movlw	10
	movwf	_count&7Fh
	clrw
loop:
	addwf	_count&7Fh,w
	decfsz	_count&7Fh,f
	goto	loop
	movwf	_total&7Fh
done:
	goto	done
