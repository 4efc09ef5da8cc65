#include <ctype.h>

int isupper(int c)
{
    unsigned int u = (unsigned int)c;

    return u >= 'A' && u <= 'Z';
}
