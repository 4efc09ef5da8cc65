/* e2e: runs=always families=qel12
   CRC-8, CRC-16 and a reflected CRC-8 worked out by shifting, from a RAM
   buffer and a string in program memory. */
#include "e2e.h"

unsigned char crc8(const unsigned char *p, unsigned char n)
{
    unsigned char crc = 0, i;
    while (n--) {
        crc ^= *p++;
        for (i = 0; i < 8; i++)
            if (crc & 0x80) crc = (crc << 1) ^ 0x07;
            else crc <<= 1;
    }
    return crc;
}

unsigned int crc16(const char *s)
{
    unsigned int crc = 0xFFFF;
    unsigned char i;
    while (*s) {
        crc ^= (unsigned int)(unsigned char)*s++ << 8;
        for (i = 8; i; i--) {
            if (crc & 0x8000) crc = (crc << 1) ^ 0x1021;
            else crc <<= 1;
        }
    }
    return crc;
}

unsigned char ow_crc(unsigned char crc, unsigned char b)
{
    unsigned char i, mix;
    for (i = 0; i < 8; i++) {
        mix = (crc ^ b) & 1;
        crc >>= 1;
        if (mix) crc ^= 0x8C;
        b >>= 1;
    }
    return crc;
}

unsigned char buf[9] = {'1','2','3','4','5','6','7','8','9'};

int main(void)
{
    unsigned char c, i;
    CHECK(1, crc8(buf, 9) == 0xF4);
    CHECK(2, crc16("123456789") == 0x29B1);
    c = 0;
    for (i = 0; i < 9; i++)
        c = ow_crc(c, buf[i]);
    CHECK(3, c == 0xA1);
    CHECK(4, crc8(buf, 0) == 0);
    e2e_finish();
    return 0;
}
