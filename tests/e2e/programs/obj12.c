/* e2e: families=qel12 clib=object runs=always
   A Qel12 program linked against the object C library. A Qel12 call reaches
   only the first half of a page, so the program enters each library
   function through the stub its module gives it; strings in RAM and in
   program memory go through the same two-byte pointer parameter. The
   library's frames do not share memory with the program's, so only a few
   small functions fit the chip. */
#include <stdlib.h>
#include <ctype.h>
#include <string.h>
#include "e2e.h"

volatile int minus = -77;
volatile unsigned char q = 'q';
char buf[6] = "abc";
const char rom_text[] = "hello";

void main(void)
{
    CHECK(1, abs(minus) == 77 && abs(6) == 6);
    CHECK(2, toupper(q) == 'Q' && toupper('1') == '1');
    CHECK(3, isdigit('7') && !isdigit(q));
    /* A two-byte pointer parameter takes RAM and program memory alike. */
    CHECK(4, strlen(buf) == 3 && strlen(rom_text) == 5);
    /* A one-byte first argument goes to the parameter area, not in W. */
    memset(buf, 'x', 2);
    CHECK(5, buf[0] == 'x' && buf[1] == 'x' && buf[2] == 'c');
    e2e_finish();
}
