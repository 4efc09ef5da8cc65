/* e2e: runs=always families=qel14,qel14e clib=object error=692 a function of
   the object C library that main and the interrupt function both call: it
   keeps its one frame in its own module, so no copy of it can serve the
   interrupt level, and the build stops with a message that names it */
#include <string.h>
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

volatile unsigned char n_isr;
char isr_text[8];
char text[8];

void interrupt isr(void)
{
    memset(isr_text, 'a', 5);
    n_isr++;
}

int main(void)
{
    INTCON |= 0x80;
    memset(text, 'b', 5);
    CHECK(1, text[4] == 'b');
    e2e_finish();
    return 0;
}
