/* A conditional statement over a 16-bit sum of an initialised byte: the
   check is taken and skipped on every family.
   e2e: runs=always */
volatile unsigned char e2e_fail;
volatile unsigned char e2e_done;
unsigned char three = 3, four = 4;
unsigned int sum;

void main(void)
{
    sum = three + 1000;
    if (sum != 1003)
        e2e_fail = 1;
    sum = four + 1000;
    if (sum == 1003)
        e2e_fail = 2;
    e2e_done = 0xA5;
    for (;;)
        ;
}
