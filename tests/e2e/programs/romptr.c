/* e2e: runs=always
   pointers kept in program memory: a constant pointer and a constant
   structure whose member points into a constant table, each read back and
   followed with a variable index; a table of such pointers indexed by a
   constant and by a variable; a function that expects bank 0 called right
   after a read from the table */
#include "e2e.h"

/* Long enough that the index of its last entries sets FSR bit 5, which
   selects bank 1 on Qel12. */
static const unsigned char table[40] = {3, 1, 4, 1, 5, 9, 2, 6, 11, 12, 13, 14, 15, 16,
                                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                        31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42};
const unsigned char *const first = table;
const unsigned char *const middle = &table[4];

typedef struct {
    const unsigned char *data;
    unsigned char count;
} view;

const view whole = {table, sizeof table};
static const unsigned char *const marks[] = {table, &table[4], &table[39]};
volatile unsigned char two = 2;
unsigned char bank0_byte;

static void store(unsigned char v)
{
    bank0_byte = v;
}

void main(void)
{
    const unsigned char *p;
    unsigned char k, sum;
    unsigned int total;

    p = first;
    sum = 0;
    for (k = 0; k < 4; k++)
        sum += p[k];
    CHECK(1, sum == 9);
    p = middle;
    CHECK(2, p[0] == 5 && p[3] == 6);
    p = whole.data;
    total = 0;
    for (k = 0; k < whole.count; k++)
        total += p[k];
    CHECK(3, total == 879);
    p = marks[1];
    CHECK(4, p[0] == 5);
    p = marks[two];
    CHECK(5, p[0] == 42);
    store(p[0]);
    CHECK(6, bank0_byte == 42);
    e2e_finish();
}
