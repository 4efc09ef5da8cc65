/* e2e: runs=always
   Small structures for the smallest chips: nested points in a const table,
   a point returned whole and added through pointers, a const table of
   string pointers, a union of a word and its bytes. */
#include "e2e.h"

struct pt { signed char x, y; };
struct seg { struct pt a, b; unsigned char flags; };
union word { unsigned int w; unsigned char b[2]; };

static const struct seg segs[] = {{{1, 2}, {3, 4}, 1}, {{-5, 6}, {7, -8}, 2}, {{0, 0}, {9, 9}, 4}};
static const char *const labels[] = {"up", "down", "left"};
static struct pt cur;

static struct pt mid(const struct seg *s)
{
    struct pt m;
    m.x = (s->a.x + s->b.x) / 2;
    m.y = (s->a.y + s->b.y) / 2;
    return m;
}

static void move(struct pt *p, const struct pt *d)
{
    p->x += d->x;
    p->y += d->y;
}

static unsigned char len(const char *s)
{
    const char *e = s;
    while (*e)
        e++;
    return (unsigned char)(e - s);
}

int main(void)
{
    unsigned char i, f = 0, n = 0;
    union word u;
    struct pt m;

    for (i = 0; i < 3; i++) {
        m = mid(&segs[i]);
        move(&cur, &m);
        f |= segs[i].flags;
        n += len(labels[i]);
    }
    CHECK(1, cur.x == 2 + 1 + 4 && cur.y == 3 - 1 + 4);
    CHECK(2, f == 7 && n == 10);
    u.w = 0x1234;
    CHECK(3, u.b[0] == 0x34 && u.b[1] == 0x12);
    u.b[1] = segs[1].b.x;
    CHECK(4, u.w == 0x0734);
    CHECK(5, labels[2][3] == 't' && segs[1].a.x < 0);
    e2e_finish();
    return 0;
}
