/* Adds a byte to a word and keeps a flag of the result: a first C program
   for korrin (its results are volatile, so the compiler keeps them for a
   debugger or the simulator to read). Build: korrin --chip=QL14C80 add.c */
unsigned char step = 3;
volatile unsigned int total;
volatile unsigned char big;

void main(void)
{
    total = step + 1000;
    if (total == 1003)
        big = 1;
    for (;;)
        ;
}
