/* e2e: runs=always with=parts/uart.c,parts/timebase.c a program of three
   source files sharing a header: globals defined in one file and used
   through extern in the others, a const string table, functions across
   modules */
#include <string.h>
#include "app.h"
#include "e2e.h"

const char banner[] = "QEL";
unsigned char tx_len;

int main(void)
{
    unsigned long start;

    uart_puts(banner);
    uart_putc(' ');
    uart_hex(0xA7);
    CHECK(1, tx_len == 6);
    CHECK(2, memcmp(tx_buf, "QEL a7", 6) == 0);
    start = millis;
    tick(1500);
    tick(64000u);
    CHECK(3, elapsed(start) == 65500UL);
    CHECK(4, millis == 65500UL);
    e2e_finish();
    return 0;
}
