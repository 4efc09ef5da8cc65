/* e2e: runs=always locals reached through pointers: a local union's bytes
   and a local structure's member arrays changed by the functions it is
   handed to, pointers to members kept in locals and stepped */
#include "e2e.h"

typedef union {
    unsigned int w;
    unsigned char b[2];
} wb;

typedef struct {
    unsigned char n;
    unsigned char data[4];
    wb crc;
} frame;

static void put(frame *f, unsigned char v)
{
    f->data[f->n++] = v;
    f->crc.b[f->n & 1] ^= v;
}

static void fill(unsigned char *d, unsigned char n, unsigned char v)
{
    while (n--)
        *d++ = v++;
}

static void swap(wb *x)
{
    unsigned char t = x->b[0];
    x->b[0] = x->b[1];
    x->b[1] = t;
}

static unsigned char total(const unsigned char *d, const unsigned char *end)
{
    unsigned char s = 0;
    while (d != end)
        s += *d++;
    return s;
}

int main(void)
{
    frame f;
    wb w;
    unsigned char *q;

    f.n = 0;
    f.crc.w = 0;
    put(&f, 0x11);
    put(&f, 0x22);
    put(&f, 0x44);
    CHECK(1, f.n == 3 && f.data[2] == 0x44 && f.crc.w == 0x5522);
    fill(f.data + 1, 3, 7);
    CHECK(2, f.data[0] == 0x11 && f.data[3] == 9 && total(f.data, f.data + 4) == 0x11 + 24);
    q = &f.data[1];
    *q++ += 1;
    q[1] = *q;
    CHECK(3, f.data[1] == 8 && f.data[3] == 8);
    w.w = 0x1234;
    swap(&w);
    CHECK(4, w.w == 0x3412);
    swap(&f.crc);
    CHECK(5, f.crc.w == 0x2255);
    q = w.b;
    q[1]++;
    CHECK(6, w.w == 0x3512 && total(w.b, w.b + 2) == 0x47);
    e2e_finish();
    return 0;
}
