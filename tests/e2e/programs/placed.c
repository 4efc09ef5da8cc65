/* e2e: runs=always setoption=tov:fastcall16.opt
   Objects the program places: bits that are bits of other variables (bytes,
   words, arrays, volatile or not, absolute or not), and objects that the
   abs_address pragma puts one after another from an address worked out from
   an expression (the option file defines the qualifier that makes the
   pragma known). */
#include "e2e.h"
typedef unsigned char u8;
typedef unsigned int u16;

#ifdef _QEL12
#pragma abs_address 0x30 + 4
#else
#pragma abs_address 0xA0 + 4
#endif
u8 first;
u16 word;
u8 row[3];
#pragma end_abs_address
u8 after;

volatile u8 status;
u16 counter;
u8 flags[3];
bit ready @ status ^ 2;
bit high @ counter ^ 12;
bit last @ flags ^ 21;
bit low @ first ^ 0;
bit top @ row ^ 23;

static u8 read_bit(void) { return ready; }

int main(void) {
#ifdef _QEL12
    const u16 base = 0x34;
#else
    const u16 base = 0xA4;
#endif
    CHECK(1, (u16)&first == base && (u16)&word == base + 1 && (u16)row == base + 3);
    *(volatile u8 *)(base + 4) = 0x5A;
    CHECK(2, row[1] == 0x5A);
    after = 1;
    first = 0;
    CHECK(3, after == 1);

    status = 0;
    ready = 1;
    CHECK(4, status == 4 && read_bit());
    status = 0xFF;
    ready = 0;
    CHECK(5, status == 0xFB && !ready);
    ready ^= 1;
    CHECK(6, status == 0xFF);
    counter = 0;
    high = 1;
    CHECK(7, counter == 0x1000 && high);
    counter = 0xFFFF;
    high = 0;
    CHECK(8, counter == 0xEFFF);
    last = 1;
    CHECK(9, flags[2] == 0x20 && flags[0] == 0 && flags[1] == 0);
    row[2] = 0;  /* absolute objects are not cleared at start-up */
    low = 1;
    top = 1;
    CHECK(10, first == 1 && row[2] == 0x80 && *(volatile u8 *)base == 1);
    row[2] = 0x7F;
    CHECK(11, !top && low);
    e2e_finish();
    return 0;
}
