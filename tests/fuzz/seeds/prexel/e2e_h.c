/* Shared by the end-to-end programs. Each check has a number from 1 to 255;
   the first that fails is kept in e2e_fail. e2e_done is set once main has
   run to its end, which then waits in an idle loop that ends the run. */
#ifndef E2E_H
#define E2E_H

volatile unsigned char e2e_fail;
volatile unsigned char e2e_done;

#define CHECK(n, cond) do { if (!(cond) && e2e_fail == 0) e2e_fail = (n); } while (0)

static void e2e_finish(void)
{
    e2e_done = 0xA5;
    for (;;)
        ;
}

#endif
