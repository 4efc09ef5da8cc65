/* e2e: runs=always families=qel14,qel14e a framed serial protocol: bytes
   unescaped into frames, a checksum over the payload, unions giving the
   byte and word views of a header, frame structures passed to and returned
   from functions by value, and a handler picked from a const table */
#include "e2e.h"

#define FEND 0xC0
#define FESC 0xDB
#define TFEND 0xDC
#define TFESC 0xDD

union hdr {
    unsigned char b[4];
    struct { unsigned int id; unsigned char len; unsigned char flags; } f;
    unsigned long all;
};

struct frame {
    union hdr h;
    unsigned char data[6];
    unsigned char sum;
};

struct result {
    unsigned char ok;
    int value;
};

static struct frame cur;
static unsigned char pos;
static unsigned char esc;
static unsigned char nframes;
static struct frame last;

static unsigned char checksum(const unsigned char *p, unsigned char n)
{
    unsigned char s = 0;
    while (n--)
        s = (unsigned char)((s << 1) | (s >> 7)) ^ *p++;
    return s;
}

static struct result h_add(struct frame f)
{
    struct result r;
    unsigned char i;
    r.value = 0;
    for (i = 0; i < f.h.f.len; i++)
        r.value += (signed char)f.data[i];
    r.ok = 1;
    return r;
}

static struct result h_word(struct frame f)
{
    struct result r;
    r.ok = f.h.f.len >= 2;
    r.value = r.ok ? (int)(f.data[0] | (unsigned)f.data[1] << 8) : -1;
    return r;
}

static struct result h_bad(struct frame f)
{
    struct result r;
    r.ok = 0;
    r.value = f.h.f.id;
    return r;
}

struct handler {
    unsigned int id;
    struct result (*fn)(struct frame);
};

static const struct handler handlers[] = {
    {0x0101, h_add},
    {0x0202, h_word},
    {0, h_bad}
};

static struct result dispatch(struct frame f)
{
    const struct handler *h = handlers;
    while (h->id != 0 && h->id != f.h.f.id)
        h++;
    return h->fn(f);
}

/* returns 1 when a complete frame with a good checksum has arrived */
static unsigned char rx(unsigned char c)
{
    unsigned char *p = (unsigned char *)&cur;
    if (c == FEND) {
        unsigned char n = pos;
        pos = 0;
        esc = 0;
        if (n < 5 || n != 5 + cur.h.f.len)
            return 0;
        cur.sum = cur.data[cur.h.f.len];
        if (checksum(cur.data, cur.h.f.len) != cur.sum)
            return 0;
        last = cur;
        nframes++;
        return 1;
    }
    if (esc) {
        esc = 0;
        c = c == TFEND ? FEND : c == TFESC ? FESC : c;
    } else if (c == FESC) {
        esc = 1;
        return 0;
    }
    if (pos < sizeof cur)
        p[pos++] = c;
    return 0;
}

static const unsigned char stream[] = {
    FEND,
    0x01, 0x01, 3, 0x00, 0x05, 0xFE, FESC, TFEND, 0x00, FEND,   /* sum filled below */
    0x02, 0x02, 2, 0x80, FESC, TFESC, 0x12, 0x00, FEND,
    0x09, 0x00, 1, 0x00, 0x33, 0x00, FEND,
    0x01, 0x01, 9, FEND
};

void main(void)
{
    unsigned char buf[sizeof stream];
    unsigned char i, got = 0;
    struct result r[3];
    unsigned char d1[3];
    unsigned char d2[2];
    unsigned char d3[1];
    union hdr u;

    u.all = 0x04030201UL;
    CHECK(1, u.b[0] == 1 && u.b[3] == 4);
    CHECK(2, u.f.id == 0x0201 && u.f.len == 3 && u.f.flags == 4);
    u.b[1] = 0xAA;
    CHECK(3, u.all == 0x0403AA01UL);

    d1[0] = 0x05; d1[1] = 0xFE; d1[2] = FEND;
    d2[0] = FESC; d2[1] = 0x12;
    d3[0] = 0x33;
    for (i = 0; i < sizeof stream; i++)
        buf[i] = stream[i];
    buf[9] = checksum(d1, 3);
    buf[18] = checksum(d2, 2);
    buf[25] = checksum(d3, 1);
    CHECK(4, buf[9] != FEND && buf[9] != FESC);
    CHECK(5, buf[18] != FEND && buf[18] != FESC && buf[25] != FEND);

    for (i = 0; i < sizeof buf; i++)
        if (rx(buf[i]))
            r[got++] = dispatch(last);
    CHECK(6, got == 3);
    CHECK(7, nframes == 3);
    CHECK(8, r[0].ok == 1 && r[0].value == 5 - 2 - 64);
    CHECK(9, r[1].ok == 1 && r[1].value == 0x12DB);
    CHECK(10, r[2].ok == 0 && r[2].value == 9);
    CHECK(11, last.h.f.len == 1 && last.data[0] == 0x33 && last.sum == buf[25]);
    CHECK(12, pos == 0 && cur.h.f.len == 9);
    /* a bad checksum is dropped */
    buf[25] ^= 1;
    for (i = 20; i < 27; i++)
        CHECK(13, rx(buf[i]) == 0);
    CHECK(14, nframes == 3);
    e2e_finish();
}
