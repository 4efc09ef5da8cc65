#include <ctype.h>

int isalnum(int c)
{
    unsigned int u = (unsigned int)c;

    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
