/* e2e: runs=always families=qel14e
   Arrays indexed by 16-bit expressions: a log of structures scanned through
   a window returned whole, a 300-byte array in the linear memory filled,
   summed and changed at indexes from a const table, pointer differences
   over it; automatic arrays of structures and strings initialised.
   (Only Qel14E holds arrays larger than a bank.) */
#include <string.h>
#include "e2e.h"

struct sample { unsigned char ch; int val; };

#define N 60
static struct sample log[N];
static unsigned char big[300];
static const unsigned int steps[] = {1, 7, 59, 120, 299};

struct window { unsigned int first, count; long sum; };

static struct window scan(unsigned int first, unsigned int count)
{
    struct window w = {0, 0, 0};
    unsigned int k;
    w.first = first;
    for (k = first; k < first + count && k < N; k++) {
        w.sum += log[k].val;
        w.count++;
    }
    return w;
}

static unsigned int fill(unsigned int n)
{
    unsigned int k, s = 0;
    for (k = 0; k < n; k++)
        big[k] = (unsigned char)(k * 3 + (k >> 8));
    for (k = n; k-- > 0;)
        s += big[k];
    return s;
}

int main(void)
{
    struct sample local[4] = {{1, -1}, {2, 1000}, {3}, {0, 0}};
    char names[3][6] = {"ab", "cde", ""};
    struct window w;
    unsigned int i, s, t;
    unsigned char j;

    for (i = 0; i < N; i++) {
        log[i].ch = (unsigned char)(i & 3);
        log[i].val = (int)(i * 11) - 200;
    }
    w = scan(10, 5);
    CHECK(1, w.first == 10 && w.count == 5 && w.sum == 11L * (10 + 11 + 12 + 13 + 14) - 1000);
    w = scan(55, 20);
    CHECK(2, w.count == 5 && w.sum == 11L * (55 + 56 + 57 + 58 + 59) - 1000);
    s = fill(300);
    t = 0;
    for (i = 0; i < 300; i++)
        t += (unsigned char)(i * 3 + (i >> 8));
    CHECK(3, s == t && big[299] == (unsigned char)(299 * 3 + 1) && big[256] == (unsigned char)(768 + 1));
    for (j = 0; j < 5; j++)
        big[steps[j]] ^= 0xFF;
    CHECK(4, big[299] == (unsigned char)~(unsigned char)(299 * 3 + 1) && big[120] == (unsigned char)~(unsigned char)360);
    i = 250;
    big[i + 40] = 0x5A;
    CHECK(5, big[290] == 0x5A && *(big + i + 40) == 0x5A);
    CHECK(6, &big[i + 40] - &big[i] == 40 && &big[i + 49] - big == 299 && &big[i] > big + 249);
    CHECK(7, local[0].val == -1 && local[1].val == 1000 && local[2].ch == 3 && local[2].val == 0);
    CHECK(8, strcmp(names[1], "cde") == 0 && names[2][0] == 0 && names[0][2] == 0);
    strcpy(names[2], names[1]);
    names[2][0] = 'x';
    CHECK(9, strcmp(names[2], "xde") == 0 && strcmp(names[1], "cde") == 0);
    local[3] = local[1];
    local[3].val += log[N - 1].val;
    CHECK(10, local[3].val == 1000 + 11 * 59 - 200 && local[3].ch == 2);
    e2e_finish();
    return 0;
}
