/* e2e: runs=always families=qel14,qel14e
   Structures in every bank reached through one pointer parameter, from a
   const table of their addresses in program memory (the two-byte pointers
   to the upper banks are laid down as data; a table that reaches the upper
   bank pair only holds one-byte pointers), copied, swapped and returned; a
   pointer to pointers cast from the table's address (on Qel14E the one-byte
   form of a program-memory pointer counts from the string table).
   (Qel12 has no room for the structures.) */
#include <string.h>
#include "e2e.h"

#pragma addrqual require

struct chan {
    unsigned char id;
    int gain;
    long acc;
    unsigned char hist[4];
};

struct chan c0;
bank1 struct chan c1[2];
bank2 struct chan c2;
bank3 struct chan c3[2];

static struct chan *const all[] = {&c0, &c1[0], &c1[1], &c2, &c3[0], &c3[1]};
static struct chan *const upper[] = {&c2, &c3[0], &c3[1]};
bank1 struct chan *bank1 cursor;
struct chan **pp;

static void feed(struct chan *c, unsigned char v)
{
    unsigned char k;
    for (k = 3; k > 0; k--)
        c->hist[k] = c->hist[k - 1];
    c->hist[0] = v;
    c->acc += (long)c->gain * v;
}

static struct chan snapshot(const struct chan *c)
{
    struct chan s = *c;
    s.id |= 0x80;
    return s;
}

static void swap(struct chan *a, struct chan *b)
{
    struct chan t;
    t = *a;
    *a = *b;
    *b = t;
}

static struct chan *best(struct chan *const *list, unsigned char n)
{
    struct chan *b = list[0];
    unsigned char i;
    for (i = 1; i < n; i++)
        if (list[i]->acc > b->acc)
            b = list[i];
    return b;
}

int main(void)
{
    unsigned char i, j;
    struct chan s;
    long total = 0;

    for (i = 0; i < 6; i++) {
        all[i]->id = i;
        all[i]->gain = (int)(i * 100) - 250;
        all[i]->acc = 0;
    }
    for (j = 1; j <= 5; j++)
        for (i = 0; i < 6; i++)
            feed(all[i], j * (i + 1));
    for (i = 0; i < 6; i++)
        total += all[i]->acc;
    /* acc_i = gain_i * (i+1) * 15 */
    CHECK(1, c0.acc == -250L * 15 && c1[1].acc == -50L * 3 * 15 && c3[1].acc == 250L * 6 * 15);
    CHECK(2, total == 15L * (-250 * 1 - 150 * 2 - 50 * 3 + 50 * 4 + 150 * 5 + 250 * 6));
    CHECK(3, c2.hist[0] == 20 && c2.hist[3] == 8 && c3[0].hist[1] == 20);
    CHECK(4, best(all, 6) == &c3[1]);
    CHECK(5, best(all, 3) == &c1[1]);
    s = snapshot(&c1[1]);
    CHECK(6, s.id == 0x82 && s.gain == -50 && s.hist[2] == 9);
    swap(&c0, &c3[0]);
    CHECK(7, c0.id == 4 && c3[0].id == 0 && c0.gain == 150 && c3[0].acc == -3750);
    swap(&c2, &c1[0]);
    CHECK(8, c2.id == 1 && c1[0].id == 3 && c1[0].hist[0] == 20);
    cursor = &c1[1];
    cursor->gain += 7;
    CHECK(9, c1[1].gain == -43);
    cursor--;
    CHECK(10, cursor->id == 3 && cursor == c1);
    pp = (struct chan **)&all[3];
    (*pp)->hist[3] = 0xEE;
    CHECK(11, c2.hist[3] == 0xEE);
    pp++;
    CHECK(12, (*pp)->id == 0 && pp[1]->id == 5);
    CHECK(13, all[5] - all[4] == 1 && all[5] > all[4] && all[1] < all[2]);
    for (i = 0; i < 3; i++)
        upper[i]->hist[1] = i + 0x40;
    CHECK(16, c2.hist[1] == 0x40 && c3[0].hist[1] == 0x41 && c3[1].hist[1] == 0x42 && upper[2]->id == 5);
    memcpy(&c3[1], &c1[0], sizeof(struct chan));
    CHECK(14, c3[1].id == 3 && c3[1].acc == c1[0].acc && memcmp(&c3[1], &c1[0], sizeof c0) == 0);
    memset(c1, 0, sizeof c1);
    CHECK(15, c1[1].gain == 0 && c1[0].hist[3] == 0 && c3[1].id == 3);
    e2e_finish();
    return 0;
}
