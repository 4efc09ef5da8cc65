/* e2e: runs=always bit variables as firmware uses them: set from masks of
   a port byte, in conditional expressions, added to counters, as array
   indexes, set from a function's result, written to pin bits, and pins tested
   with masks of a variable bit number */
#include <qel.h>
#include "e2e.h"
#if defined(_QEL12)
#define PORT GPIO
#define PIN1 GP1
#else
#define PORT PORTB
#define PIN1 RB1
#endif
static bit a, b, c;
static unsigned char cnt, tab[2] = {5, 9};
static volatile unsigned char vin = 0x12;
static unsigned char flag_of(unsigned char x) { return x > 3; }
static unsigned char count_set(unsigned char v)
{
    unsigned char n = 0, i;
    for (i = 0; i < 8; i++)
        n += (v >> i) & 1;
    return n;
}
int main(void)
{
    unsigned char k = 4;
    a = vin & 0x10;
    b = vin & 0x01;
    CHECK(1, a && !b);
    c = a ? !b : b;
    CHECK(2, c);
    cnt = 3;
    cnt += a;
    cnt -= b;
    cnt += c + a;
    CHECK(3, cnt == 6);
    CHECK(4, tab[a] == 9 && tab[b] == 5);
    b = flag_of(k);
    CHECK(5, b && !flag_of(2));
    a = a && !b;
    CHECK(6, !a);
    PORT = 0;
    PIN1 = b;
    CHECK(7, PORT == 2 && count_set(PORT) == 1);
    PIN1 = a;
    CHECK(8, PORT == 0);
    for (k = 0; k < 3; k++) {
        c = !c;
        if (c)
            PORT |= (unsigned char)(1 << k);
    }
    CHECK(9, PORT == 0x02 && !c);
    b = (PORT & (1 << 1)) != 0;
    a = !(PORT & (1 << k));
    CHECK(10, b && a);
    e2e_finish();
    return 0;
}
