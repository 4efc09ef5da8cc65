#include <stdlib.h>

/* The digits are read by __strtoul (shared with strtol), a module of its
   own: the two frames together do not fit a Qel12 bank beside each other. */
extern unsigned long __strtoul(const char *s, char **end, int base, unsigned char *flags);

unsigned long strtoul(const char *s, char **end, int base)
{
    unsigned char flags;
    unsigned long v = __strtoul(s, end, base, &flags);

    /* a minus negates in unsigned arithmetic, but not the overflow value */
    return flags == 1 ? 0 - v : v;
}
