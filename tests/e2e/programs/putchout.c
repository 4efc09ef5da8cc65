/* e2e: runs=always families=qel14,qel14e printf through the program's putch into a line buffer,
   the way firmware writes to a serial port: integers, strings, %x, %u, %ld,
   widths and padding */
#include <stdio.h>
#include <string.h>
#include "e2e.h"

static char line[20];
static unsigned char pos;

void putch(char c)
{
    if (pos < sizeof line - 1)
        line[pos++] = c;
    line[pos] = 0;
}

static void clear(void)
{
    pos = 0;
    line[0] = 0;
}

volatile int temp = -42;
volatile unsigned int adc = 1023;
volatile long uptime = 123456L;
volatile unsigned char status = 0x3C;

int main(void)
{
    int n;

    clear();
    n = printf("T=%d", temp);
    CHECK(1, n == 5 && strcmp(line, "T=-42") == 0);
    clear();
    printf("%u", adc);
    CHECK(2, strcmp(line, "1023") == 0);
    clear();
    printf("%x %X", status, 0xBEEF);
    CHECK(3, strcmp(line, "3c BEEF") == 0);
    clear();
    printf("%ld", uptime);
    CHECK(4, strcmp(line, "123456") == 0);
    clear();
    printf("[%5d]", temp);
    CHECK(5, strcmp(line, "[  -42]") == 0);
    clear();
    printf("[%-4u]", 7u);
    CHECK(6, strcmp(line, "[7   ]") == 0);
    clear();
    printf("%04x", 0x1f);
    CHECK(7, strcmp(line, "001f") == 0);
    clear();
    printf("%s:%c", "ok", '!');
    CHECK(8, strcmp(line, "ok:!") == 0);
    clear();
    printf("%lu", 4000000000UL);
    CHECK(9, strcmp(line, "4000000000") == 0);
    clear();
    printf("%05ld", -12L);
    CHECK(10, strcmp(line, "-0012") == 0);
    clear();
    puts("hi");
    CHECK(11, strcmp(line, "hi\n") == 0);
    clear();
    printf("%lx", 0x12345678UL);
    CHECK(12, strcmp(line, "12345678") == 0);
    e2e_finish();
    return 0;
}
