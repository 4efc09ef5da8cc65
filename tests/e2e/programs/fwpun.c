/* e2e: runs=always type punning through unions: a signed long read as
   unsigned bytes, a word built from bytes indexed by a variable, a union
   array walked by pointer, unions handed through function pointers and
   returned, bit-fields overlaid on a status byte */
#include "e2e.h"

typedef union {
    long l;
    unsigned char b[4];
} slong_bytes;

typedef union {
    unsigned int w;
    unsigned char b[2];
} wb;

typedef union {
    unsigned char byte;
    struct {
        unsigned ready : 1;
        unsigned error : 1;
        unsigned mode : 3;
        unsigned : 2;
        unsigned busy : 1;
    } f;
} status_reg;

static wb words[3];

static wb make(unsigned char hi, unsigned char lo)
{
    wb r;
    unsigned char i = 1;
    r.b[i] = hi;
    r.b[i - 1] = lo;
    return r;
}

static unsigned char high_of(wb v) { return v.b[1]; }
static unsigned char low_of(wb v) { return v.b[0]; }

static unsigned char (*const pick[2])(wb) = {low_of, high_of};

int main(void)
{
    slong_bytes s;
    status_reg st;
    wb *p;
    unsigned char i, sum;
    volatile unsigned char one = 1;

    s.l = -256L;
    CHECK(1, s.b[0] == 0 && s.b[1] == 0xFF && s.b[3] == 0xFF);
    s.b[3] = 0x7F;
    CHECK(2, s.l == 0x7FFFFF00L);
    s.b[one + 2] = 0x80;
    CHECK(3, s.l < 0 && (s.l & 0xFFFF) == 0xFF00);

    for (i = 0; i < 3; i++)
        words[i] = make((unsigned char)(i + 1), (unsigned char)(0x10 * i));
    CHECK(4, words[2].w == 0x0320 && words[one].w == 0x0210);
    for (p = words, sum = 0; p < words + 3; p++)
        sum += p->b[one] + p->b[0];
    CHECK(5, sum == 1 + 2 + 3 + 0x10 + 0x20);
    CHECK(6, pick[one](words[2]) == 3 && pick[one - 1](words[1]) == 0x10);

    st.byte = 0;
    st.f.mode = 5;
    st.f.busy = 1;
    CHECK(7, st.byte == 0x94);
    st.byte |= 0x03;
    CHECK(8, st.f.ready && st.f.error && st.f.mode == 5);
    st.f.mode += one;
    st.f.ready ^= 1;
    CHECK(9, st.byte == 0x9A);
    e2e_finish();
    return 0;
}
