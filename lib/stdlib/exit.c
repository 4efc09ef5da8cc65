#include <stdlib.h>

void exit(int status)
{
    (void)status;
    for (;;)
        ;
}
