/* Runs the hand-written crc8 over every byte value against the C kernel. */
#include "e2e.h"

unsigned char crc;
extern void crc8(unsigned char b);

static unsigned char ref(unsigned char c, unsigned char b)
{
    unsigned char i;
    c ^= b;
    for (i = 0; i < 8; i++) {
        if (c & 0x80)
            c = (c << 1) ^ 0x07;
        else
            c <<= 1;
    }
    return c;
}

int main(void)
{
    unsigned int k;
    unsigned char want = 0;
    crc = 0;
    for (k = 0; k < 256; k++) {
        crc8((unsigned char)k);
        want = ref(want, (unsigned char)k);
        CHECK(1, crc == want);
    }
    /* "123456789" from zero: 0xF4. */
    crc = 0;
    for (k = 0; k < 9; k++)
        crc8((unsigned char)('1' + k));
    CHECK(2, crc == 0xF4);
    e2e_finish();
    return 0;
}
