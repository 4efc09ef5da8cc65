#include <assert.h>

/* A failed assertion stops the program where a debugger can see it: the
   arguments stay in this routine's parameter area. */
void __assert_fail(const char *expr, const char *file, int line)
{
    (void)expr;
    (void)file;
    (void)line;
    for (;;)
        ;
}
