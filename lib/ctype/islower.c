#include <ctype.h>

int islower(int c)
{
    unsigned int u = (unsigned int)c;

    return u >= 'a' && u <= 'z';
}
