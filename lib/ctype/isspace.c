#include <ctype.h>

int isspace(int c)
{
    unsigned int u = (unsigned int)c;

    return u == ' ' || (u >= '\t' && u <= '\r');
}
