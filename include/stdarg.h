#ifndef _STDARG_H_
#define _STDARG_H_

/* The unnamed arguments of a variadic function follow its named ones in its
   parameter area. The code generator replaces the two calls below: the first
   by the address of the first unnamed argument, the second by a step of the
   argument pointer over one argument of the type its null pointer points to
   (a pointer, not a value, so that the type may be a structure). */
typedef unsigned char *va_list;

extern void *__va_start(void);
extern void *__va_arg(va_list, ...);
#pragma inline(__va_start)
#pragma inline(__va_arg)

#define va_start(ap, last) ((ap) = (va_list)__va_start())
#define va_arg(ap, type) (*(type *)__va_arg((ap), (type *)0))
#define va_end(ap) ((void)0)

#endif
