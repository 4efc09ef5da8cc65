/* e2e: runs=always families=qel12
   A ring buffer of event records copied by value, and a histogram. */
#include <qel.h>
#include "e2e.h"

struct ev { unsigned char code; unsigned char arg; };
struct ev queue[6];
unsigned char head, tail, dropped;
unsigned char hist[10];

unsigned char push(unsigned char code, unsigned char arg)
{
    unsigned char next = (unsigned char)(head + 1) % 6;
    if (next == tail) { dropped++; return 0; }
    queue[head].code = code;
    queue[head].arg = arg;
    head = next;
    return 1;
}

unsigned char pop(struct ev *out)
{
    if (head == tail) return 0;
    *out = queue[tail];
    tail = (unsigned char)(tail + 1) % 6;
    return 1;
}

void histo(const unsigned char *v, unsigned char n)
{
    while (n--) {
        unsigned char b = *v++ / 26;
        if (b < sizeof hist) hist[b]++;
    }
}

static const unsigned char samples[] = {0, 25, 26, 51, 52, 255, 130, 129, 77, 200};

int main(void)
{
    struct ev e;
    unsigned char i, s = 0;
    for (i = 0; i < 7; i++) push(i + 1, i * 10);
    CHECK(1, dropped == 2 && head == 5);
    CHECK(2, pop(&e) && e.code == 1 && e.arg == 0);
    CHECK(3, pop(&e) && e.code == 2 && e.arg == 10);
    push(9, 99);
    while (pop(&e)) s += e.arg;
    CHECK(4, s == 20 + 30 + 40 + 99 && head == tail);
    histo(samples, sizeof samples);
    CHECK(5, hist[0] == 2 && hist[1] == 2 && hist[2] == 2 && hist[9] == 1 && hist[4] == 1 && hist[5] == 1);
    e2e_finish();
    return 0;
}
