; Routines of asmcall.c that call back into C. The convention is the
; compiler's: the first byte argument in W, the others in the callee's
; parameter area ?_name from offset 0, a byte result in W, a wider one in
; the parameter area.
	psect	asmcb,local,class=CODE,delta=2
	global	_asm_scale2,?_asm_scale2,_asm_peek,?_asm_peek
	global	_c_scale,?_c_scale,_c_base,_c_hits

; unsigned int asm_scale2(unsigned char k): c_scale(k, c_base) + c_scale(k + 1, c_base)
_asm_scale2:
	banksel	sc_k
	movwf	sc_k&7Fh
	; first call: c_scale(k, c_base)
	banksel	_c_base
	movf	_c_base&7Fh,w
	banksel	?_c_scale
	movwf	?_c_scale&7Fh
	banksel	_c_base
	movf	(_c_base+1)&7Fh,w
	banksel	?_c_scale
	movwf	(?_c_scale+1)&7Fh
	banksel	sc_k
	movf	sc_k&7Fh,w
	fcall	_c_scale
	pagesel	$
	banksel	?_c_scale
	movf	?_c_scale&7Fh,w
	banksel	sc_lo
	movwf	sc_lo&7Fh
	banksel	?_c_scale
	movf	(?_c_scale+1)&7Fh,w
	banksel	sc_hi
	movwf	sc_hi&7Fh
	; second call: c_scale(k + 1, c_base)
	banksel	_c_base
	movf	_c_base&7Fh,w
	banksel	?_c_scale
	movwf	?_c_scale&7Fh
	banksel	_c_base
	movf	(_c_base+1)&7Fh,w
	banksel	?_c_scale
	movwf	(?_c_scale+1)&7Fh
	banksel	sc_k
	incf	sc_k&7Fh,w
	fcall	_c_scale
	pagesel	$
	; result = first + second
	banksel	?_c_scale
	movf	?_c_scale&7Fh,w
	banksel	sc_lo
	addwf	sc_lo&7Fh,f
	btfsc	3,0
	incf	sc_hi&7Fh,f
	banksel	?_c_scale
	movf	(?_c_scale+1)&7Fh,w
	banksel	sc_hi
	addwf	sc_hi&7Fh,f
	movf	sc_lo&7Fh,w
	banksel	?_asm_scale2
	movwf	?_asm_scale2&7Fh
	banksel	sc_hi
	movf	sc_hi&7Fh,w
	banksel	?_asm_scale2
	movwf	(?_asm_scale2+1)&7Fh
	return

; unsigned char asm_peek(void): c_hits + 1
_asm_peek:
	banksel	_c_hits
	incf	_c_hits&7Fh,w
	return

	psect	asmcbvars,class=BANK0,space=1
?_asm_scale2:	ds	2
; The C side names the parameter area of every routine it calls.
?_asm_peek:
sc_k:	ds	1
sc_lo:	ds	1
sc_hi:	ds	1
