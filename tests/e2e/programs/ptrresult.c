/* e2e: runs=always
   Reading through the pointers functions give back: the library's searches
   on RAM arrays, const strings and string literals, and functions of the
   program that return addresses of several kinds (program memory on one
   path, a RAM pointer parameter on another), read at once or kept first;
   and a store through a returned RAM pointer. */
#include <string.h>
#include "e2e.h"

char buf[6] = "abcab";
bank1 unsigned char r1[4] = {4, 5, 6, 5};
const char *cp = "xyzzy";
const char ktext[] = "hello";
static const unsigned char k[4] = {1, 2, 3, 4};
unsigned char ram[2] = {7, 8};
bank2 unsigned char r2[3] = {20, 21, 22};
bank3 unsigned char r3[3] = {30, 31, 32};
volatile unsigned char sel = 1;
volatile unsigned char v;

/* An address in program memory on one path, the RAM parameter on the other. */
static const unsigned char *out(unsigned char m, unsigned char *d)
{
    if (m)
        return &k[1];
    return d;
}

/* Three kinds: a const table, a RAM array of another bank, a parameter. */
static const unsigned char *pick(unsigned char m, const unsigned char *d)
{
    if (m == 1)
        return k + 2;
    if (m == 2)
        return &r1[1];
    return d;
}

/* Program memory at a computed offset, or a RAM pointer stepped. */
static const unsigned char *step(unsigned char m, unsigned char i, unsigned char *d)
{
    if (m)
        return k + i;
    return d + 1;
}

/* Either form, the choice made in the return's own value. */
static const unsigned char *either(unsigned char m, unsigned char *d)
{
    return m ? &k[1] : d;
}

/* Another function's result, or the parameter; null on a third path. */
static const unsigned char *chain(unsigned char m, const unsigned char *d)
{
    if (m == 1)
        return either(0, ram);
    if (m == 2)
        return 0;
    return d;
}

/* RAM of banks a one-byte pointer does not reach, and of bank 0. */
static unsigned char *wide(unsigned char m, unsigned char i)
{
    if (m == 1)
        return r3 + i;
    if (m == 2)
        return &r2[i];
    return ram + i;
}

/* RAM only: a store through the result reaches the object. */
static unsigned char *slot(unsigned char m)
{
    return m ? &ram[1] : &r1[3];
}

int main(void)
{
    char *p;
    const char *q;
    const unsigned char *u;
    unsigned char i = sel;

    /* Library searches, read through at once and after being kept. */
    p = strchr(buf, 'c');
    q = strchr(cp, 'y');
    CHECK(1, *p == 'c' && *q == 'y');
    CHECK(2, *strchr("def", 'e') == 'e' && strchr("def", 'e')[1] == 'f');
    CHECK(3, *strrchr(buf, 'a') == 'a' && strrchr(buf, 'a') == &buf[3]);
    q = strrchr(cp, 'z');
    CHECK(4, *q == 'z' && q[1] == 'y');
#ifndef _QEL12
    /* strstr calls strncmp, which reads through the table routine: three
       return-stack levels below main, one more than Qel12 has. */
    CHECK(5, *strstr(ktext, "ll") == 'l' && strstr(ktext, "lo")[1] == 'o');
    p = strstr(buf, "ca");
    CHECK(6, p != 0 && *p == 'c' && p[1] == 'a');
#endif
    u = memchr(r1, 6, 4);
    CHECK(7, u == &r1[2] && *u == 6 && u[1] == 5);
    u = memchr(k, 3, 3);
    CHECK(8, u != 0 && *u == 3);
    CHECK(9, *(const char *)memchr("uvw", 'v', 3) == 'v');
    v = *strchr(ktext + i, 'o');
    CHECK(10, v == 'o');

    /* A search's result as an index into the RAM array it searched. */
    p = strchr(buf, 'b');
    buf[(unsigned char)(p - buf)] = 'B';
    CHECK(11, buf[1] == 'B' && *strchr(buf, 'B') == 'B');

    /* Functions of the program returning mixed targets. */
    CHECK(12, *out(sel, ram) == 2);
    CHECK(13, *out(sel - 1, ram + 1) == 8);
    CHECK(14, *out(sel + 1, ram) == 2);
    u = out(0, ram);
    CHECK(15, *u == 7 && u[1] == 8);
    u = out(i, ram);
    CHECK(16, *u == 2 && u[1] == 3);
    CHECK(17, *pick(1, ram) == 3 && *pick(2, ram) == 5 && *pick(0, ram + 1) == 8);
    u = pick(i + 1, ram);
    CHECK(18, *u == 5 && u[1] == 6);
    u = pick(sel, &r1[0]);
    CHECK(19, *u == 3);

    /* Stores through a returned RAM pointer. */
    *slot(sel) = 0x5A;
    *slot(0) += 1;
    CHECK(20, ram[1] == 0x5A && r1[3] == 6);
    slot(i)[-1] = 9;
    CHECK(21, ram[0] == 9);

    CHECK(22, *step(i, 2, ram) == 3 && *step(0, 2, ram) == 0x5A && step(i, 3, ram)[0] == 4);
    CHECK(23, *either(i, ram) == 2 && *either(0, ram) == 9);
    CHECK(24, *chain(i, k) == 9 && chain(2, k) == 0 && *chain(0, k + 3) == 4);
    CHECK(25, *wide(1, i) == 31 && *wide(2, i) == 21 && *wide(0, i) == 0x5A);
    *wide(i, 2) = 40;
    *wide(2, 0) += 5;
    CHECK(26, r3[2] == 40 && r2[0] == 25);

    e2e_finish();
    return 0;
}
