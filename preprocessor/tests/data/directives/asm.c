before
#asm
    movlw 0FFh   ; a comment
  
	addwf x , f





    return
#endasm   ; end of the block
after
