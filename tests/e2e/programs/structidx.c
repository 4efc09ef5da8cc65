/* e2e: families=qel14,qel14e runs=always
   Members of an array of structures reached with an index that is a
   variable: the element size (6) is no power of two, so the address needs
   a run-time multiply. A value that needs a run-time routine as well is
   worked out into a temporary first (both routines' areas may be
   overlaid). Qel12's share is structidx12.c. */
#include "e2e.h"

struct item {
    unsigned char key;
    int value;
};
struct litem {
    unsigned char key;
    long value;
    unsigned char tail;
};

struct item items[3];
struct litem litems[2];
const int tens[3] = {10, 20, 30};
volatile int k;
volatile long kl;
volatile unsigned char vi = 1;

int main(void)
{
    unsigned char i;

    for (i = 0; i < 3; i++) {
        items[i].key = i;
        items[i].value = tens[i];
    }
    for (i = 0; i < 3; i++) {
        k = items[i].value;
        CHECK(1, k == tens[i]);
    }
    for (i = 0; i < 3; i++)
        CHECK(2, items[i].value == tens[i] && items[i].key == i);
    for (i = 0; i < 3; i++) {
        items[i].value += 3;
        items[i].value <<= 1;
    }
    for (i = 0; i < 3; i++)
        CHECK(3, items[i].value == 2 * (tens[i] + 3));

    for (i = 0; i < 2; i++) {
        litems[i].value = 100000L * i;
        litems[i].tail = i + 7;
    }
    for (i = 0; i < 2; i++) {
        kl = litems[i].value;
        CHECK(4, kl == 100000L * i);
    }
    for (i = 0; i < 2; i++) {
        litems[i].value -= 7;
        litems[i].value |= 0x10000000L;
    }
    for (i = 0; i < 2; i++)
        CHECK(5, litems[i].value == ((100000L * i - 7) | 0x10000000L) && litems[i].tail == i + 7);
    i = vi;
    litems[i].key = vi;
    litems[i].value ^= 0x10000000L;
    litems[i].value *= vi + 1;
    CHECK(6, litems[1].value == 2 * (100000L - 7) && litems[1].key == 1 && litems[0].key == 0);
    e2e_finish();
    return 0;
}
