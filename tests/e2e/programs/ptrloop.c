/* e2e: ptrloop: loops whose counter is a pointer over arrays in several
   banks: forward with < and !=, backward with >= down to the first
   element, and a pointer loop that exits early through a flag
   e2e: runs=always families=qel14,qel14e */
#include "e2e.h"

static unsigned char a0[40];
static unsigned char a1[80];
static unsigned char a2[80];
static unsigned char a3[80];

static unsigned int fill_sum(unsigned char *first, unsigned char n, unsigned char seed)
{
    unsigned char *p, *end = first + n;
    unsigned int s = 0;
    for (p = first; p < end; p++)
        *p = seed++;
    for (p = first; p != end; p++)
        s += *p;
    for (p = end - 1; p >= first; p--) {
        s += *p & 1;
        if (p == first)
            break;
    }
    return s;
}

static unsigned char find(unsigned char *first, unsigned char n, unsigned char v)
{
    unsigned char *p;
    unsigned char found = 0;
    for (p = first; p < first + n && !found; p++)
        found = *p == v;
    return found ? (unsigned char)(p - first - 1) : 0xFF;
}

static unsigned int expect(unsigned char n, unsigned char seed)
{
    unsigned int s = 0;
    unsigned char i, v;
    for (i = 0; i < n; i++) {
        v = (unsigned char)(seed + i);
        s += v + (v & 1);
    }
    return s;
}

int main(void)
{
    CHECK(1, fill_sum(a0, sizeof a0, 250) == expect(sizeof a0, 250));
    CHECK(2, fill_sum(a1, sizeof a1, 7) == expect(sizeof a1, 7));
    CHECK(3, fill_sum(a2, sizeof a2, 100) == expect(sizeof a2, 100));
    CHECK(4, fill_sum(a3, sizeof a3, 200) == expect(sizeof a3, 200));
    CHECK(5, find(a2, sizeof a2, 150) == 50 && find(a2, sizeof a2, 99) == 0xFF);
    CHECK(6, find(a3, sizeof a3, 255) == 55 && find(a3, sizeof a3, 0) == 56);
    CHECK(7, a0[39] == (unsigned char)(250 + 39) && a3[79] == (unsigned char)(200 + 79));

    e2e_finish();
    return 0;
}
