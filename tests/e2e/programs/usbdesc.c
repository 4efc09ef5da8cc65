/* e2e: with=usbdev.usb runs=always
   the descriptor bytes that korrin makes from usbdev.usb, read through the
   device's table: the device, configuration, interface, endpoint and DFU
   functional descriptors in their standard layouts (lengths, types, total
   lengths and 16-bit values low byte first), each configuration's total
   length equal to the sum of its descriptors, and the string descriptors in
   UTF-16LE after the language ids */
#include "e2e.h"
#include <zvusb.h>

extern USB_CONST USB_descriptor_table usbdev_table;

static const unsigned char expect[86] = {
    /* device */
    18, 1, 0x00, 0x02, 0xEF, 2, 1, 16, 0xD8, 0x04, 0x0D, 0xF0, 0x02, 0x01, 1, 2, 7, 2,
    /* configuration 1: 41 bytes, 2 interfaces, wakeup, bus powered, 100 mA */
    9, 2, 41, 0, 2, 1, 3, 0xA0, 50,
    9, 4, 0, 0, 2, 0xFF, 1, 2, 4,
    7, 5, 0x81, 2, 64, 0, 0,
    7, 5, 0x02, 3, 0x10, 0x01, 10,
    9, 4, 1, 0, 0, 0, 0, 0, 1,
    /* configuration 2: 27 bytes, self powered, 6 mA */
    9, 2, 27, 0, 1, 2, 5, 0xC0, 3,
    9, 4, 2, 0, 0, 0xFE, 1, 1, 6,
    9, 0x21, 0x09, 0xE8, 0x03, 16, 0, 1, 1,
};

static const char strings[] = "Qel\0Blinky\0Full\0Data\0Low\0DFU\0SN0001";

void main(void)
{
    const unsigned char *d = usbdev_table.device;
    const char *s;
    unsigned char at, end, k, n, sum;

    for (k = 0; k < sizeof expect; k++)
        if (d[k] != expect[k] && e2e_fail == 0)
            e2e_fail = k + 1;

    /* Each configuration's descriptors add up to its total length. */
    at = 18;
    for (n = 0; n < d[17]; n++) {
        CHECK(100, d[at] == 9 && d[at + 1] == 2);
        end = at + d[at + 2];
        sum = 0;
        while (at < end) {
            CHECK(101, d[at] != 0);
            sum += d[at];
            at += d[at];
        }
        CHECK(102, at == end && sum == d[end - sum + 2]);
    }
    CHECK(103, at == 86);

    /* Language ids, then each string as bytes of UTF-16LE. */
    CHECK(110, d[at] == 4 && d[at + 1] == 3 && d[at + 2] == 0x09 && d[at + 3] == 0x04);
    at += 4;
    s = strings;
    for (n = 1; n <= 7; n++) {
        for (k = 0; s[k]; k++)
            CHECK(120 + n, d[at + 2 + 2 * k] == s[k] && d[at + 3 + 2 * k] == 0);
        CHECK(130 + n, d[at] == 2 * k + 2 && d[at + 1] == 3);
        at += d[at];
        s += k + 1;
    }
    CHECK(140, at == 162);
    e2e_finish();
}
