#ifndef _STDIO_H_
#define _STDIO_H_

#ifndef _SIZE_T_DEFINED
#define _SIZE_T_DEFINED
typedef unsigned int size_t;
#endif
#ifndef NULL
#define NULL ((void *)0)
#endif
#define EOF (-1)

/* Output goes to one character at a time through putch, which the program
   supplies (a serial port, a display, a buffer). getch, where a program reads
   input, is the program's too. */
extern void putch(char c);
extern char getch(void);

/* The compiler checks the formats of these calls and builds the printing
   code with only the conversions the program uses. */
#pragma printf_check(printf) const
#pragma printf_check(sprintf) const

extern int printf(const char *format, ...);
extern int sprintf(char *buffer, const char *format, ...);
extern int puts(const char *s);
extern int putchar(int c);

#endif
