#include <string.h>
#include <errno.h>

char *strerror(int n)
{
    if (n == EDOM)
        return (char *)"argument out of domain";
    if (n == ERANGE)
        return (char *)"result out of range";
    return (char *)"unknown error";
}
