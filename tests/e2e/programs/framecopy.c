/* e2e: runs=always families=qel14,qel14e
   (Qel12 has no room for the frame: only Qel14 and Qel14E run it.)
   Structures copied whole through a pointer parameter that points into
   main's frame (a pointer one byte wide): element to element, element to a
   local and back, at variable and constant indexes. */
#include "e2e.h"

typedef struct {
    unsigned char tag;
    int value;
    unsigned int stamp;
} Rec;

volatile unsigned char vi = 2, vj = 1;

static void shift_up(Rec *r, unsigned char j)
{
    r[j] = r[j - 1];
}

static int swap_ends(Rec *r, unsigned char n)
{
    Rec t = r[0];
    r[0] = r[n - 1];
    r[n - 1] = t;
    return t.value;
}

static unsigned int take(const Rec *r, unsigned char i)
{
    Rec k = r[i];
    return k.stamp + k.tag;
}

static void put(Rec *r, unsigned char i, int v)
{
    Rec k;
    k.tag = (unsigned char)(i + 10);
    k.value = v;
    k.stamp = (unsigned int)v * 3u;
    r[i] = k;
    r[1] = r[i];
}

volatile int g_v;
volatile unsigned int g_u;

void main(void)
{
    Rec a[4];
    unsigned char i;
    for (i = 0; i < 4; i++) {
        a[i].tag = i;
        a[i].value = -100 * (int)i;
        a[i].stamp = 1000u + i;
    }
    shift_up(a, vi);
    CHECK(1, a[2].tag == 1 && a[2].value == -100 && a[2].stamp == 1001u);
    CHECK(2, a[1].tag == 1 && a[3].value == -300);
    g_v = swap_ends(a, 4);
    CHECK(3, g_v == 0);
    CHECK(4, a[0].tag == 3 && a[0].value == -300 && a[3].tag == 0 && a[3].stamp == 1000u);
    g_u = take(a, vj);
    CHECK(5, g_u == 1002u);
    g_u = take(a, 3);
    CHECK(6, g_u == 1000u);
    put(a, vi, -7);
    CHECK(7, a[2].tag == 12 && a[2].value == -7 && a[2].stamp == 65515u);
    CHECK(8, a[1].tag == 12 && a[1].value == -7 && a[1].stamp == 65515u);
    CHECK(9, a[0].value == -300 && a[3].stamp == 1000u);
    e2e_finish();
}
