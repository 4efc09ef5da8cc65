/* e2e: runs=always families=qel14,qel14e numbers to text without printf:
   signed and unsigned conversions of ints and longs in bases 2 to 16 into
   caller buffers, packed BCD both ways (a clock's registers), a hex dump
   line with an ASCII column, and sprintf producing the same text */
#include <stdio.h>
#include <string.h>
#include "e2e.h"

static const char digits[] = "0123456789ABCDEF";

static char *utoa_b(unsigned long v, char *buf, unsigned char base)
{
    char tmp[33];
    char *t = tmp;
    char *o = buf;
    do {
        *t++ = digits[(unsigned char)(v % base)];
        v /= base;
    } while (v);
    while (t > tmp)
        *o++ = *--t;
    *o = '\0';
    return buf;
}

static char *itoa_b(long v, char *buf, unsigned char base)
{
    if (v < 0) {
        *buf = '-';
        utoa_b(0UL - (unsigned long)v, buf + 1, base);
        return buf;
    }
    return utoa_b((unsigned long)v, buf, base);
}

static unsigned char tobcd(unsigned char v)
{
    return (unsigned char)((v / 10) << 4 | v % 10);
}

static unsigned char frombcd(unsigned char b)
{
    return (unsigned char)((b >> 4) * 10 + (b & 0x0F));
}

static unsigned long bcd32(unsigned int v)
{
    unsigned long r = 0;
    unsigned char sh = 0;
    while (v) {
        r |= (unsigned long)(v % 10) << sh;
        v /= 10;
        sh += 4;
    }
    return r;
}

/* "0010: 48 69 00 7F  Hi.." */
static void hexline(char *o, unsigned int addr, const unsigned char *p, unsigned char n)
{
    unsigned char i;
    signed char sh;
    for (sh = 12; sh >= 0; sh -= 4)
        *o++ = digits[(addr >> sh) & 0xF];
    *o++ = ':';
    for (i = 0; i < n; i++) {
        *o++ = ' ';
        *o++ = digits[p[i] >> 4];
        *o++ = digits[p[i] & 15];
    }
    *o++ = ' ';
    *o++ = ' ';
    for (i = 0; i < n; i++)
        *o++ = p[i] >= 0x20 && p[i] < 0x7F ? (char)p[i] : '.';
    *o = 0;
}

struct rtc { unsigned char sec, min, hour; };

void main(void)
{
    char b[40];
    char c[40];
    struct rtc t;
    static const unsigned char bytes[4] = {'H', 'i', 0, 0x7F};
    unsigned char i;
    unsigned int secs;

    CHECK(1, strcmp(utoa_b(0, b, 10), "0") == 0);
    CHECK(2, strcmp(utoa_b(65535UL, b, 16), "FFFF") == 0);
    CHECK(3, strcmp(utoa_b(0xFFFFFFFFUL, b, 10), "4294967295") == 0);
    CHECK(4, strcmp(utoa_b(0x80000001UL, b, 2), "10000000000000000000000000000001") == 0);
    CHECK(5, strcmp(itoa_b(-32768L, b, 10), "-32768") == 0);
    CHECK(6, strcmp(itoa_b((long)0x80000000UL, b, 16), "-80000000") == 0);
    CHECK(7, strcmp(itoa_b(-255, b, 8), "-377") == 0);
    CHECK(8, strcmp(itoa_b(123456789L, b, 36 - 20), "75BCD15") == 0);

    for (i = 0; i < 100; i++)
        if (frombcd(tobcd(i)) != i)
            break;
    CHECK(10, i == 100);
    CHECK(11, tobcd(59) == 0x59 && frombcd(0x99) == 99);
    CHECK(12, bcd32(65535u) == 0x65535UL && bcd32(9) == 9 && bcd32(0) == 0);

    /* a clock register set in BCD, advanced by a number of seconds */
    t.sec = 0x58; t.min = 0x59; t.hour = 0x23;
    secs = 3 + 60u * 61;
    {
        unsigned long tot = frombcd(t.hour) * 3600UL + frombcd(t.min) * 60u + frombcd(t.sec) + secs;
        tot %= 86400UL;
        t.hour = tobcd((unsigned char)(tot / 3600));
        t.min = tobcd((unsigned char)(tot / 60 % 60));
        t.sec = tobcd((unsigned char)(tot % 60));
    }
    CHECK(13, t.hour == 0x01 && t.min == 0x01 && t.sec == 0x01);

    hexline(b, 0x0010, bytes, 4);
    CHECK(20, strcmp(b, "0010: 48 69 00 7F  Hi..") == 0);
    hexline(b, 0xBEEF, bytes + 1, 1);
    CHECK(21, strcmp(b, "BEEF: 69  i") == 0);

    sprintf(c, "%04X: %02X %02X %02X %02X  Hi..", 0x10, bytes[0], bytes[1], bytes[2], bytes[3]);
    hexline(b, 0x0010, bytes, 4);
    CHECK(22, strcmp(b, c) == 0);
    sprintf(c, "%ld|%lX|%lu|%d", -32768L, 0xDEADBEEFUL, 4294967295UL, -1);
    CHECK(23, strcmp(c, "-32768|DEADBEEF|4294967295|-1") == 0);
    itoa_b(-70000L, b, 10);
    sprintf(c, "%ld", -70000L);
    CHECK(24, strcmp(b, c) == 0 && strlen(b) == 6);
    e2e_finish();
}
