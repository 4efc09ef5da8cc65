#include <ctype.h>

int isdigit(int c)
{
    unsigned int u = (unsigned int)c;

    return u >= '0' && u <= '9';
}
