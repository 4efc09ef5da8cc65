#include <stdlib.h>

static unsigned long rand_state = 1;

/* A linear congruential sequence; the high bits are the better ones. */
int rand(void)
{
    rand_state = rand_state * 1103515245UL + 12345UL;
    return (int)((unsigned int)(rand_state >> 16) & 0x7FFF);
}

void srand(unsigned int seed)
{
    rand_state = seed;
}
