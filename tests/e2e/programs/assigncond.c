/* e2e: runs=always
   A value wider than a byte assigned inside a condition and tested there
   (while ((c = next()) >= 0), if ((n = *p) != 0), switch (w = x)): the
   object keeps the value and the test sees it, for int, unsigned, 24-bit
   and long objects, read from program memory and RAM through pointers and
   indexes, stored through them and into volatile objects, and under ?:
   and &&. */
#include "e2e.h"

static const int src[5] = {7, -3, 300, 0, -1};
unsigned char pos;
int arr[3];
volatile int vi;
long lg = 100000L;
short long tg = -5;
unsigned int uw = 40000u;

static int next(void) { return pos < 5 ? src[pos++] : -1; }

int main(void)
{
    int c, sum = 0;
    const int *p = &src[2];
    int *q;
    unsigned char n = 0, i = 1;
    long l;
    short long t;
    unsigned int u;

    /* a reader loop: stops at the first negative value */
    while ((c = next()) >= 0) {
        sum += c;
        n++;
    }
    CHECK(1, c == -3 && sum == 7 && n == 1);
    /* going on from there: stops at the 0 */
    while ((c = next()) != 0)
        sum += c;
    CHECK(2, c == 0 && sum == 307 && pos == 4);

    if ((c = *p) != 300) c = 0;
    CHECK(3, c == 300);
    if (!(c = src[3])) c += 5;
    CHECK(5, c == 5);
    if ((arr[i] = src[0] * 2) > 10) arr[0] = arr[i];
    CHECK(6, arr[0] == 14 && arr[1] == 14);
    if ((arr[i++] = -1) < 0) arr[2] = 9;
    CHECK(7, arr[1] == -1 && arr[2] == 9 && i == 2);
    q = &arr[i];
    if ((c = *q) == 9) c = -c;
    CHECK(16, c == -9);
    if ((vi = sum) == 307) vi += 1;
    CHECK(8, vi == 308);

    if ((l = lg) > 99999L) l = -l;
    CHECK(9, l == -100000L);
    if ((t = tg) < 0) t = t * 2;
    CHECK(10, t == -10);
    if ((u = uw) > 32767u) u >>= 1;
    CHECK(11, u == 20000u);

    switch (c = src[2] - 298) {
    case 2: c += 10; break;
    default: c = 0;
    }
    CHECK(12, c == 12);
    n = (l = lg + 1) ? 3 : 4;
    CHECK(13, n == 3 && l == 100001L);
    n = (c = src[3]) && pos;
    CHECK(14, n == 0 && c == 0);
    n = (u = uw) == 40000u && (c = next()) == -1;
    CHECK(15, n == 1 && c == -1 && pos == 5);
    e2e_finish();
    return 0;
}
