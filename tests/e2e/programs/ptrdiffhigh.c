/* e2e: runs=always families=qel14,qel14e
   Differences of pointers into objects placed at 0x80 and above, where a
   one-byte pointer's value has its top bit set: one operand cast from a
   pointer of another type (which keeps two bytes), the other shrunk to one
   byte; in both orders, into int and long, compared and used as an index. */
#include "e2e.h"

struct R { unsigned char a, b; int s; unsigned char tail[4]; };
struct R r @ 0xA0;
unsigned char buf[8] @ 0xC0;

struct R *volatile rpv = &r;
unsigned char *volatile pv = &r.a;
int *volatile ipv = &r.s;
unsigned char *volatile bv = &buf[1];
volatile long ld;

int main(void)
{
    struct R *rp = rpv;
    unsigned char *p = pv;
    int *ip = ipv;
    unsigned char *b = bv;
    int d;

    d = (unsigned char *)&rp->s - p;
    CHECK(1, d == 2);
    d = (unsigned char *)rp - p;
    CHECK(2, d == 0);
    d = p - (unsigned char *)&rp->s;
    CHECK(3, d == -2);
    d = (unsigned char *)ip - p;
    CHECK(4, d == 2);
    d = &rp->tail[3] - p;
    CHECK(5, d == 7);
    ld = (unsigned char *)&rp->tail[1] - p;
    CHECK(6, ld == 5);
    CHECK(7, (unsigned char *)ip - p > 1 && p - (unsigned char *)ip < 0);
    d = b - buf;
    CHECK(8, d == 1);
    d = (unsigned char *)&buf[7] - b;
    CHECK(9, d == 6);
    buf[(unsigned char *)&rp->s - p] = 0x5A;
    CHECK(10, buf[2] == 0x5A);
    e2e_finish();
}
