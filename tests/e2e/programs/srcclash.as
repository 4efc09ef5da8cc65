; The assembly source of srcclash.c, which has its name.
	psect	srcclash,local,class=CODE,delta=2
	global	_seven,?_seven
_seven:
	retlw	7
	psect	srcclashvars,class=BANK0,space=1
?_seven:	ds	1
