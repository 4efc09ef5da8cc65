#include <ctype.h>

int isgraph(int c)
{
    unsigned int u = (unsigned int)c;

    return u > ' ' && u < 127;
}
