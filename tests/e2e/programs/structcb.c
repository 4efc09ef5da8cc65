/* e2e: runs=always families=qel14,qel14e
   Structures of 3, 5 and 16 bytes made by functions reached through the
   members of a const structure and of its RAM copy, stored straight into
   elements of arrays in banks 1 to 3 and through pointers (a result over 8
   bytes from a call through a pointer into an element was refused with
   712), then copied between the banks. */
#include "e2e.h"
#pragma addrqual require
struct s3 { unsigned char a; int b; };
struct s5 { unsigned char t; unsigned long v; };
struct s16 { unsigned char raw[16]; };
struct holder {
    struct s3 (*make3)(unsigned char);
    struct s5 (*make5)(unsigned char);
    struct s16 (*make16)(unsigned char);
};
bank2 struct s5 keep5[3];
bank3 struct s16 keep16[2];
bank1 struct s3 keep3[4];

static struct s3 m3(unsigned char a) { struct s3 r; r.a = a; r.b = a * -3; return r; }
static struct s5 m5(unsigned char t) { struct s5 r; r.t = t; r.v = 0x01010101UL * t; return r; }
static struct s16 m16(unsigned char k)
{
    struct s16 r;
    unsigned char i;
    for (i = 0; i < 16; ++i)
        r.raw[i] = (unsigned char)(k * i);
    return r;
}
static const struct holder hold = {m3, m5, m16};
static struct holder rhold;
volatile unsigned char vi = 2;

static struct s5 *slot5(unsigned char i) { return &keep5[i]; }

int main(void)
{
    unsigned char i = vi;
    struct s5 *p5;
    struct s16 *p16 = &keep16[1];
    struct s3 *p3;

    keep3[i] = hold.make3(i + 5);
    CHECK(1, keep3[2].a == 7 && keep3[2].b == -21);
    *slot5(i) = hold.make5(i);
    CHECK(2, keep5[2].v == 0x02020202UL && keep5[2].t == 2);
    keep16[i - 1] = hold.make16(3);
    CHECK(3, keep16[1].raw[15] == 45 && keep16[1].raw[1] == 3);
    rhold = hold;
    *p16 = rhold.make16(i);
    CHECK(4, p16->raw[15] == 30 && keep16[1].raw[7] == 14);
    keep16[0] = *p16;
    CHECK(5, keep16[0].raw[15] == 30);
    p5 = &keep5[0];
    *p5 = keep5[i];
    p5[1] = *p5;
    CHECK(6, keep5[1].v == 0x02020202UL && keep5[0].t == 2);
    p3 = keep3 + i;
    p3[-1] = *p3;
    p3[-1].b++;
    CHECK(7, keep3[1].b == -20 && keep3[2].b == -21 && keep3[1].a == 7);
    e2e_finish();
    return 0;
}
