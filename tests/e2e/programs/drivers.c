/* e2e: runs=always families=qel14,qel14e
   Device drivers as structures: a name, a pointer to a const table of
   operations (function pointers that take the device), registers, and a
   function pointer in RAM that returns a structure; devices found by name,
   operations swapped at run time. (The devices outgrow the Qel12 data
   memory.) */
#include <string.h>
#include "e2e.h"

struct dev;
struct ops {
    unsigned char (*open)(struct dev *);
    int (*read)(struct dev *, unsigned char);
    void (*write)(struct dev *, unsigned char, int);
};

struct point { int x, y; };

struct dev {
    const char *name;
    const struct ops *ops;
    unsigned char opened;
    int regs[4];
    struct point (*where)(const struct dev *);
};

static unsigned char gen_open(struct dev *d) { return ++d->opened; }
static int gen_read(struct dev *d, unsigned char r) { return d->regs[r & 3]; }
static void gen_write(struct dev *d, unsigned char r, int v) { d->regs[r & 3] = v; }
static int neg_read(struct dev *d, unsigned char r) { return -d->regs[r & 3]; }
static void sum_write(struct dev *d, unsigned char r, int v) { d->regs[r & 3] += v; }
static struct point here(const struct dev *d) { struct point p; p.x = d->regs[0]; p.y = d->regs[1]; return p; }
static struct point there(const struct dev *d) { struct point p = {-1, -2}; p.x -= d->opened; return p; }

static const struct ops plain = {gen_open, gen_read, gen_write};
static const struct ops inverted = {gen_open, neg_read, sum_write};

static struct dev devs[3] = {
    {"uart", &plain, 0, {1, 2, 3, 4}, here},
    {"spi", &inverted, 0, {10, 20, 30, 40}, there},
    {"i2c", &plain, 0, {0}, 0},
};

static struct dev *find(const char *name)
{
    struct dev *d;
    for (d = devs; d != devs + 3; d++)
        if (strcmp(d->name, name) == 0)
            return d;
    return 0;
}

static int total(void)
{
    int s = 0;
    unsigned char i, r;
    for (i = 0; i < 3; i++)
        for (r = 0; r < 4; r++)
            s += devs[i].ops->read(&devs[i], r);
    return s;
}

int main(void)
{
    struct dev *d;
    struct point p;
    int (*rd)(struct dev *, unsigned char);

    d = find("spi");
    CHECK(1, d == &devs[1]);
    CHECK(2, d->ops->open(d) == 1 && d->ops->open(d) == 2);
    CHECK(3, d->ops->read(d, 2) == -30);
    d->ops->write(d, 2, 5);
    CHECK(4, devs[1].regs[2] == 35);
    CHECK(5, total() == 10 - 100 - 5 + 0);
    d = find("i2c");
    d->ops->write(d, 7, 77);
    CHECK(6, devs[2].regs[3] == 77 && find("nope") == 0);
    p = devs[0].where(&devs[0]);
    CHECK(7, p.x == 1 && p.y == 2);
    p = devs[1].where(&devs[1]);
    CHECK(8, p.x == -3 && p.y == -2);
    devs[2].where = here;
    devs[2].regs[0] = 300;
    p = devs[2].where(&devs[2]);
    CHECK(9, p.x == 300 && p.y == 0);
    devs[0].ops = &inverted;
    rd = devs[0].ops->read;
    CHECK(10, rd(&devs[0], 1) == -2 && devs[0].ops->read == neg_read);
    CHECK(11, devs[1].ops == devs[0].ops && devs[2].ops != devs[0].ops);
    e2e_finish();
    return 0;
}
