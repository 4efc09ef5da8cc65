/* e2e: runs=always
   an operation done by a run-time routine whose left operand is the same
   routine's result, stored into an operand of the outer one
   (w = (9 >> g) >> w): the inner call's first argument is set before it */
#include "e2e.h"

volatile unsigned char one = 1, two = 2;
unsigned char g = 1;
unsigned int w;
int i;
unsigned short long t;
long l;
unsigned long ul;
unsigned char b;
signed char c;

int main(void)
{
    int l0 = 1;
    unsigned int a0[2];

    a0[1] = 2;
    a0[1] = ((unsigned int)l0 >> (g & 15u)) >> ((unsigned char)a0[1] & 15u);
    CHECK(1, a0[1] == 0);
    w = 2;
    w = (9u >> g) >> w;
    CHECK(2, w == 1);
    w = 2;
    w = (9u << g) << w;
    CHECK(3, w == 72);
    i = 2;
    i = (-100 >> g) >> i;
    CHECK(4, i == -13);
    t = 3;
    t = (0x123456UL >> g) >> t;
    CHECK(5, t == 0x123456UL >> 4);
    l = 3;
    l = (-0x12345678L >> g) >> l;
    CHECK(6, l == -0x12345678L >> 4);
    ul = 3;
    ul = (0x12345678UL << g) << ul;
    CHECK(7, ul == 0x23456780UL);
    b = 2;
    b = (unsigned char)((200u >> one) >> b);
    CHECK(8, b == 25);
    w = 7;
    w = (1000u / one) / w;
    CHECK(9, w == 142);
    i = -7;
    i = (1000 / (int)one) % i;
    CHECK(10, i == 6);
    l = 1000;
    l = (100000L * two) * l;
    CHECK(11, l == 200000000L);
    c = 3;
    c = (signed char)((-100 >> two) >> c);
    CHECK(12, c == -4);
    /* the same routine in the second operand */
    w = 0x8000;
    w = w >> (unsigned char)(9u >> g);
    CHECK(13, w == 0x0800);
    w = 3;
    w = (w << g) << (w << g);
    CHECK(14, w == 384);
    ul = 5;
    ul = ul * (ul * two);
    CHECK(15, ul == 50);
    e2e_finish();
    return 0;
}
