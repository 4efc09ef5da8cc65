/* e2e: runs=always register images: unions of bit-field structures nested
   in unions with a word and a byte array, laid low bit first and low byte
   first, changed field by field through pointers and read back whole,
   copied whole between an array of devices and a local, and a 2-D array
   indexed by computed rows and columns, reached also through a pointer to a
   row */
#include "e2e.h"

typedef union {
    unsigned char byte;
    struct {
        unsigned char mode : 2;
        unsigned char en : 1;
        unsigned char prescale : 3;
        unsigned char irq : 1;
        unsigned char busy : 1;
    } bits;
} ctrl_t;

typedef union {
    unsigned int word;
    unsigned char b[2];
    struct {
        ctrl_t ctrl;
        union {
            unsigned char byte;
            struct {
                unsigned char lo : 4;
                unsigned char hi : 4;
            } nib;
        } stat;
    } regs;
} devreg_t;

struct device {
    devreg_t img;
    unsigned char id;
};

static struct device devs[3];
static unsigned char grid[3][4];

static void setup(devreg_t *d, unsigned char mode, unsigned char pre, unsigned char st)
{
    d->regs.ctrl.bits.mode = mode;
    d->regs.ctrl.bits.en = 1;
    d->regs.ctrl.bits.prescale = pre;
    d->regs.stat.nib.lo = st;
    d->regs.stat.nib.hi = st >> 4;
}

static unsigned char busy_count(void)
{
    unsigned char i, n = 0;
    for (i = 0; i < 3; i++)
        n += devs[i].img.regs.ctrl.bits.busy;
    return n;
}

static unsigned int grid_sum(unsigned char (*row)[4], unsigned char rows)
{
    unsigned int s = 0;
    unsigned char r, c;
    for (r = 0; r < rows; r++)
        for (c = 0; c < 4; c++)
            s += row[r][c] * (unsigned char)(r + 1);
    return s;
}

int main(void)
{
    struct device copy;
    devreg_t *d;
    unsigned char i, r, c;

    CHECK(1, sizeof(devreg_t) == 2 && sizeof(struct device) == 3);
    for (i = 0; i < 3; i++) {
        devs[i].id = i + 1;
        setup(&devs[i].img, i, i + 3, 0x5A + i);
    }
    CHECK(2, devs[0].img.regs.ctrl.byte == 0x1C && devs[0].img.regs.stat.byte == 0x5A);
    CHECK(3, devs[1].img.word == 0x5B25 && devs[2].img.b[0] == 0x2E && devs[2].img.b[1] == 0x5C);

    /* whole-byte writes seen through the fields */
    d = &devs[1].img;
    d->regs.ctrl.byte |= 0xC0;
    CHECK(4, d->regs.ctrl.bits.busy && d->regs.ctrl.bits.irq && d->regs.ctrl.bits.prescale == 4);
    d->word ^= 0x0F00;
    CHECK(5, d->regs.stat.nib.lo == 0x4 && d->regs.stat.nib.hi == 0x5 && busy_count() == 1);

    /* a copy through a pointer, changed, the original left alone */
    copy = devs[1];
    copy.img.regs.ctrl.bits.mode = 3;
    copy.img.regs.stat.nib.hi = 0xF;
    copy.img.regs.ctrl.bits.busy = 0;
    CHECK(6, copy.img.word == 0xF467 && copy.id == 2 && devs[1].img.word == 0x54E5);
    devs[2] = copy;
    CHECK(7, devs[2].img.word == 0xF467 && devs[2].id == 2 && busy_count() == 1);

    /* computed indexes */
    for (i = 0; i < 12; i++)
        grid[(i * 2 + 1) % 3][(i * 3 + 2) & 3] = i + 1;
    CHECK(8, grid[0][0] == 11 && grid[1][2] == 1 && grid[2][3] == 12);
    r = 2;
    c = 1;
    CHECK(9, grid[r - 1][c * 3] == 4 && grid[(r + c) % 3][3 - c] == 5);
    CHECK(10, grid_sum(grid, 3) == 160 && grid_sum(grid + 1, 2) == 82);
    e2e_finish();
    return 0;
}
