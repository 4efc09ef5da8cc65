#include <ctype.h>

int tolower(int c)
{
    unsigned int u = (unsigned int)c;

    return u >= 'A' && u <= 'Z' ? (int)(u + ('a' - 'A')) : c;
}
