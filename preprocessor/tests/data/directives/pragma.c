#define LEVEL 3
#pragma   warning   level    LEVEL
#pragma
#ident "version 1"
after
