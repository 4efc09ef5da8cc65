/* e2e: runs=always families=qel14,qel14e struct arrays and pointers to struct, a 2D array of
   readings, static locals counting calls: the data layout of a small
   sensor hub */
#include "e2e.h"

struct sensor {
    unsigned char id;
    int offset;
    unsigned int last;
    unsigned char flags;
};

#define NSENS 3
static struct sensor sensors[NSENS] = {
    {1, -5, 0, 0},
    {2, 10, 0, 0},
    {7, 0, 0, 0x80},
};

static unsigned int history[NSENS][4];

static struct sensor *find(unsigned char id)
{
    struct sensor *s;
    for (s = sensors; s < sensors + NSENS; s++)
        if (s->id == id)
            return s;
    return 0;
}

static void record(struct sensor *s, unsigned int raw)
{
    unsigned char i = (unsigned char)(s - sensors);
    unsigned char k;
    s->last = raw + s->offset;
    for (k = 3; k > 0; k--)
        history[i][k] = history[i][k - 1];
    history[i][0] = s->last;
    s->flags |= 1;
}

static unsigned int column_sum(unsigned char k)
{
    unsigned char i;
    unsigned int sum = 0;
    for (i = 0; i < NSENS; i++)
        sum += history[i][k];
    return sum;
}

static unsigned char next_id(void)
{
    static unsigned char id = 100;
    return id++;
}

struct point { int x, y; };
struct rect { struct point a, b; };

static int area(const struct rect *r)
{
    return (r->b.x - r->a.x) * (r->b.y - r->a.y);
}

int main(void)
{
    struct sensor *s;
    struct sensor copy;
    struct rect r = {{1, 2}, {11, 7}};
    unsigned char n;

    s = find(2);
    CHECK(1, s == &sensors[1]);
    CHECK(2, find(9) == 0);
    record(s, 100);
    record(s, 200);
    record(find(1), 50);
    record(&sensors[2], 1);
    CHECK(3, sensors[1].last == 210 && sensors[0].last == 45);
    CHECK(4, history[1][0] == 210 && history[1][1] == 110 && history[1][2] == 0);
    CHECK(5, column_sum(0) == 210 + 45 + 1 && column_sum(1) == 110);
    CHECK(6, (sensors[2].flags & 0x81) == 0x81);

    copy = sensors[1];
    copy.offset = 0;
    CHECK(7, sensors[1].offset == 10 && copy.last == 210 && copy.id == 2);
    sensors[0] = copy;
    CHECK(8, sensors[0].id == 2 && sensors[0].offset == 0);

    n = next_id();
    n = next_id();
    CHECK(9, n == 101 && next_id() == 102);
    CHECK(10, area(&r) == 50);
    r.b = r.a;
    CHECK(11, area(&r) == 0);
    CHECK(12, sizeof(struct sensor) == 6);
    e2e_finish();
    return 0;
}
