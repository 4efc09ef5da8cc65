/* e2e: runs=always families=qel14,qel14e (the tables outgrow a Qel12 bank)
   packing and unpacking a protocol frame: a union of
   bytes and words, a header struct with bit-fields, memcpy and memset,
   long values put together from bytes low byte first, and pointer
   arithmetic across the members of a struct */
#include <string.h>
#include "e2e.h"

struct header {
    unsigned type : 4;
    unsigned ack : 1;
    unsigned retry : 1;
    unsigned prio : 2;
    unsigned char seq;
    unsigned char len;
};

union word {
    unsigned int w;
    unsigned char b[2];
};

union quad {
    unsigned long l;
    unsigned int w[2];
    unsigned char b[4];
};

struct reading {
    unsigned char channel;
    int value;
    unsigned long stamp;
};

#define MAXFRAME 16
static unsigned char frame[MAXFRAME];
static struct reading out, in;

static unsigned char put_u16(unsigned char *p, unsigned int v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    return 2;
}

static unsigned char put_u32(unsigned char *p, unsigned long v)
{
    unsigned char i;
    for (i = 0; i < 4; i++, v >>= 8)
        *p++ = (unsigned char)v;
    return 4;
}

static unsigned long get_u32(const unsigned char *p)
{
    return (unsigned long)p[0] | ((unsigned long)p[1] << 8) |
           ((unsigned long)p[2] << 16) | ((unsigned long)p[3] << 24);
}

static unsigned char pack(unsigned char *f, const struct header *h, const struct reading *r)
{
    unsigned char n = 0;
    f[n++] = (unsigned char)(h->type | (h->ack << 4) | (h->retry << 5) | (h->prio << 6));
    f[n++] = h->seq;
    n++;                        /* length, filled in below */
    f[n++] = r->channel;
    n += put_u16(f + n, (unsigned int)r->value);
    n += put_u32(&f[n], r->stamp);
    f[2] = n - 3;
    return n;
}

static unsigned char unpack(const unsigned char *f, struct header *h, struct reading *r)
{
    union word w;
    h->type = f[0] & 0x0F;
    h->ack = (f[0] >> 4) & 1;
    h->retry = (f[0] >> 5) & 1;
    h->prio = f[0] >> 6;
    h->seq = f[1];
    h->len = f[2];
    if (h->len != 7)
        return 0;
    r->channel = f[3];
    w.b[0] = f[4];
    w.b[1] = f[5];
    r->value = (int)w.w;
    r->stamp = get_u32(f + 6);
    return 1;
}

int main(void)
{
    struct header h, g;
    union quad q;
    union word w;
    unsigned char n, *p, *end;
    struct reading *rp;

    memset(&h, 0, sizeof h);
    h.type = 9;
    h.ack = 1;
    h.prio = 2;
    h.seq = 0x42;
    out.channel = 3;
    out.value = -1234;
    out.stamp = 0x12345678UL;
    memset(frame, 0xEE, sizeof frame);
    n = pack(frame, &h, &out);
    CHECK(1, n == 10 && frame[0] == 0x99 && frame[1] == 0x42 && frame[2] == 7);
    CHECK(2, frame[4] == 0x2E && frame[5] == 0xFB);
    CHECK(3, frame[6] == 0x78 && frame[9] == 0x12 && frame[10] == 0xEE);

    memset(&g, 0xFF, sizeof g);
    CHECK(4, unpack(frame, &g, &in) == 1);
    CHECK(5, g.type == 9 && g.ack == 1 && g.retry == 0 && g.prio == 2 && g.seq == 0x42);
    CHECK(6, in.channel == 3 && in.value == -1234 && in.stamp == 0x12345678UL);
    CHECK(7, memcmp(&in, &out, sizeof in) == 0);

    q.l = 0xA1B2C3D4UL;
    CHECK(8, q.b[0] == 0xD4 && q.b[3] == 0xA1 && q.w[0] == 0xC3D4 && q.w[1] == 0xA1B2);
    q.b[1] = 0;
    CHECK(9, q.l == 0xA1B200D4UL);
    memcpy(q.b, frame + 6, 4);
    CHECK(10, q.l == 0x12345678UL && get_u32(q.b) == q.l);
    w.w = 0;
    w.b[1] = 0x80;
    CHECK(11, w.w == 0x8000 && (int)w.w < 0);

    /* walk the bytes of a struct and between its members */
    rp = &out;
    p = (unsigned char *)&rp->value;
    end = (unsigned char *)(&rp->stamp + 1);
    CHECK(12, (unsigned char)(end - (unsigned char *)rp) == sizeof(struct reading));
    CHECK(13, p - &rp->channel == 1 && (unsigned char *)&rp->stamp - p == 2);
    CHECK(14, p[0] == 0x2E && *(p + 1) == 0xFB && p[2] == 0x78);
    for (n = 0; p < end; p++)
        n += *p;
    CHECK(15, n == 0x3D);
    memcpy(&in.value, frame + 4, sizeof in.value + sizeof in.stamp);
    CHECK(16, in.value == -1234 && in.stamp == 0x12345678UL);
    frame[2] = 6;
    CHECK(17, unpack(frame, &g, &in) == 0 && g.len == 6);
    CHECK(18, sizeof(struct header) == 3 && sizeof(union quad) == 4);
    e2e_finish();
    return 0;
}
