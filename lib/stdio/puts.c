#include <stdio.h>

int puts(const char *s)
{
    while (*s != 0)
        putch(*s++);
    putch('\n');
    return 0;
}
