/* e2e: runs=always
   a structure pointer stepped where it is used: (++p)->member stored
   into, read and changed in place, through a volatile pointer, a pointer
   read through a pointer and an array element of pointers */
#include "e2e.h"

struct item {
    unsigned char tag;
    int value;
    unsigned char raw[2];
};

struct item items[3];
struct item *cursor;
struct item * volatile shared;
struct item *slots[2];
volatile unsigned char seven = 7, one = 1;

static unsigned char step_tag(struct item **pp)
{
    return (++*pp)->tag;
}

int main(void)
{
    struct item *p = items;
    struct item **pp;
    unsigned char *bp;
    int v;
    unsigned char i;

    for (i = 0; i < 3; i++) {
        items[i].tag = 10 + i;
        items[i].value = 100 * i;
    }
    (++p)->value = -5;
    CHECK(1, p == &items[1] && items[1].value == -5);
    (++p)->raw[1] = seven;
    CHECK(2, p == &items[2] && items[2].raw[1] == 7);
    v = (--p)->value;
    CHECK(3, p == &items[1] && v == -5);
    (++p)->value += seven;
    CHECK(4, p == &items[2] && items[2].value == 207);
    (p -= 2)->tag ^= 0xFF;
    CHECK(5, p == items && items[0].tag == 0xF5);
    v = (p += 2)->value - (int)seven;
    CHECK(6, p == &items[2] && v == 200);
    bp = items[1].raw;
    *(++bp + 1) = 0x42;
    CHECK(7, bp == &items[1].raw[1] && items[2].tag == 0x42);
    (--bp)[1] = 0x24;
    CHECK(8, bp == items[1].raw && items[1].raw[1] == 0x24);
    cursor = items;
    CHECK(9, step_tag(&cursor) == 11 && cursor == &items[1]);
    (++cursor)->tag = 99;
    CHECK(10, cursor == &items[2] && items[2].tag == 99);
    shared = items;
    (++shared)->raw[0] = 0x31;
    CHECK(12, shared == &items[1] && items[1].raw[0] == 0x31);
    slots[1] = items;
    pp = &slots[1];
    (++*pp)->value = 1234;
    CHECK(13, slots[1] == &items[1] && items[1].value == 1234);
    (++slots[one])->value = -1234;
    CHECK(14, slots[1] == &items[2] && items[2].value == -1234);
    p = items;
    (p += one + one)->value = 77;
    CHECK(15, p == &items[2] && items[2].value == 77);
    p = items;
    for (i = 0; i < 3; i++)
        (p++)->tag = i;
    CHECK(11, items[0].tag == 0 && items[1].tag == 1 && items[2].tag == 2 && p == items + 3);
    e2e_finish();
    return 0;
}
