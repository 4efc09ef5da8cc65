/* e2e: runs=always special function registers and bits through the chip
   header's names (interrupt enables, carry), output bits set, cleared,
   toggled and tested with masks in a shadow byte at a fixed address, bit
   variables placed on its bits, bit twiddling of bytes and words */
#include <qel.h>
#include "e2e.h"

/* The simulator has no port pins: the outputs go through a shadow byte at
   a fixed address, written to the port in one go as firmware often does. */
#define LEDPORT port_shadow
#define LEDPORT_ADDR 0x030
static volatile unsigned char port_shadow @ LEDPORT_ADDR;

#define LED_RED   (1u << 0)
#define LED_GREEN (1u << 3)
#define BUZZER    (1u << 7)

static volatile bit red_pin @ (LEDPORT_ADDR * 8 + 0);
static volatile bit buzzer_pin @ (LEDPORT_ADDR * 8 + 7);
static bit flag_a, flag_b;

static unsigned char count_ones(unsigned char v)
{
    unsigned char n = 0;
    while (v) {
        v &= v - 1;
        n++;
    }
    return n;
}

static unsigned char reverse(unsigned char v)
{
    unsigned char r = 0, i;
    for (i = 0; i < 8; i++) {
        r = (r << 1) | (v & 1);
        v >>= 1;
    }
    return r;
}

int main(void)
{
    unsigned char shadow;
    unsigned int word = 0x1234;

#ifndef _QEL12
    /* Interrupt enables by their bit names, the global one left off. */
    T0IE = 1;
    PEIE = 1;
    CHECK(1, (INTCON & 0x60) == 0x60 && !GIE);
    T0IE = 0;
    INTCON &= ~0x40;
    CHECK(16, (INTCON & 0x60) == 0);
#endif
    LEDPORT = 0;
    LEDPORT |= LED_GREEN;
    CHECK(2, LEDPORT == 0x08);
    LEDPORT ^= LED_GREEN | LED_RED;
    CHECK(3, LEDPORT == 0x01);
    CHECK(4, red_pin == 1 && buzzer_pin == 0);
    buzzer_pin = 1;
    CHECK(5, LEDPORT == 0x81);
    red_pin = 0;
    CHECK(6, (LEDPORT & LED_RED) == 0 && (LEDPORT & BUZZER) != 0);
    if (LEDPORT & BUZZER)
        LEDPORT &= ~BUZZER;
    CHECK(7, LEDPORT == 0);

    CARRY = 1;
    shadow = STATUS & 1;
    CHECK(8, shadow == 1);

    flag_a = 1;
    flag_b = !flag_a;
    CHECK(9, flag_a && !flag_b);
    flag_b = flag_a;
    CHECK(10, flag_b);

    CHECK(11, count_ones(0xB5) == 5);
    CHECK(12, reverse(0x01) == 0x80 && reverse(0xB4) == 0x2D);
    word = (word << 4) | (word >> 12);            /* rotate left by 4 */
    CHECK(13, word == 0x2341);
    CHECK(14, (unsigned char)(word >> 8) == 0x23 && (unsigned char)word == 0x41);
    word |= 0x8000;
    word &= ~0x0001u;
    CHECK(15, word == 0xA340);
    e2e_finish();
    return 0;
}
