/* e2e: runs=always
   increments and decrements inside expressions on variables with known
   values: as array indexes, in && / || and ?:, as call arguments, in loop
   conditions, on pointers, on 16- and 32-bit values */
#include "e2e.h"

volatile unsigned char v0 = 0, v1 = 1, v5 = 5;
unsigned char arr[6] = {10, 11, 12, 13, 14, 15};

static unsigned char id(unsigned char x) { return x; }

static unsigned int postval(unsigned char a)
{
    unsigned char i = 3, y, z;
    unsigned int w = 500;
    y = i++;
    z = i;
    y += arr[i++];
    y += arr[--i];
    w = (w++, w + 1u);
    if (a)
        i += 2;
    z = (unsigned char)(z * 10u + i);
    return (unsigned int)y * 100u + z + w;
}

static unsigned char condinc(unsigned char a)
{
    unsigned char i = 1, j = 1;
    if (a && i++)
        j++;
    a || j++;
    (a > 3) ? i++ : j--;
    return (unsigned char)(i * 16u + j);
}

static unsigned char callinc(void)
{
    unsigned char k = 2, r;
    r = id(k++);
    r += id(k);
    r += id(++k) * 2u;
    return (unsigned char)(r * 8u + k);
}

static unsigned char loopinc(unsigned char n)
{
    unsigned char i = 0, s = 0;
    while (i++ < n)
        s += i;
    do
        s += 100;
    while (--i > 2);
    return (unsigned char)(s + i);
}

static unsigned char ptrinc(void)
{
    unsigned char *p = arr;
    unsigned char s;
    s = *p++;
    s += *p++;
    s += *++p;
    p[0] = 99;
    s += *p--;
    s += *p;
    return s;
}

static long widen(unsigned char a)
{
    long l = 70000L;
    int i = -5;
    l += i++;
    l -= i--;
    if (a)
        l *= i;
    return l;
}

void main(void)
{
    unsigned int r = postval(v1);
    CHECK(1, r == postval(1));
    CHECK(2, r == 3100u + 46u + 502u);
    CHECK(3, postval(v0) == 3100u + 44u + 502u);
    CHECK(4, condinc(v0) == 0x11 && condinc(v1) == 0x21 && condinc(v5) == 0x32);
    CHECK(5, callinc() == (unsigned char)((2 + 3 + 8) * 8 + 4));
    CHECK(6, loopinc(v5) == (unsigned char)(15 + 400 + 2) && loopinc(0) == 100);
    CHECK(7, ptrinc() == 10 + 11 + 13 + 99 + 12);
    arr[3] = 13;
    CHECK(8, widen(v1) == (70000L - 5 + 4) * -5L && widen(v0) == 70000L - 5 + 4);
    e2e_finish();
}
