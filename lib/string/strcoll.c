#include <string.h>

/* One locale only: collation is the order of the character codes. */
int strcoll(const char *a, const char *b)
{
    return strcmp(a, b);
}
