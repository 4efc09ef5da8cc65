/* e2e: runs=always families=qel14,qel14e the less common corners of C:
   nested structs and unions with initialisers, structs passed and returned
   by value, pointers to pointers stepped every way, static locals, enum
   arithmetic, goto, do/while with continue, comma and conditional operators
   in odd places, char promotions, signed/unsigned comparisons, unsigned
   wrap-around, casts between pointers and integers, and sizeof */
#include "e2e.h"

struct point {
    signed char x, y;
};
struct shape {
    unsigned char kind;
    struct point corner[2];
    union {
        unsigned int word;
        unsigned char bytes[2];
    } tag;
    const char *name;
};
enum colour { RED, GREEN = 5, BLUE, LAST = BLUE + 10 };

static struct shape shapes[2] = {
    {1, {{-1, 2}, {3, -4}}, {0x1234}, "box"},
    {2, {{5}}, {7}, 0}};
static const char *const days[] = {"mon", "tue", "wed", "thu"};
static char *ram_ptrs[3];
static char a0[] = "x", a1[] = "yy", a2[] = "zzz";

static struct point mirror(struct point p)
{
    signed char t = p.x;
    p.x = (signed char)-p.y;
    p.y = (signed char)-t;
    return p;
}

static struct shape grow(struct shape s, signed char by)
{
    s.corner[1].x += by;
    s.corner[1].y += by;
    s.tag.word++;
    return s;
}

static unsigned char counter(void)
{
    static unsigned char n = 10;
    return n++;
}

static unsigned char len_of(const char *s)
{
    unsigned char n = 0;
    while (*s++)
        ++n;
    return n;
}

volatile unsigned char vz = 0;
volatile signed char vm1 = -1;
volatile unsigned int u16 = 65535u;

int main(void)
{
    struct point p, q;
    struct shape s;
    const char *const *dp;
    char **rp;
    unsigned char i, n, total;
    int k;
    enum colour c;

    CHECK(1, shapes[0].corner[1].y == -4 && shapes[1].corner[0].x == 5 && shapes[1].corner[0].y == 0);
    CHECK(2, shapes[1].corner[1].x == 0 && shapes[0].tag.word == 0x1234 && shapes[1].tag.bytes[0] == 7);
    CHECK(3, shapes[0].tag.bytes[0] == 0x34 && shapes[1].name == 0 && shapes[0].name[2] == 'x');

    p = shapes[0].corner[0];
    q = mirror(p);
    CHECK(4, q.x == -2 && q.y == 1 && p.x == -1);
    s = grow(shapes[0], 10);
    CHECK(5, s.corner[1].x == 13 && s.corner[1].y == 6 && s.tag.word == 0x1235 && shapes[0].tag.word == 0x1234);
    CHECK(6, mirror(mirror(q)).x == q.x && grow(s, -3).corner[1].x == 10);

    /* pointer to pointer over ROM strings: every way of stepping */
    dp = days;
    total = 0;
    for (i = 0; i < 4; ++i)
        total += len_of(*dp++);
    CHECK(7, total == 12 && dp - days == 4 && dp[-1][0] == 't' && **(dp - 2) == 'w');
    --dp;
    dp -= 2;
    CHECK(8, dp == days + 1 && (*dp)[1] == 'u' && &days[3] - dp == 2);
    dp--;
    CHECK(9, *dp == days[0] && len_of(*(dp + 3)) == 3);
    /* and over RAM pointers */
    ram_ptrs[0] = a0;
    ram_ptrs[1] = a1;
    ram_ptrs[2] = a2;
    rp = ram_ptrs;
    total = 0;
    while (rp != ram_ptrs + 3)
        total += len_of(*rp++);
    **--rp = 'Z';
    CHECK(10, total == 6 && a2[0] == 'Z' && rp - ram_ptrs == 2 && *rp[-1] == 'y');

    /* static locals keep their values across calls */
    counter();
    counter();
    CHECK(11, counter() == 12);

    /* enum arithmetic */
    c = GREEN;
    c = (enum colour)(c + 1);
    CHECK(12, c == BLUE && LAST == 16 && RED == 0 && (int)BLUE * 2 == 12);

    /* goto out of nested loops, and backwards */
    n = 0;
    for (i = 0; i < 10; ++i) {
        for (k = 0; k < 10; ++k) {
            if (i * k == 12)
                goto found;
            ++n;
        }
    }
found:
    CHECK(13, i == 2 && k == 6 && n == 26);
    i = 0;
again:
    if (++i < 5)
        goto again;
    CHECK(14, i == 5);

    /* do/while with continue: continue jumps to the test */
    i = 0;
    n = 0;
    do {
        ++i;
        if (i & 1)
            continue;
        n += i;
    } while (i < 9);
    CHECK(15, i == 9 && n == 20);

    /* comma and conditional in odd places */
    for (i = 0, n = 100; i < 3; ++i, n -= 10)
        ;
    k = (i++, i + n);
    CHECK(16, k == 74 && i == 4);
    n = vz ? 1 : vm1 < 0 ? 2 : 3;
    CHECK(17, n == 2);
    *(vz ? &i : &n) = 9;
    CHECK(18, n == 9 && i == 4);
    CHECK(19, (vz, vm1) == -1 && (vz ? p : q).x == -2);

    /* char promotions, signed/unsigned comparisons, wrap-around */
    {
        unsigned char uc = 200;
        signed char sc = -56;
        unsigned int uw = 1;
        unsigned char w8 = 255;
        CHECK(20, uc + uc == 400 && (unsigned char)(uc + uc) == 144 && sc * 2 == -112);
        CHECK(21, (unsigned char)sc == uc && sc != uc);
        CHECK(22, vm1 < 0 && vm1 < vz && !((unsigned char)vm1 < vz) && (unsigned int)vm1 > vz);
        CHECK(23, -1 > uw && -1L < (long)uw && (unsigned char)vm1 == 255);
        ++w8;
        CHECK(24, w8 == 0 && (unsigned int)(u16 + 1) == 0 && u16 + 1u == 0);
        CHECK(25, (unsigned int)(0u - 1u) == 65535u && ~vz == -1 && (unsigned char)~vz == 255);
        CHECK(26, 'a' + 1 == 'b' && (char)('z' - 25) == 'a');
    }

    /* casts between pointers and integers, and sizeof */
    {
        unsigned int addr = (unsigned int)&shapes[1];
        struct shape *sp = (struct shape *)addr;
        CHECK(27, sp == &shapes[1] && sp->kind == 2);
        CHECK(28, (unsigned int)&shapes[1] - (unsigned int)&shapes[0] == sizeof(struct shape));
    }
    CHECK(29, sizeof(char) == 1 && sizeof(int) == 2 && sizeof(long) == 4 && sizeof(short) == 2);
    CHECK(30, sizeof(struct point) == 2 && sizeof shapes[0].tag == 2 && sizeof days / sizeof days[0] == 4);
    CHECK(31, sizeof(enum colour) >= 1 && sizeof(float) >= 3 && sizeof "abc" == 4);
    e2e_finish();
    return 0;
}
