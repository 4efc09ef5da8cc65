/* e2e: runs=always families=qel14,qel14e a Modbus-RTU style slave and master: frames built and
   parsed in byte buffers, the CRC-16 (reflected 0xA001) bit by bit, by a
   nibble table and by a 256-entry table in program memory, big-endian
   register words, exception replies and a coil image in a byte (calls four
   deep and a 512-byte table: more return-stack levels and a larger table
   than a Qel12 chip has) */
#include "e2e.h"

typedef unsigned char u8;
typedef unsigned int u16;

#define MY_ADDR 0x11
#define NREGS 4
#define MAXREAD 3

static const u16 crc_nib[16] = {
    0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
    0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400,
};

static const u16 crc_tab[256] = {
    0x0000, 0xC0C1, 0xC181, 0x0140, 0xC301, 0x03C0, 0x0280, 0xC241,
    0xC601, 0x06C0, 0x0780, 0xC741, 0x0500, 0xC5C1, 0xC481, 0x0440,
    0xCC01, 0x0CC0, 0x0D80, 0xCD41, 0x0F00, 0xCFC1, 0xCE81, 0x0E40,
    0x0A00, 0xCAC1, 0xCB81, 0x0B40, 0xC901, 0x09C0, 0x0880, 0xC841,
    0xD801, 0x18C0, 0x1980, 0xD941, 0x1B00, 0xDBC1, 0xDA81, 0x1A40,
    0x1E00, 0xDEC1, 0xDF81, 0x1F40, 0xDD01, 0x1DC0, 0x1C80, 0xDC41,
    0x1400, 0xD4C1, 0xD581, 0x1540, 0xD701, 0x17C0, 0x1680, 0xD641,
    0xD201, 0x12C0, 0x1380, 0xD341, 0x1100, 0xD1C1, 0xD081, 0x1040,
    0xF001, 0x30C0, 0x3180, 0xF141, 0x3300, 0xF3C1, 0xF281, 0x3240,
    0x3600, 0xF6C1, 0xF781, 0x3740, 0xF501, 0x35C0, 0x3480, 0xF441,
    0x3C00, 0xFCC1, 0xFD81, 0x3D40, 0xFF01, 0x3FC0, 0x3E80, 0xFE41,
    0xFA01, 0x3AC0, 0x3B80, 0xFB41, 0x3900, 0xF9C1, 0xF881, 0x3840,
    0x2800, 0xE8C1, 0xE981, 0x2940, 0xEB01, 0x2BC0, 0x2A80, 0xEA41,
    0xEE01, 0x2EC0, 0x2F80, 0xEF41, 0x2D00, 0xEDC1, 0xEC81, 0x2C40,
    0xE401, 0x24C0, 0x2580, 0xE541, 0x2700, 0xE7C1, 0xE681, 0x2640,
    0x2200, 0xE2C1, 0xE381, 0x2340, 0xE101, 0x21C0, 0x2080, 0xE041,
    0xA001, 0x60C0, 0x6180, 0xA141, 0x6300, 0xA3C1, 0xA281, 0x6240,
    0x6600, 0xA6C1, 0xA781, 0x6740, 0xA501, 0x65C0, 0x6480, 0xA441,
    0x6C00, 0xACC1, 0xAD81, 0x6D40, 0xAF01, 0x6FC0, 0x6E80, 0xAE41,
    0xAA01, 0x6AC0, 0x6B80, 0xAB41, 0x6900, 0xA9C1, 0xA881, 0x6840,
    0x7800, 0xB8C1, 0xB981, 0x7940, 0xBB01, 0x7BC0, 0x7A80, 0xBA41,
    0xBE01, 0x7EC0, 0x7F80, 0xBF41, 0x7D00, 0xBDC1, 0xBC81, 0x7C40,
    0xB401, 0x74C0, 0x7580, 0xB541, 0x7700, 0xB7C1, 0xB681, 0x7640,
    0x7200, 0xB2C1, 0xB381, 0x7340, 0xB101, 0x71C0, 0x7080, 0xB041,
    0x5000, 0x90C1, 0x9181, 0x5140, 0x9301, 0x53C0, 0x5280, 0x9241,
    0x9601, 0x56C0, 0x5780, 0x9741, 0x5500, 0x95C1, 0x9481, 0x5440,
    0x9C01, 0x5CC0, 0x5D80, 0x9D41, 0x5F00, 0x9FC1, 0x9E81, 0x5E40,
    0x5A00, 0x9AC1, 0x9B81, 0x5B40, 0x9901, 0x59C0, 0x5880, 0x9841,
    0x8801, 0x48C0, 0x4980, 0x8941, 0x4B00, 0x8BC1, 0x8A81, 0x4A40,
    0x4E00, 0x8EC1, 0x8F81, 0x4F40, 0x8D01, 0x4DC0, 0x4C80, 0x8C41,
    0x4400, 0x84C1, 0x8581, 0x4540, 0x8701, 0x47C0, 0x4680, 0x8641,
    0x8201, 0x42C0, 0x4380, 0x8341, 0x4100, 0x81C1, 0x8081, 0x4040,
};

