/* e2e: families=qel12 chip=QL12E25 runs=always
   Pointers read through an index and compared with the address of a
   constant table or a RAM array, on a Qel12 chip with four shared temporary
   bytes: the pointer read goes into a temporary first (it once found no
   rule, 712). */
#include "e2e.h"

const char rom[] = "lmn";
char buf[4] = {'b', 'u', 'f', 0};
const char *names[4];
unsigned char i;

int main(void)
{
    unsigned char n = 0, m = 0;

    names[0] = rom;
    names[1] = buf;
    names[2] = rom + 1;
    names[3] = buf;
    for (i = 0; i < 4; i++)
        if (names[i] == rom || names[i] == buf)
            n++;
    CHECK(1, n == 3);
    for (i = 0; i < 4; i++)
        if (names[i] != buf)
            m++;
    CHECK(2, m == 2);
    i = 2;
    CHECK(3, rom + 1 == names[i] && names[i] != rom);
    i = 1;
    CHECK(4, names[i] == buf && *names[i] == 'b');
    e2e_finish();
    return 0;
}
