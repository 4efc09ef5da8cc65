/* e2e: swstrat8: each switch strategy on sparse and dense cases with the
   type's extremes, checked against a table of inputs
   e2e: runs=always */
#include "e2e.h"

#pragma switch simple
static unsigned char sw_simple_uc(unsigned char v)
{
    switch (v) {
    case 0: return 12;
    case 1: return 49;
    case 14: return 86;
    case 26: return 123;
    case 80: return 160;
    case 127: return 197;
    case 159: return 234;
    case 160: return 20;
    case 161: return 57;
    case 162: return 94;
    case 163: return 131;
    case 164: return 168;
    case 165: return 205;
    case 166: return 242;
    case 183: return 28;
    case 238: return 65;
    case 255: return 102;
    }
    return 0;
}

static const unsigned char in_simple_uc[24] = { 0, 1, 2, 14, 15, 25, 27, 79, 80, 81, 127, 128, 159, 162, 163, 164, 165, 167, 182, 183, 237, 238, 239, 254 };
static const unsigned char ex_simple_uc[24] = { 12, 49, 0, 86, 0, 0, 0, 0, 160, 0, 197, 0, 234, 94, 131, 168, 205, 0, 0, 28, 0, 65, 0, 0 };

#pragma switch simple
static unsigned char sw_simple_sc(signed char v)
{
    switch (v) {
    case -128: return 12;
    case -117: return 49;
    case -78: return 86;
    case -77: return 123;
    case -76: return 160;
    case -75: return 197;
    case -74: return 234;
    case -73: return 20;
    case -72: return 57;
    case -71: return 94;
    case -70: return 131;
    case -69: return 168;
    case -68: return 205;
    case -67: return 242;
    case -35: return 28;
    case -28: return 65;
    case -24: return 102;
    case -1: return 139;
    case 0: return 176;
    case 24: return 213;
    case 68: return 250;
    case 127: return 36;
    }
    return 0;
}

static const signed char in_simple_sc[24] = { -127, -117, -79, -78, -77, -76, -72, -71, -70, -69, -67, -66, -35, -27, -25, -23, -2, -1, 0, 1, 25, 67, 126, 127 };
static const unsigned char ex_simple_sc[24] = { 0, 49, 0, 86, 123, 160, 57, 94, 131, 168, 242, 0, 28, 0, 0, 0, 0, 139, 176, 0, 0, 0, 0, 36 };

#pragma switch speed
static unsigned char sw_speed_uc(unsigned char v)
{
    switch (v) {
    case 0: return 12;
    case 1: return 49;
    case 60: return 86;
    case 125: return 123;
    case 128: return 160;
    case 159: return 197;
    case 160: return 234;
    case 161: return 20;
    case 162: return 57;
    case 163: return 94;
    case 164: return 131;
    case 165: return 168;
    case 176: return 205;
    case 181: return 242;
    case 236: return 28;
    case 255: return 65;
    }
    return 0;
}

static const unsigned char in_speed_uc[24] = { 0, 1, 2, 60, 61, 124, 125, 126, 128, 158, 159, 160, 161, 162, 163, 165, 166, 175, 176, 182, 235, 236, 254, 255 };
static const unsigned char ex_speed_uc[24] = { 12, 49, 0, 86, 0, 0, 123, 0, 160, 0, 197, 234, 20, 57, 94, 168, 0, 0, 205, 0, 0, 28, 0, 65 };

#pragma switch speed
static unsigned char sw_speed_sc(signed char v)
{
    switch (v) {
    case -128: return 12;
    case -112: return 49;
    case -87: return 86;
    case -7: return 123;
    case -1: return 160;
    case 0: return 197;
    case 48: return 234;
    case 56: return 20;
    case 57: return 57;
    case 58: return 94;
    case 59: return 131;
    case 79: return 168;
    case 127: return 205;
    }
    return 0;
}

static const signed char in_speed_sc[24] = { -128, -113, -112, -88, -87, -86, -8, -7, -6, -2, -1, 47, 48, 49, 55, 56, 58, 59, 60, 78, 79, 80, 126, 127 };
static const unsigned char ex_speed_sc[24] = { 12, 0, 49, 0, 86, 0, 0, 123, 0, 0, 160, 0, 234, 0, 0, 20, 94, 131, 0, 0, 168, 0, 0, 205 };

#pragma switch space
static unsigned char sw_space_uc(unsigned char v)
{
    switch (v) {
    case 0: return 12;
    case 1: return 49;
    case 57: return 86;
    case 75: return 123;
    case 122: return 160;
    case 123: return 197;
    case 124: return 234;
    case 125: return 20;
    case 126: return 57;
    case 127: return 94;
    case 128: return 131;
    case 129: return 168;
    case 149: return 205;
    case 193: return 242;
    case 206: return 28;
    case 240: return 65;
    case 255: return 102;
    }
    return 0;
}

static const unsigned char in_space_uc[24] = { 0, 1, 56, 57, 74, 75, 121, 124, 125, 126, 129, 130, 148, 149, 150, 192, 193, 194, 205, 206, 239, 240, 241, 255 };
static const unsigned char ex_space_uc[24] = { 12, 49, 0, 86, 0, 123, 0, 234, 20, 57, 168, 0, 0, 205, 0, 0, 242, 0, 0, 28, 0, 65, 0, 102 };

#pragma switch space
static unsigned char sw_space_sc(signed char v)
{
    switch (v) {
    case -128: return 12;
    case -45: return 49;
    case -44: return 86;
    case -43: return 123;
    case -42: return 160;
    case -41: return 197;
    case -40: return 234;
    case -39: return 20;
    case -38: return 57;
    case -1: return 94;
    case 0: return 131;
    case 12: return 168;
    case 19: return 205;
    case 48: return 242;
    case 50: return 28;
    case 54: return 65;
    case 109: return 102;
    case 127: return 139;
    }
    return 0;
}

static const signed char in_space_sc[24] = { -128, -127, -46, -45, -41, -40, -39, -2, -1, 0, 1, 12, 13, 18, 19, 20, 48, 49, 50, 53, 55, 108, 126, 127 };
static const unsigned char ex_space_sc[24] = { 12, 0, 0, 49, 197, 234, 20, 0, 94, 131, 0, 168, 0, 0, 205, 0, 242, 0, 28, 0, 0, 0, 0, 139 };

int main(void)
{
    unsigned char i, bad;

    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_simple_uc(in_simple_uc[i]) != ex_simple_uc[i]) bad = i + 1;
    CHECK(1, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_simple_sc(in_simple_sc[i]) != ex_simple_sc[i]) bad = i + 1;
    CHECK(2, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_speed_uc(in_speed_uc[i]) != ex_speed_uc[i]) bad = i + 1;
    CHECK(3, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_speed_sc(in_speed_sc[i]) != ex_speed_sc[i]) bad = i + 1;
    CHECK(4, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_space_uc(in_space_uc[i]) != ex_space_uc[i]) bad = i + 1;
    CHECK(5, bad == 0);
    bad = 0;
    for (i = 0; i < 24; i++)
        if (sw_space_sc(in_space_sc[i]) != ex_space_sc[i]) bad = i + 1;
    CHECK(6, bad == 0);
    e2e_finish();
    return 0;
}
