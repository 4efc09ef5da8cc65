/* Runs the hand-written copy: counts 0, 1, 7 and 16; bytes past n stay. */
#include "e2e.h"

unsigned char src[16], dst[16];
extern void copy(unsigned char n);

static const unsigned char counts[] = {0, 1, 7, 16};

int main(void)
{
    unsigned char k, i, n;
    for (k = 0; k < sizeof counts; k++) {
        n = counts[k];
        for (i = 0; i < 16; i++) {
            src[i] = (unsigned char)(n * 16 + i + 1);
            dst[i] = 0xEE;
        }
        copy(n);
        for (i = 0; i < 16; i++)
            CHECK(k + 1, dst[i] == (i < n ? src[i] : 0xEE));
    }
    e2e_finish();
    return 0;
}
