#include <ctype.h>

int isalpha(int c)
{
    unsigned int u = (unsigned int)c;

    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
