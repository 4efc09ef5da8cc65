#include <ctype.h>

int isxdigit(int c)
{
    unsigned int u = (unsigned int)c;

    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}
