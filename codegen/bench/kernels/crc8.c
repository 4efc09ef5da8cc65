/* CRC-8 (polynomial 0x07) of one byte into a running value. */
unsigned char crc;

void crc8(unsigned char b)
{
    unsigned char i;
    crc ^= b;
    for (i = 0; i < 8; i++) {
        if (crc & 0x80)
            crc = (crc << 1) ^ 0x07;
        else
            crc <<= 1;
    }
}

void main(void) { crc8(0x31); crc8(0x32); }