static const u8 check_text[] = "123456789";
static const u8 sample_req[6] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};

static u8 rx[8];
static u8 tx[3 + 2 * MAXREAD + 2];
static u16 regs[NREGS];
static u8 coils;

static u16 crc_bits(const u8 *p, u8 n)
{
    u16 crc = 0xFFFF;
    u8 i;
    while (n--) {
        crc ^= *p++;
        for (i = 8; i; --i) {
            if (crc & 1) {
                crc >>= 1;
                crc ^= 0xA001;
            } else
                crc >>= 1;
        }
    }
    return crc;
}

static u16 crc_nibble(const u8 *p, u8 n)
{
    u16 crc = 0xFFFF;
    for (; n; --n) {
        crc ^= *p++;
        crc = (crc >> 4) ^ crc_nib[crc & 0x0F];
        crc = (crc >> 4) ^ crc_nib[crc & 0x0F];
    }
    return crc;
}

static u16 crc_table(const u8 *p, u8 n)
{
    u16 crc = 0xFFFF;
    while (n) {
        crc = (crc >> 8) ^ crc_tab[(u8)crc ^ *p];
        ++p;
        --n;
    }
    return crc;
}

static u16 get16(const u8 *p)
{
    return ((u16)p[0] << 8) | p[1];
}

static u8 put_crc(u8 *f, u8 len)
{
    u16 c = crc_bits(f, len);
    f[len++] = (u8)c;
    f[len++] = c >> 8;
    return len;
}

static u8 exception(u8 fn, u8 code)
{
    tx[0] = MY_ADDR;
    tx[1] = fn | 0x80;
    tx[2] = code;
    return put_crc(tx, 3);
}

/* The slave: the reply's length in tx, 0 for no reply. */
static u8 slave(u8 len)
{
    u16 start, value;
    u8 i, n, *d;

    if (len < 4)
        return 0;
    if (crc_nibble(rx, len - 2) != (rx[len - 2] | (u16)rx[len - 1] << 8))
        return 0;
    if (rx[0] != MY_ADDR)
        return 0;
    start = get16(rx + 2);
    value = get16(&rx[4]);
    switch (rx[1]) {
    case 0x03:
        if (value == 0 || value > MAXREAD)
            return exception(0x03, 3);
        if (start + value > NREGS)
            return exception(0x03, 2);
        tx[0] = MY_ADDR;
        tx[1] = 0x03;
        tx[2] = n = (u8)(value * 2);
        d = &tx[3];
        for (i = 0; i < (u8)value; i++) {
            *d++ = regs[start + i] >> 8;
            *d++ = (u8)regs[start + i];
        }
        return put_crc(tx, 3 + n);
    case 0x05:
        if (start > 7)
            return exception(0x05, 2);
        if (value == 0xFF00)
            coils |= 1 << start;
        else if (value == 0)
            coils &= ~(1 << start);
        else
            return exception(0x05, 3);
        break;
    case 0x06:
        if (start >= NREGS)
            return exception(0x06, 2);
        regs[start] = value;
        break;
    default:
        return exception(rx[1], 1);
    }
    for (i = 0; i < 6; i++)
        tx[i] = rx[i];
    return put_crc(tx, 6);
}

/* The master's side: a request of six bytes and its CRC in rx. */
static u8 request(u8 addr, u8 fn, u16 a, u16 b)
{
    u16 c;
    rx[0] = addr;
    rx[1] = fn;
    rx[2] = a >> 8;
    rx[3] = a & 0xFF;
    rx[4] = (u8)(b >> 8);
    rx[5] = (u8)b;
    c = crc_table(rx, 6);
    rx[6] = c;
    rx[7] = c >> 8;
    return 8;
}

