/* e2e: runs=always faults found by the random-program tester
   (tests/e2e/randprog) in its later seed ranges, each as the smallest
   program that showed it */
#include "e2e.h"

unsigned char byte = 200;
unsigned int word = 4;
long sink;

/* A comparison that the value known for l0 decides ((unsigned short long)
   of a byte is never above 0xFFB10C) only once the flow blocks have put that
   value in, converted to long and compared: the conversion of the constant
   it left reached the code rules (712). The branch that is never taken
   splits the function into blocks. */
static long decided_late(void)
{
    int l0;
    l0 = -20212;
    if (0) {
        sink = (word & 0) ? 0 : sink;
    }
    return (long)((long)((unsigned short long)byte > (unsigned short long)l0) ==
                  (long)((unsigned long)(long)word - 4ul));
}

int main(void)
{
    word = 4;
    CHECK(1, decided_late() == 1);
    word = 5;
    CHECK(2, decided_late() == 0);

    e2e_finish();
    return 0;
}
