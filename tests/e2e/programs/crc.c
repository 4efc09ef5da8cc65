/* e2e: runs=always CRC-8 and CRC-16 by table and bit by bit, and an
   additive checksum, over const tables in program memory and buffers in
   RAM, with pointers to const and to non-const data passed to the same
   functions */
#include <string.h>
#include "e2e.h"

static const unsigned char crc8_table[16] = {
    0x00, 0x07, 0x0E, 0x09, 0x1C, 0x1B, 0x12, 0x15,
    0x38, 0x3F, 0x36, 0x31, 0x24, 0x23, 0x2A, 0x2D,
};

static const char message[] = "123456789";
static const unsigned char frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};

static unsigned char ram_buf[12];

/* CRC-8, polynomial 0x07, a nibble at a time */
static unsigned char crc8_nib(const unsigned char *p, unsigned char n)
{
    unsigned char crc = 0;
    while (n--) {
        crc ^= *p++;
        crc = (unsigned char)(crc << 4) ^ crc8_table[crc >> 4];
        crc = (unsigned char)(crc << 4) ^ crc8_table[crc >> 4];
    }
    return crc;
}

static unsigned char crc8_bits(const unsigned char *p, unsigned char n)
{
    unsigned char crc = 0, i;
    for (; n; n--, p++) {
        crc ^= *p;
        for (i = 0; i < 8; i++)
            crc = (crc & 0x80) ? (unsigned char)((crc << 1) ^ 0x07) : (unsigned char)(crc << 1);
    }
    return crc;
}

/* CRC-16/CCITT-FALSE */
static unsigned int crc16_ccitt(const unsigned char *p, unsigned char n)
{
    unsigned int crc = 0xFFFF;
    unsigned char i;
    while (n--) {
        crc ^= (unsigned int)*p++ << 8;
        for (i = 0; i < 8; i++) {
            if (crc & 0x8000)
                crc = (crc << 1) ^ 0x1021;
            else
                crc <<= 1;
        }
    }
    return crc;
}

/* CRC-16/MODBUS, reflected */
static unsigned int crc16_modbus(const unsigned char *p, unsigned char n)
{
    unsigned int crc = 0xFFFF;
    unsigned char i;
    while (n--) {
        crc ^= *p++;
        for (i = 8; i; i--)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

static unsigned char checksum(const void *data, unsigned char n)
{
    const unsigned char *p = data;
    unsigned char sum = 0;
    while (n--)
        sum += *p++;
    return (unsigned char)(~sum + 1);
}

static unsigned char sum_all(const unsigned char *p, unsigned char n, unsigned char init)
{
    while (n--)
        init += p[n];
    return init;
}

int main(void)
{
    unsigned int crc;
    unsigned char c, i;
    const unsigned char *src;

    c = crc8_nib((const unsigned char *)message, 9);
    CHECK(1, c == 0xF4);
    CHECK(2, crc8_bits((const unsigned char *)message, 9) == 0xF4);
    CHECK(3, crc16_ccitt((const unsigned char *)message, 9) == 0x29B1);
    crc = crc16_modbus(frame, sizeof frame);
    CHECK(4, crc == 0xCDC5);

    memcpy(ram_buf, message, 9);
    CHECK(5, crc8_nib(ram_buf, 9) == 0xF4 && crc8_bits(ram_buf, 9) == 0xF4);
    CHECK(6, crc16_ccitt(ram_buf, 9) == 0x29B1);

    /* append the MODBUS CRC low byte first: the CRC over all is zero */
    for (i = 0; i < sizeof frame; i++)
        ram_buf[i] = frame[i];
    ram_buf[i++] = (unsigned char)crc;
    ram_buf[i++] = (unsigned char)(crc >> 8);
    CHECK(7, crc16_modbus(ram_buf, i) == 0);

    /* the same function over either kind of memory through one pointer */
    for (i = 0; i < 2; i++) {
        src = i ? ram_buf : frame;
        CHECK(8, checksum(src, 6) == 0xF2);
        CHECK(9, sum_all(src, 6, 0xF2) == 0);
    }
    ram_buf[6] = checksum(ram_buf, 6);
    CHECK(10, sum_all(ram_buf, 7, 0) == 0);
    CHECK(11, checksum(message, 9) == 0x23);
    CHECK(12, checksum(&frame[1], 1) == 0xFD);
    e2e_finish();
    return 0;
}
