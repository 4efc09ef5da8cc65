/* e2e: runs=always
   Pointers initialised with addresses of elements and members: shapes in
   program memory pointing at point tables in program memory and in RAM, a
   const table of pointers to members of both, a byte pointer cast from a
   const element's address (on Qel14E the cast's two-byte form is cut back
   to the one-byte offset the element holds), a string plus an offset. */
#include "e2e.h"

struct pt { int x, y; };
struct shape { const char *name; const struct pt *pts; unsigned char n; };

static const struct pt tri[] = {{0, 0}, {4, 0}, {0, 3}};
static struct pt quad[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
static const struct shape shapes[] = {{"tri", tri, 3}, {"quad", quad, 4}, {"line", &tri[1], 2}};
static const int *const ys[] = {&tri[2].y, &quad[3].y, &tri[0].x};
static const unsigned char *const bytes = (const unsigned char *)&tri[1];
static struct pt *last = &quad[3];
static const char *tail = "abcdef" + 4;

static int perim2(const struct shape *s)
{
    unsigned char i;
    int sum = 0;
    for (i = 0; i < s->n; i++) {
        const struct pt *a = &s->pts[i], *b = &s->pts[(i + 1) % s->n];
        int dx = a->x - b->x, dy = a->y - b->y;
        sum += (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
    }
    return sum;
}

int main(void)
{
    CHECK(1, perim2(&shapes[0]) == 4 + 7 + 3 && perim2(&shapes[1]) == 14);
    CHECK(2, perim2(&shapes[2]) == 14 && shapes[2].name[3] == 'e');
    CHECK(3, *ys[0] == 3 && *ys[1] == 4 && *ys[2] == 0);
    CHECK(4, bytes[0] == 4 && bytes[1] == 0 && bytes[2] == 0);
    last->x = 7;
    last--;
    CHECK(5, quad[3].x == 7 && last->y == 4 && last == &quad[2]);
    quad[3].y = 9;
    CHECK(6, *ys[1] == 9 && tail[0] == 'e' && tail[1] == 'f' && tail[2] == 0);
    e2e_finish();
    return 0;
}
