/* The transmit side of multifile.c: bytes collected in a buffer. */
#include "../app.h"

unsigned char tx_buf[TXSIZE];

void uart_putc(char c)
{
    if (tx_len < TXSIZE)
        tx_buf[tx_len++] = c;
}

void uart_puts(const char *s)
{
    while (*s)
        uart_putc(*s++);
}

void uart_hex(unsigned char v)
{
    static const char hex[] = "0123456789abcdef";
    uart_putc(hex[v >> 4]);
    uart_putc(hex[v & 15]);
}
