/* Shared by multifile.c and its further sources parts/uart.c and
   parts/timebase.c. */
#ifndef APP_H
#define APP_H

#define TXSIZE 16

extern unsigned char tx_buf[TXSIZE];
extern unsigned char tx_len;
extern volatile unsigned long millis;
extern const char banner[];

void uart_putc(char c);
void uart_puts(const char *s);
void uart_hex(unsigned char v);
void tick(unsigned int ms);
unsigned long elapsed(unsigned long since);

#endif
