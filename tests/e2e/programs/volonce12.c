/* e2e: runs=always families=qel12 volatile objects changed in place and a
   volatile index stepped where it is read come out right (volonce.c has
   the interrupt that watches them on the other families) */
#include "e2e.h"
#define VOLONCE_RING 6
#include "volonce_cases.h"

int main(void)
{
    volonce_results();
    e2e_finish();
    return 0;
}
