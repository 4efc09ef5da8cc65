/* e2e: runs=always families=qel14,qel14e 24-bit integers everywhere a
   wider type can go: members of structures and arrays, parameters and
   results, updated through pointers with every compound operator, shifted
   by run-time counts, divided, compared signed and unsigned, and converted
   to and from every other width */
#include "e2e.h"

struct acc {
    unsigned char tag;
    short long v;
    unsigned short long u;
};

static struct acc accs[3] = {{1, -1, 0xFFFFFF}, {2, 0x3FFFFF, 1}, {3, -0x400000, 0x800000}};
static short long tab[4] = {100, -100, 0x7FFFFF, -0x800000};

static short long mac(short long a, int b, signed char c)
{
    return a + (short long)b * c;
}

static unsigned short long umid(unsigned short long a, unsigned short long b)
{
    return a + (b - a) / 2;
}

static void upd(short long *p, unsigned char op, short long v)
{
    switch (op) {
    case 0: *p += v; break;
    case 1: *p -= v; break;
    case 2: *p *= v; break;
    case 3: *p /= v; break;
    case 4: *p %= v; break;
    case 5: *p &= v; break;
    case 6: *p |= v; break;
    case 7: *p ^= v; break;
    case 8: *p <<= v; break;
    default: *p >>= v; break;
    }
}

void main(void)
{
    short long s;
    unsigned short long u;
    long l;
    unsigned char i;
    int w;
    struct acc *ap;

    CHECK(1, mac(1000, -300, -100) == 31000 && mac(-0x3FFFFF, 32767, -128) == -0x3FFFFF - 4194176L);
    CHECK(2, umid(0xFFFFFE, 0x000002) == 0 && umid(10, 0xFFFFFF) == 0x800004);

    s = 1000;
    upd(&s, 0, -1500);  CHECK(3, s == -500);
    upd(&s, 2, -3000);  CHECK(4, s == 1500000);
    upd(&s, 3, -7);     CHECK(5, s == -214285);
    upd(&s, 4, 1000);   CHECK(6, s == -285);
    upd(&s, 1, 0x7FFD00); CHECK(7, s == -0x7FFD00L - 285);
    upd(&s, 5, 0xFFFF);  CHECK(8, s == 0x1E3);
    upd(&s, 6, -0x800000); CHECK(9, s == -0x7FFE1DL && (s & 0xFFFF) == 0x1E3);
    upd(&s, 7, -1);     CHECK(10, s == 0x7FFE1CL);
    s = -3;
    upd(&s, 8, 21);     CHECK(11, s == -3L * 0x200000L + 0x1000000L * 0);
    upd(&s, 9, 20);     CHECK(12, s == -6);

    for (i = 0, l = 0; i < 4; i++)
        l += tab[i];
    CHECK(13, l == -1);
    u = 0;
    for (i = 0; i < 3; i++)
        u += accs[i].u;
    CHECK(14, u == 0x800000);
    ap = &accs[1];
    ap->v += ap[-1].v;
    ap[1].u >>= ap->tag + 21;
    CHECK(15, accs[1].v == 0x3FFFFE && accs[2].u == 1);
    ap->v <<= 1;
    CHECK(16, accs[1].v == 0x7FFFFC && (ap->v << 1) < 0);
    ap++;
    ap->v--;
    CHECK(17, accs[2].v == -0x400001);
    CHECK(18, accs[0].v < accs[1].v && accs[0].u > accs[1].u && accs[2].v < accs[0].v);

    s = -2;
    w = (int)s;
    l = s;
    u = (unsigned short long)s;
    CHECK(20, w == -2 && l == -2L && u == 0xFFFFFE);
    l = 0x12345678L;
    s = (short long)l;
    u = (unsigned short long)l;
    CHECK(21, s == 0x345678 && u == 0x345678 && (unsigned char)s == 0x78);
    l = u;
    CHECK(22, l == 0x345678L);
    u = 0xFFFFFF;
    l = (long)u + 1;
    CHECK(23, l == 0x1000000L && (short long)u == -1);
    w = -1;
    u = (unsigned short long)w;
    CHECK(24, u == 0xFFFFFF);
    e2e_finish();
}
