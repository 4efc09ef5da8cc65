/* e2e: runs=always a debounced 4x4 keypad matrix: a bit-field state per key
   (a 3-bit counter stepped with ++ and bit flags), keys reached by row and
   column, by a pointer walked over a row and by one index split into row
   and column, active-low column reads, and a small queue of key codes */
#include "e2e.h"

#define DEBOUNCE 3

struct key {
    unsigned char count : 3;
    unsigned char state : 1;
    unsigned char raw : 1;
    unsigned char pressed : 1;
    unsigned char released : 1;
    unsigned char held : 1;
};

static struct key keys[4][4];
static unsigned char matrix[4];      /* bit c of row r: key down */
static unsigned char queue[6];
static unsigned char qlen;

static const unsigned char keymap[4][4] = {
    {'1', '2', '3', 'A'},
    {'4', '5', '6', 'B'},
    {'7', '8', '9', 'C'},
    {'*', '0', '#', 'D'},
};

/* pulled up, a pressed key reads 0 */
#define read_cols(row) (~matrix[row] & 0x0F)

static void scans(unsigned char n)
{
    unsigned char r, c, cols;
    struct key *k;

  again:
    for (r = 0; r < 4; r++) {
        cols = read_cols(r);
        k = &keys[r][0];
        for (c = 0; c < 4; c++, k++) {
            k->raw = !(cols & (1 << c));
            if (k->raw != k->state) {
                if (++k->count >= DEBOUNCE) {
                    k->state = k->raw;
                    k->count = 0;
                    if (k->state) {
                        k->pressed = 1;
                        if (qlen < sizeof queue)
                            queue[qlen++] = keymap[r][c];
                    } else
                        k->released = 1;
                }
            } else {
                k->count = 0;
                if (k->state)
                    k->held = 1;
            }
        }
    }
    if (--n)
        goto again;
}

/* The keys down, one bit each, key i at row i / 4, column i % 4. */
static unsigned int down_mask(void)
{
    unsigned int m = 0;
    unsigned char i;
    for (i = 16; i-- != 0;) {
        m <<= 1;
        if (keys[i >> 2][i & 3].state)
            m |= 1;
    }
    return m;
}

static unsigned char take_edges(void)
{
    unsigned char i, n = 0;
    struct key *k = keys[0];
    for (i = 0; i < 16; i++, k++) {
        n += k->pressed + k->released;
        k->pressed = k->released = 0;
    }
    return n;
}

int main(void)
{
    CHECK(1, sizeof(struct key) == 1);

    matrix[1] = 0x02;                 /* '5' */
    scans(2);
    CHECK(2, keys[1][1].count == 2 && !keys[1][1].state && qlen == 0);
    scans(1);
    CHECK(3, keys[1][1].state && keys[1][1].pressed && keys[1][1].count == 0);
    CHECK(4, qlen == 1 && queue[0] == '5' && down_mask() == 0x0020);

    /* a bounce shorter than the debounce time changes nothing */
    matrix[1] = 0;
    scans(2);
    matrix[1] = 0x02;
    scans(1);
    CHECK(5, keys[1][1].state && keys[1][1].count == 0 && keys[1][1].held);
    CHECK(6, take_edges() == 1 && !keys[1][1].pressed);

    /* two more keys, on the first and last rows */
    matrix[0] = 0x08;                 /* 'A' */
    matrix[3] = 0x05;                 /* '*' and '#' */
    scans(DEBOUNCE);
    CHECK(7, qlen == 4 && queue[1] == 'A' && queue[2] == '*' && queue[3] == '#');
    CHECK(8, down_mask() == 0x5028);

    /* all released */
    matrix[0] = matrix[1] = matrix[3] = 0;
    scans(DEBOUNCE + 1);
    CHECK(9, down_mask() == 0 && take_edges() == 7);
    CHECK(10, keys[3][2].released == 0 && keys[3][2].count == 0 && !keys[3][2].held && keys[1][1].held);

    /* a counter left to run wraps at eight */
    keys[2][2].count = 7;
    ++keys[2][2].count;
    CHECK(11, keys[2][2].count == 0 && keys[2][2].held == 0);
    keys[2][2].count += 6;
    keys[2][2].count++;
    CHECK(12, keys[2][2].count == 7 && keys[2][2].state == 0 && keys[2][2].raw == 0);

    /* the queue holds six codes at most */
    matrix[2] = 0x0F;
    scans(DEBOUNCE);
    /* '9' started from the wrapped count: one scan more */
    CHECK(13, qlen == 6 && queue[4] == '7' && queue[5] == '8' && down_mask() == 0x0B00);
    scans(1);
    CHECK(14, down_mask() == 0x0F00 && keys[2][2].pressed && qlen == 6);

    e2e_finish();
    return 0;
}
