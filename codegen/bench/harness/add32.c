/* Runs the hand-written add32 over every count 0-4 (carries through all
   four bytes). */
#include "e2e.h"

unsigned long values[4], total;
extern void add32(unsigned char n);

int main(void)
{
    unsigned char n, i;
    unsigned long want;
    values[0] = 0xFFFFFFFFUL;
    values[1] = 1;
    values[2] = 0x00FF00FFUL;
    values[3] = 0x12345678UL;
    for (n = 0; n <= 4; n++) {
        total = 0xA5A5A5A5UL;
        add32(n);
        want = 0;
        for (i = 0; i < n; i++)
            want += values[i];
        CHECK(n + 1, total == want);
    }
    e2e_finish();
    return 0;
}
