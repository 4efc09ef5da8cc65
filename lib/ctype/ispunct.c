#include <ctype.h>

int ispunct(int c)
{
    unsigned int u = (unsigned int)c;

    return (u > ' ' && u < '0') || (u > '9' && u < 'A') || (u > 'Z' && u < 'a') || (u > 'z' && u < 127);
}
