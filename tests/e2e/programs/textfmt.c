/* e2e: runs=always families=qel14,qel14e
   Text output of a logger without printf: numbers to text in any base
   (signed, unsigned, long, with a minimum width and zero fill), the digits
   written backwards and the string turned round by a for loop with two
   indexes, a hex dump that indexes a string literal, a string hash
   (djb2) and a 16-bit hash (x * 31 + c), copies written as
   while ((*d++ = *s++)), digits tested as (unsigned)(c - '0') <= 9,
   counters of a structure reached through a pointer, and chains of
   assignments. The output buffer and the line are larger than a Qel12
   bank holds. */
#include "e2e.h"

typedef unsigned char u8;
typedef unsigned int u16;
typedef unsigned long u32;

static char out[40];
static u8 outlen;

struct stats {
    u32 bytes;
    u16 lines;
    u8 errors;
};
static struct stats st;

static void reverse(char *s, u8 n)
{
    u8 i, j;
    char t;
    if (n < 2) return;
    for (i = 0, j = n - 1; i < j; i++, j--) {
        t = s[i];
        s[i] = s[j];
        s[j] = t;
    }
}

/* appends v in base 2..16, at least `width` digits (zero filled) */
static void put_ulong(u32 v, u8 base, u8 width)
{
    char *start = &out[outlen];
    u8 n = 0;
    do {
        start[n++] = "0123456789abcdef"[(u8)(v % base)];
        v /= base;
    } while (v);
    while (n < width)
        start[n++] = '0';
    reverse(start, n);
    outlen += n;
    out[outlen] = 0;
}

static void put_long(long v)
{
    if (v < 0) {
        out[outlen++] = '-';
        put_ulong(-(u32)v, 10, 0);
    } else {
        put_ulong(v, 10, 0);
    }
}

static void put_str(const char *s)
{
    char *d = &out[outlen];
    while ((*d++ = *s++))
        outlen++;
}

static void put_hex(const u8 *p, u8 n)
{
    while (n--) {
        out[outlen++] = "0123456789ABCDEF"[*p >> 4];
        out[outlen++] = "0123456789ABCDEF"[*p++ & 0x0F];
        if (n) out[outlen++] = ' ';
    }
    out[outlen] = 0;
}

static void clear(void) { out[outlen = 0] = 0; }

static u8 same(const char *a, const char *b)
{
    while (*a && *a == *b)
        a++, b++;
    return *a == *b;
}

static u32 djb2(const char *s)
{
    u32 h = 5381;
    while (*s)
        h = (h << 5) + h + (u8)*s++;
    return h;
}

static u16 hash31(const char *s)
{
    u16 h = 0;
    char c;
    while ((c = *s++) != 0)
        h = h * 31 + c;
    return h;
}

static u16 leading_number(const char *s, u8 *used)
{
    u16 v = 0;
    const char *b = s;
    while ((unsigned)(*s - '0') <= 9)
        v = v * 10 + (*s++ - '0');
    *used = (u8)(s - b);
    return v;
}

static void count(struct stats *s, const char *line)
{
    while (*line) {
        s->bytes++;
        if (*line++ == '\n') s->lines++;
    }
    if (s->bytes > 20) s->errors += 2;
}

int main(void)
{
    static const u8 frame[] = {0x00, 0x7F, 0x80, 0xFF, 0x5A};
    u8 used;
    u16 a, b, c;
    u32 la, lb;

    clear();
    put_ulong(0, 10, 0);
    CHECK(1, same(out, "0"));
    clear();
    put_ulong(4294967295UL, 10, 0);
    CHECK(2, same(out, "4294967295"));
    clear();
    put_ulong(0xBEEF, 16, 6);
    CHECK(3, same(out, "00beef"));
    clear();
    put_ulong(5, 2, 8);
    CHECK(4, same(out, "00000101"));
    clear();
    put_long(-2147483647L - 1);
    CHECK(5, same(out, "-2147483648"));
    clear();
    put_str("t=");
    put_long(-42);
    put_str(" n=");
    put_ulong(1000, 8, 0);
    CHECK(6, same(out, "t=-42 n=1750") && outlen == 12);

    clear();
    put_hex(frame, sizeof frame);
    CHECK(7, same(out, "00 7F 80 FF 5A"));

    CHECK(8, djb2("") == 5381);
    CHECK(9, djb2("abc") == 193485963UL);
    CHECK(10, djb2("hello world") == 894552257UL);
    CHECK(11, hash31("abc") == 30818u);
    CHECK(12, hash31("firmware") == 14779u);

    CHECK(13, leading_number("1234x", &used) == 1234 && used == 4);
    CHECK(14, leading_number("x12", &used) == 0 && used == 0);
    CHECK(15, leading_number("/:09", &used) == 0 && used == 0);

    count(&st, "one\ntwo\n");
    count(&st, "three\nfour\nfive");
    CHECK(16, st.bytes == 23 && st.lines == 4 && st.errors == 2);

    a = b = c = 0x1234;
    la = lb = (u32)a << 12;
    CHECK(17, a == 0x1234 && b == 0x1234 && c == 0x1234);
    CHECK(18, la == 0x1234000UL && lb == la);
    la = lb += a;
    CHECK(19, la == 0x1235234UL && lb == la);
    e2e_finish();
    return 0;
}