/* A reply to a read: the words into out, the count of words, or 0x80 | the
   exception code, or 0xFF for a damaged frame. */
static u8 parse_read(u8 len, u16 *out)
{
    u8 n;
    const u8 *p;
    if (len < 5 || crc_table(tx, len - 2) != (get16(tx + len - 2) >> 8 | (u16)tx[len - 1] << 8))
        return 0xFF;
    if (tx[1] & 0x80)
        return 0x80 | tx[2];
    n = tx[2] >> 1;
    for (p = tx + 3; p < tx + 3 + tx[2]; p += 2)
        *out++ = get16(p);
    return n;
}

int main(void)
{
    u16 words[MAXREAD];
    u8 len, r;

    CHECK(1, crc_bits(sample_req, 6) == 0xCDC5);
    CHECK(2, crc_nibble(sample_req, sizeof sample_req) == 0xCDC5);
    CHECK(3, crc_table(sample_req, 6) == 0xCDC5);
    CHECK(4, crc_bits(check_text, 9) == 0x4B37 && crc_table(check_text, sizeof check_text - 1) == 0x4B37);

    regs[0] = 0x1234;
    regs[1] = 0xABCD;
    regs[2] = 1;
    regs[3] = 0x8000;

    /* read three registers from 1 */
    len = slave(request(MY_ADDR, 3, 1, 3));
    CHECK(5, len == 11 && tx[2] == 6 && tx[3] == 0xAB && tx[8] == 0x00);
    CHECK(6, tx[9] == 0xE8 && tx[10] == 0xBE);
    r = parse_read(len, words);
    CHECK(7, r == 3 && words[0] == 0xABCD && words[1] == 1 && words[2] == 0x8000);

    /* a damaged frame, another slave's address: no reply */
    request(MY_ADDR, 3, 0, 1);
    rx[5] ^= 0x40;
    CHECK(8, slave(8) == 0);
    CHECK(9, slave(request(0x12, 3, 0, 1)) == 0);
    CHECK(10, slave(3) == 0);

    /* exceptions */
    len = slave(request(MY_ADDR, 3, 0, 0));
    CHECK(11, len == 5 && tx[1] == 0x83 && tx[2] == 3 && tx[3] == 0x00 && tx[4] == 0xF4);
    CHECK(12, parse_read(len, words) == 0x83);
    len = slave(request(MY_ADDR, 3, 3, 2));
    CHECK(13, len == 5 && parse_read(len, words) == 0x82 && get16(&tx[3]) == 0xC134);
    len = slave(request(MY_ADDR, 0x2B, 0x0E01, 0));
    CHECK(14, len == 5 && tx[1] == 0xAB && tx[2] == 1 && tx[3] == 0x9F && tx[4] == 0x35);

    /* write a register, read it back */
    len = slave(request(MY_ADDR, 6, 2, 0x5A5A));
    CHECK(15, len == 8 && regs[2] == 0x5A5A && tx[4] == 0x5A && tx[6] == 0x90 && tx[7] == 0x01);
    len = slave(request(MY_ADDR, 3, 2, 1));
    CHECK(16, parse_read(len, words) == 1 && words[0] == 0x5A5A);
    tx[4] ^= 1;
    CHECK(17, parse_read(len, words) == 0xFF);
    len = slave(request(MY_ADDR, 6, 4, 1));
    CHECK(18, tx[1] == 0x86 && tx[2] == 2);

    /* coils */
    slave(request(MY_ADDR, 5, 6, 0xFF00));
    slave(request(MY_ADDR, 5, 0, 0xFF00));
    slave(request(MY_ADDR, 5, 3, 0xFF00));
    CHECK(19, coils == 0x49);
    len = slave(request(MY_ADDR, 5, 3, 0));
    CHECK(20, len == 8 && coils == 0x41 && tx[4] == 0 && tx[5] == 0);
    len = slave(request(MY_ADDR, 5, 1, 0x1234));
    CHECK(21, len == 5 && tx[1] == 0x85 && tx[2] == 3 && coils == 0x41);
    len = slave(request(MY_ADDR, 5, 8, 0));
    CHECK(22, tx[2] == 2 && coils == 0x41);

    e2e_finish();
    return 0;
}
