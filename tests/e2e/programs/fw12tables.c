/* e2e: runs=always families=qel12
   Look-up tables in program memory indexed by variables, a table of
   string pointers and signed table entries. */
#include "e2e.h"

static const unsigned char sine[16] = {0,25,49,71,90,106,117,125,127,125,117,106,90,71,49,25};
static const unsigned int pow10[] = {10000, 1000, 100, 10, 1};
static const char *const names[] = {"OFF", "ON", "AUTO"};
static const signed char offs[] = {-3, 7, -128, 127};
static const char hex[] = "0123456789ABCDEF";

unsigned char idx, out[4];

unsigned char strl(const char *s)
{
    unsigned char n = 0;
    while (*s++) n++;
    return n;
}

unsigned char same(const char *a, const char *b)
{
    while (*a && *a == *b) { a++; b++; }
    return *a == *b;
}

void hex2(unsigned char v)
{
    out[0] = hex[v >> 4];
    out[1] = hex[v & 15];
}

unsigned char digit_count(unsigned int v)
{
    unsigned char i;
    for (i = 0; i < 5; i++)
        if (v >= pow10[i]) return 5 - i;
    return 1;
}

int main(void)
{
    unsigned char i, s = 0;
    int sum = 0;
    const char *p;
    for (idx = 0; idx < 16; idx++)
        s += sine[idx] >> 3;
    CHECK(1, s == 155);
    idx = 13;
    CHECK(2, sine[idx] == 71 && sine[idx + 2] == 25 && sine[(idx + 10) & 15] == 125);
    CHECK(3, digit_count(65535) == 5 && digit_count(99) == 2 && digit_count(0) == 1);
    CHECK(4, strl(names[2]) == 4 && strl(names[0]) == 3);
    for (i = 0; i < 3; i++)
        if (same(names[i], "ON")) idx = i;
    CHECK(5, idx == 1);
    p = names[idx];
    CHECK(6, p[0] == 'O' && p[1] == 'N' && !p[2]);
    for (i = 0; i < sizeof offs; i++)
        sum += offs[i];
    CHECK(7, sum == 3);
    hex2(0xA7);
    CHECK(8, out[0] == 'A' && out[1] == '7');
    idx = 3;
    CHECK(9, offs[idx] == 127 && offs[idx - 1] < 0 && offs[idx - 1] < offs[0]);
    p = "AUTO" + 2;
    CHECK(10, *p == 'T' && p[-1] == 'U');
    e2e_finish();
    return 0;
}
