#include <ctype.h>

int iscntrl(int c)
{
    unsigned int u = (unsigned int)c;

    return u < ' ' || u == 127;
}
