	psect	text,class=CODE,delta=2
	global	_add
_add:
	addlw	1
	return
