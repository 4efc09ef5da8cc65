#define X 1
IFDEF X
ifndef X
  ifdef X
ifdefX
ifdef Y
#undefine X
ifdef X
