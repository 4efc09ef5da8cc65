#include <ctype.h>

int toupper(int c)
{
    unsigned int u = (unsigned int)c;

    return u >= 'a' && u <= 'z' ? (int)(u - ('a' - 'A')) : c;
}
