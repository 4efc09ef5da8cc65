#include <ctype.h>

int isprint(int c)
{
    unsigned int u = (unsigned int)c;

    return u >= ' ' && u < 127;
}
