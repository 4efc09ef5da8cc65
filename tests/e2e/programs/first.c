/* The first program that runs on every family: an initialised and a cleared
   global, byte arithmetic, the results left in e2e_fail and e2e_done.
   e2e: runs=always */
volatile unsigned char e2e_fail;
volatile unsigned char e2e_done;
unsigned char three = 3;
unsigned char zero;

void main(void)
{
    e2e_fail = three - 3 + zero;
    e2e_done = 0xA5;
    for (;;)
        ;
}
