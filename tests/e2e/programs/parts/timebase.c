/* The time base of multifile.c. */
#include "../app.h"

volatile unsigned long millis;

void tick(unsigned int ms)
{
    millis += ms;
}

unsigned long elapsed(unsigned long since)
{
    return millis - since;
}
