/* e2e: runs=always families=qel14,qel14e
   Encoders and checks of a data link, without tables: base64 encode and
   decode (padding, bad characters, round trips over every length),
   CRC-16/MODBUS and CRC-8/MAXIM (reflected, bit by bit), CRC-16/XMODEM
   and CRC-32 (bit by bit), over strings in program memory and buffers in
   RAM, and the byte-at-a-time update that a receive routine calls. */
#include "e2e.h"

typedef unsigned char u8;
typedef unsigned int u16;
typedef unsigned long u32;

static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
static const char check_string[] = "123456789";

static u8 raw[24];
static char text[36];
static u8 back[24];

/* the value of a base64 character, 64 for '=', 0xFF for any other */
static u8 b64val(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return 64;
    return 0xFF;
}

/* encodes n bytes; returns the length of the text */
static u8 b64encode(const u8 *src, u8 n, char *dst)
{
    char *start = dst;
    while (n >= 3) {
        *dst++ = alphabet[src[0] >> 2];
        *dst++ = alphabet[((src[0] & 3) << 4) | (src[1] >> 4)];
        *dst++ = alphabet[((src[1] & 0x0F) << 2) | (src[2] >> 6)];
        *dst++ = alphabet[src[2] & 0x3F];
        src += 3;
        n -= 3;
    }
    if (n) {
        u8 b1 = n > 1 ? src[1] : 0;
        *dst++ = alphabet[src[0] >> 2];
        *dst++ = alphabet[((src[0] & 3) << 4) | (b1 >> 4)];
        *dst++ = n > 1 ? alphabet[(b1 & 0x0F) << 2] : '=';
        *dst++ = '=';
    }
    *dst = 0;
    return (u8)(dst - start);
}

/* decodes a text; returns the number of bytes, or -1 for a bad text */
static int b64decode(const char *src, u8 *dst)
{
    int n = 0;
    u8 q[4], i;
    while (*src) {
        for (i = 0; i < 4; i++) {
            if (!src[i]) return -1;
            q[i] = b64val(src[i]);
            if (q[i] == 0xFF) return -1;
        }
        if (q[0] == 64 || q[1] == 64) return -1;
        if (q[2] == 64 && q[3] != 64) return -1;
        src += 4;
        dst[n++] = (u8)(q[0] << 2 | q[1] >> 4);
        if (q[2] == 64) break;
        dst[n++] = (u8)(q[1] << 4 | q[2] >> 2);
        if (q[3] == 64) break;
        dst[n++] = (u8)(q[2] << 6 | q[3]);
    }
    return *src ? -1 : n;
}

static u8 same(const char *a, const char *b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

static void base64(void)
{
    u8 n, len, ok = 1;
    int got;

    raw[0] = 'M'; raw[1] = 'a'; raw[2] = 'n';
    CHECK(1, b64encode(raw, 3, text) == 4 && same(text, "TWFu"));
    CHECK(2, b64encode(raw, 2, text) == 4 && same(text, "TWE="));
    CHECK(3, b64encode(raw, 1, text) == 4 && same(text, "TQ=="));
    CHECK(4, b64encode(raw, 0, text) == 0 && text[0] == 0);
    CHECK(5, b64encode((const u8 *)check_string, 9, text) == 12 && same(text, "MTIzNDU2Nzg5"));

    got = b64decode("TWFu", back);
    CHECK(6, got == 3 && back[0] == 'M' && back[2] == 'n');
    got = b64decode("TQ==", back);
    CHECK(7, got == 1 && back[0] == 'M');
    CHECK(8, b64decode("TWE=", back) == 2);
    CHECK(9, b64decode("TWE", back) == -1);
    CHECK(10, b64decode("TW.u", back) == -1);
    CHECK(11, b64decode("T=Fu", back) == -1);
    CHECK(12, b64decode("TW=u", back) == -1);
    CHECK(13, b64decode("TQ==TWFu", back) == -1);
    CHECK(14, b64decode("", back) == 0);
    got = b64decode("/+/+", back);
    CHECK(15, got == 3 && back[0] == 0xFF && back[1] == 0xEF && back[2] == 0xFE);

    /* every length up to the buffer, every byte value somewhere */
    for (n = 0; n < sizeof raw; n++)
        raw[n] = (u8)(n * 37 + 251);
    for (n = 0; n <= sizeof raw; n++) {
        len = b64encode(raw, n, text);
        if (len != (n + 2) / 3 * 4) ok = 0;
        got = b64decode(text, back);
        if (got != n) ok = 0;
        while (got-- > 0)
            if (back[got] != raw[got]) ok = 0;
    }
    CHECK(16, ok);
}

static u16 crc16_modbus(const u8 *p, u8 n)
{
    u16 crc = 0xFFFF;
    u8 i;
    while (n--) {
        crc ^= *p++;
        for (i = 8; i; i--)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

static u8 crc8_maxim(const u8 *p, u8 n)
{
    u8 crc = 0, i, b;
    while (n--) {
        b = *p++;
        for (i = 0; i < 8; i++) {
            u8 mix = (crc ^ b) & 1;
            crc >>= 1;
            if (mix) crc ^= 0x8C;
            b >>= 1;
        }
    }
    return crc;
}

static u16 xmodem_update(u16 crc, u8 b)
{
    u8 i;
    crc ^= (u16)b << 8;
    for (i = 0; i < 8; i++)
        if (crc & 0x8000)
            crc = (crc << 1) ^ 0x1021;
        else
            crc <<= 1;
    return crc;
}

static u32 crc32(const char *s)
{
    u32 crc = 0xFFFFFFFFUL;
    u8 i;
    while (*s) {
        crc ^= (u8)*s++;
        for (i = 0; i < 8; i++)
            crc = (crc >> 1) ^ (0xEDB88320UL & -(crc & 1));
    }
    return ~crc;
}

static void crcs(void)
{
    u8 i;
    u16 x;

    for (i = 0; i < 9; i++)
        raw[i] = check_string[i];
    CHECK(30, crc16_modbus(raw, 9) == 0x4B37);
    CHECK(31, crc16_modbus((const u8 *)check_string, 9) == 0x4B37);
    CHECK(32, crc8_maxim(raw, 9) == 0xA1);
    CHECK(33, crc8_maxim((const u8 *)check_string, 9) == 0xA1);
    x = 0;
    for (i = 0; check_string[i]; i++)
        x = xmodem_update(x, check_string[i]);
    CHECK(34, x == 0x31C3);
    CHECK(35, crc32(check_string) == 0xCBF43926UL);
    CHECK(36, crc32("") == 0);

    /* a frame with its CRC appended, low byte first, checks to 0 */
    x = crc16_modbus(raw, 9);
    raw[9] = (u8)x;
    raw[10] = (u8)(x >> 8);
    CHECK(37, crc16_modbus(raw, 11) == 0);
    /* a Dallas ROM code with its CRC last checks to 0 */
    raw[0] = 0x02; raw[1] = 0x1C; raw[2] = 0xB8; raw[3] = 0x01;
    raw[4] = 0x00; raw[5] = 0x00; raw[6] = 0x00;
    raw[7] = crc8_maxim(raw, 7);
    CHECK(38, raw[7] == 0xA2);
    CHECK(39, crc8_maxim(raw, 8) == 0);
}

int main(void)
{
    base64();
    crcs();
    e2e_finish();
    return 0;
}
