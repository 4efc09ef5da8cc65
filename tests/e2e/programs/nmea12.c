/* e2e: runs=always
   The sentence parser of nmea.c cut down for a Qel12 chip (RAM in banks of
   16 bytes, a two-level return stack: main calls leaf helpers only): a
   short sentence received a byte at a time from program memory, its
   checksum kept as it comes, fields counted on ',', the time field read as
   a long number and a decimal field as tenths, and the hex digits after
   '*' checked against the sum. */
#include "e2e.h"

typedef unsigned char u8;
typedef unsigned int u16;
typedef unsigned long u32;

static const char sentence[] = "$GPZDA,201530.00,04,07,2002,00,00*60";
static const char bad[] = "$GPZDA,1,2*61";

static u8 hexval(char c)
{
    if ((u8)(c - '0') <= 9) return (u8)(c - '0');
    if ((u8)(c - 'A') <= 5) return (u8)(c - 'A' + 10);
    return 0xFF;
}

int main(void)
{
    const char *p;
    char c;
    u8 sum = 0, fields = 0, state = 0, given = 0, h;
    u8 ok = 0, tenths = 0, in_frac = 0;
    u32 hhmmss = 0;
    u16 year = 0;

    /* state 0: before '$', 1: in the body, 2 and 3: the two hex digits */
    for (p = sentence; (c = *p) != 0; p++) {
        switch (state) {
        case 0:
            if (c == '$') state = 1;
            break;
        case 1:
            if (c == '*') {
                state = 2;
                break;
            }
            sum ^= (u8)c;
            if (c == ',') {
                fields++;
                in_frac = 0;
            } else if (fields == 1) {
                if (c == '.') in_frac = 1;
                else if (in_frac) tenths = tenths * 10 + (u8)(c - '0');
                else hhmmss = hhmmss * 10 + (u8)(c - '0');
            } else if (fields == 4) {
                year = year * 10 + (u8)(c - '0');
            }
            break;
        case 2:
            h = hexval(c);
            given = (u8)(h << 4);
            state = 3;
            break;
        default:
            h = hexval(c);
            given |= h;
            ok = given == sum;
            state = 0;
            break;
        }
    }
    CHECK(1, ok);
    CHECK(2, fields == 6);
    CHECK(3, hhmmss == 201530UL);
    CHECK(4, tenths == 0);
    CHECK(5, year == 2002);
    CHECK(6, sum == 0x60);
    CHECK(7, hhmmss / 10000 == 20 && (u8)(hhmmss / 100 % 100) == 15 && (u8)(hhmmss % 100) == 30);

    /* the second sentence's sum is 0x4B, not 0x61 */
    sum = 0;
    for (p = bad + 1; *p != '*'; p++)
        sum ^= (u8)*p;
    given = (u8)(hexval(p[1]) << 4) | hexval(p[2]);
    CHECK(8, given == 0x61 && sum == 0x4B);
    CHECK(9, hexval('G') == 0xFF && hexval('/') == 0xFF && hexval('F') == 15);
    e2e_finish();
    return 0;
}
