#ifndef _STDLIB_H_
#define _STDLIB_H_

#ifndef _SIZE_T_DEFINED
#define _SIZE_T_DEFINED
typedef unsigned int size_t;
#endif
#ifndef _WCHAR_T_DEFINED
#define _WCHAR_T_DEFINED
typedef unsigned short wchar_t;
#endif
#ifndef NULL
#define NULL ((void *)0)
#endif

#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
#define RAND_MAX 32767
#define MB_CUR_MAX 1

typedef struct {
    int quot;
    int rem;
} div_t;
typedef struct {
    long quot;
    long rem;
} ldiv_t;

extern int atoi(const char *s);
extern long atol(const char *s);
extern double atof(const char *s);
extern long strtol(const char *s, char **end, int base);
extern unsigned long strtoul(const char *s, char **end, int base);
extern double strtod(const char *s, char **end);
extern int rand(void);
extern void srand(unsigned int seed);
extern int abs(int n);
extern long labs(long n);
extern div_t div(int num, int den);
extern ldiv_t ldiv(long num, long den);
extern void *bsearch(const void *key, const void *base, size_t count, size_t size,
                     int (*compare)(const void *, const void *));
extern void qsort(void *base, size_t count, size_t size, int (*compare)(const void *, const void *));
/* There is no heap and no operating system: a program that ends, or aborts,
   stops in an endless loop. */
extern void abort(void);
extern void exit(int status);

#endif
