text
#asm
  mov a
