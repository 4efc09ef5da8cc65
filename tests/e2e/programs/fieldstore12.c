/* e2e: runs=always families=qel12
   Bit-fields of structures in another bank set from a variable through an
   index that needs the multiply routine (elements of 5 bytes): the value
   was read by name after FSR held the field's address, and selecting the
   variable's bank in FSR moved the store into bank 0. */
#include "e2e.h"

struct chan {
    unsigned char id;
    unsigned int level;
    signed char trim;
    struct { unsigned on : 1; unsigned fault : 1; unsigned gain : 2; } f;
};

struct chan ch[3];
unsigned char pad[6];

int main(void)
{
    unsigned char i;
    for (i = 0; i < 3; i++) {
        ch[i].id = 'A' + i;
        ch[i].f.on = 1;
        ch[i].f.gain = i;
        ch[i].f.fault = i & 1;
        ch[i].trim = (signed char)(i * 5 - 6);
        pad[i] = 0x55;
    }
    CHECK(1, ch[0].id == 'A' && ch[1].id == 'B' && ch[2].id == 'C');
    CHECK(2, ch[0].f.gain == 0 && ch[1].f.gain == 1 && ch[2].f.gain == 2);
    CHECK(3, ch[0].f.on && ch[2].f.on && !ch[0].f.fault && ch[1].f.fault && !ch[2].f.fault);
    CHECK(4, ch[0].trim == -6 && ch[1].trim == -1 && ch[2].trim == 4);
    CHECK(5, pad[0] == 0x55 && pad[2] == 0x55 && pad[3] == 0);
    e2e_finish();
    return 0;
}
