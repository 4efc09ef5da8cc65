/* e2e: swmix: switches on long, int, signed char, bit-field and enum values
   with cases at the type's extremes, default in the middle, fall-through,
   nested switches and a controlling expression with a side effect
   e2e: runs=always */
#include "e2e.h"

static unsigned char calls;
static long next_long(long v) { calls++; return v; }

static unsigned char on_long(long v)
{
    unsigned char r = 0;
    switch (next_long(v)) {
    case 0x7FFFFFFFL: r = 1; break;
    case -2147483647L - 1: r = 2; break;
    case 0x10000L: r = 3; break;
    default: r = 9;
    case 0xFFFFL: r += 4; break;
    case -1L: r = 5; break;
    case 0x8000L: r = 6;
    case 0x8001L: r += 1; break;
    }
    return r;
}

static unsigned char on_int(int v)
{
    switch (v) {
    case (int)0x8000: return 1;
    case 0x7FFF: return 2;
    case -256: return 3;
    case 255: return 4;
    case 256: return 5;
    case 0: return 6;
    }
    return 7;
}

static unsigned char on_schar(signed char c)
{
    switch (c) {
    case -128: return 1;
    case 127: return 2;
    case -1: return 3;
    case 1: case 2: case 3: return 4;
    default: return 5;
    case -2: return 6;
    }
}

struct bits { unsigned lo : 3; unsigned mid : 2; unsigned sv : 3; };

static unsigned char on_field(struct bits b)
{
    unsigned char r = 0;
    switch (b.lo) {
    case 7: r = 70;
    case 6: r += 6; break;
    case 0: r = 1; break;
    default: r = 50;
    }
    switch (b.sv) {
    case 4: r += 100; break;
    case 7: r += 200; break;
    case 3: r += 30; break;
    }
    return r;
}

enum mode { M_IDLE = -3, M_RUN = 0, M_STOP = 40, M_FAULT = 200 };

static unsigned char nested(enum mode m, unsigned char sub)
{
    switch (m) {
    case M_IDLE:
        switch (sub) {
        case 0: return 1;
        case 255: return 2;
        }
        return 3;
    case M_RUN:
        switch (sub) {
        case 1: case 2: break;
        default: return 4;
        }
        return 5;
    case M_STOP:
    case M_FAULT:
        return (unsigned char)(m == M_STOP ? 6 : 7);
    }
    return 8;
}

static unsigned char scan(const unsigned char *p, unsigned char n)
{
    unsigned char i, acc = 0;
    for (i = 0; i < n; i++) {
        switch (p[i]) {
        case 0: continue;
        case 0xFF: goto done;
        case 10: acc += 10; break;
        default:
            if (p[i] & 1) continue;
            acc += 1;
        }
        acc += 100;
    }
done:
    return acc;
}

static const unsigned char data1[] = { 0, 10, 3, 4, 0, 10, 0xFF, 10 };

int main(void)
{
    struct bits b;

    CHECK(1, on_long(0x7FFFFFFFL) == 1);
    CHECK(2, on_long(-2147483647L - 1) == 2);
    CHECK(3, on_long(0x10000L) == 3);
    CHECK(4, on_long(0xFFFFL) == 4);
    CHECK(5, on_long(-1L) == 5);
    CHECK(6, on_long(0x8000L) == 7);
    CHECK(7, on_long(0x8001L) == 1);
    CHECK(8, on_long(0x7FFFFFFEL) == 13);
    CHECK(9, on_long(0xFFFF0000L) == 13);
    CHECK(10, on_long(0x100FFL) == 13);
    CHECK(11, calls == 10);

    CHECK(12, on_int((int)0x8000) == 1);
    CHECK(13, on_int(0x7FFF) == 2);
    CHECK(14, on_int(-256) == 3);
    CHECK(15, on_int(255) == 4);
    CHECK(16, on_int(256) == 5);
    CHECK(17, on_int(0) == 6);
    CHECK(18, on_int(-255) == 7);
    CHECK(19, on_int(0x00FF + 0x7F00) == 2);
    CHECK(20, on_int((int)0x80FF) == 7);

    CHECK(21, on_schar(-128) == 1);
    CHECK(22, on_schar(127) == 2);
    CHECK(23, on_schar(-1) == 3);
    CHECK(24, on_schar(3) == 4);
    CHECK(25, on_schar(-2) == 6);
    CHECK(26, on_schar(0) == 5);
    CHECK(27, on_schar(-127) == 5);
    CHECK(28, on_schar((signed char)0xFE) == 6);

    b.lo = 7; b.mid = 3; b.sv = 4;
    CHECK(29, on_field(b) == 176);
    b.lo = 6; b.mid = 0; b.sv = 7;
    CHECK(30, on_field(b) == 206);
    b.lo = 0; b.mid = 1; b.sv = 3;
    CHECK(31, on_field(b) == 31);
    b.lo = 5; b.mid = 2; b.sv = 2;
    CHECK(32, on_field(b) == 50);

    CHECK(33, nested(M_IDLE, 0) == 1);
    CHECK(34, nested(M_IDLE, 255) == 2);
    CHECK(35, nested(M_IDLE, 7) == 3);
    CHECK(36, nested(M_RUN, 2) == 5);
    CHECK(37, nested(M_RUN, 0) == 4);
    CHECK(38, nested(M_STOP, 0) == 6);
    CHECK(39, nested(M_FAULT, 0) == 7);
    CHECK(40, nested((enum mode)41, 0) == 8);

    CHECK(41, scan(data1, sizeof data1) == 65);
    CHECK(42, scan(data1, 2) == 110);

    e2e_finish();
    return 0;
}
