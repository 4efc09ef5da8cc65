#endasm
#asm
#asm
mov
#endasm
y
