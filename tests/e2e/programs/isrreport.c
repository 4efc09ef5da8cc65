/* e2e: runs=always families=qel14,qel14e interrupt=1500/1777/80 cycles=8000000
   a status report of twelve bytes built by one function that both the
   interrupt function (a periodic snapshot of the sampled channels) and
   main (on demand) call, directly and through a wrapper that returns its
   result: each level reads the report that its own call returned, both as
   a whole copy and through a member of the result */
#include "e2e.h"

volatile unsigned char INTCON @ 0x0B;

struct report {
    unsigned char seq;
    unsigned char nch;
    int ch[4];
    unsigned int crc;
};

static unsigned int crc_add(unsigned int c, unsigned char b)
{
    unsigned char i;
    c ^= b;
    for (i = 0; i < 8; i++)
        c = c & 1 ? (c >> 1) ^ 0xA001 : c >> 1;
    return c;
}

static struct report make_report(unsigned char seq, int base, unsigned char n)
{
    struct report r;
    unsigned char i;
    r.seq = seq;
    r.nch = n;
    r.crc = 0xFFFF;
    for (i = 0; i < 4; i++) {
        r.ch[i] = i < n ? base + i * 100 : 0;
        r.crc = crc_add(r.crc, (unsigned char)r.ch[i]);
    }
    return r;
}

static struct report latest(unsigned char seq)
{
    return make_report(seq, 1000, 2);
}

volatile unsigned char snaps, snapbad;
static struct report last_snap;

void interrupt isr(void)
{
    struct report r;
    unsigned char s = snaps;
    r = make_report(s, -s, 3);
    if (r.seq != s || r.ch[2] != 200 - s || r.ch[3] != 0)
        snapbad++;
    if (make_report(s, s, 1).ch[0] != s)
        snapbad++;
    if (latest(s).ch[1] != 1100 || latest(s).seq != s)
        snapbad++;
    last_snap = r;
    snaps = s + 1;
}

void main(void)
{
    struct report m;
    unsigned int k;

    INTCON |= 0x80;
    for (k = 0; k < 400; k++) {
        m = make_report((unsigned char)k, (int)k, 4);
        CHECK(1, m.seq == (unsigned char)k && m.ch[0] == (int)k && m.ch[3] == (int)k + 300);
        CHECK(2, make_report(9, -50, 2).ch[1] == 50);
        CHECK(3, make_report(1, 7, 4).crc == make_report(2, 7, 4).crc);
        CHECK(7, latest((unsigned char)k).ch[1] == 1100 && latest(4).seq == 4);
    }
    INTCON &= 0x7F;
    CHECK(4, snaps > 10);
    CHECK(5, snapbad == 0);
    CHECK(6, last_snap.nch == 3 && last_snap.seq == (unsigned char)(snaps - 1));
    e2e_finish();
}
