/* e2e: runs=always variables placed in every bank by the bank qualifiers, read and
   written directly and through pointers */
#include "e2e.h"

/* the bank qualifiers place the objects, not just hint at them */
#pragma addrqual require

unsigned char b0a;
unsigned int b0w;
bank1 unsigned char b1a;
bank1 unsigned int b1w;
bank1 unsigned char b1arr[4];
bank2 unsigned char b2a;
bank2 unsigned int b2w;
bank2 unsigned char b2arr[4];
bank3 unsigned char b3a;
bank3 unsigned int b3w;
bank3 unsigned char b3arr[4];

static unsigned char through(unsigned char *p, unsigned char v)
{
    unsigned char old = *p;
    *p = v;
    return old;
}

int main(void)
{
    unsigned char i, sum;
    unsigned char *p;

    b0a = 0x10;
    b1a = 0x21;
    b2a = 0x32;
    b3a = 0x43;
    b0w = 0x1234;
    b1w = 0x2345;
    b2w = 0x3456;
    b3w = 0x4567;
    for (i = 0; i < 4; i++) {
        b1arr[i] = i + 1;
        b2arr[i] = i + 5;
        b3arr[i] = i + 9;
    }
    CHECK(1, b0a == 0x10 && b1a == 0x21 && b2a == 0x32 && b3a == 0x43);
    CHECK(2, b0w == 0x1234 && b1w == 0x2345 && b2w == 0x3456 && b3w == 0x4567);
    /* the same byte in every bank: a copy from one to the next */
    b1a += b0a;
    b2a += b1a;
    b3a += b2a;
    CHECK(3, b1a == 0x31 && b2a == 0x63 && b3a == 0xA6);
    b3w += b2w + b1w;
    CHECK(4, b3w == 0x9D02);
    sum = 0;
    for (i = 0; i < 4; i++)
        sum += b1arr[i] + b2arr[i] + b3arr[i];
    CHECK(5, sum == 10 + 26 + 42);
    p = &b2a;
    *p = 0x77;
    CHECK(6, b2a == 0x77);
    p = &b3arr[2];
    CHECK(7, *p == 11);
    CHECK(8, through(&b1a, 5) == 0x31 && b1a == 5);
    CHECK(9, through(&b3arr[3], 7) == 12 && b3arr[3] == 7);
    CHECK(10, through(&b2arr[0], 1) == 5 && through(&b0a, 2) == 0x10 && b0a == 2);
    CHECK(11, b2arr[0] == 1 && b1arr[3] == 4);
    /* a byte of one bank changed through a pointer by bytes of others */
    p = &b3arr[0];
    *p += b2a;
    *p -= b1a;
    CHECK(12, b3arr[0] == 0x7B && b2a == 0x77 && b1a == 5);
    e2e_finish();
    return 0;
}
