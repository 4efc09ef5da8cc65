/* e2e: runs=always the standard integer headers: the widths and limits of
   <stdint.h> and <limits.h> (plain char is unsigned) and <stdbool.h>'s
   truth values, used in arithmetic that wraps at each width */
#include <limits.h>
#include <stdbool.h>
#include <stdint.h>
#include "e2e.h"

static volatile uint8_t u8 = UINT8_MAX;
static volatile int8_t i8 = INT8_MIN;
static volatile uint16_t u16 = UINT16_MAX;
static volatile int16_t i16 = INT16_MIN;
static volatile uint24_t u24 = UINT24_MAX;
static volatile int24_t i24 = INT24_MAX;
static volatile uint32_t u32 = UINT32_MAX;
static volatile int32_t i32 = INT32_MIN;
static volatile char plain = (char)200;

static bool is_odd(uint16_t v)
{
    return (v & 1) != 0;
}

int main(void)
{
    uint_fast8_t n;
    bool flag = false;
    uintptr_t where = (uintptr_t)&u16;

    CHECK(1, sizeof(int8_t) == 1 && sizeof(uint8_t) == 1);
    CHECK(2, sizeof(int16_t) == 2 && sizeof(uint16_t) == 2);
    CHECK(3, sizeof(int24_t) == 3 && sizeof(uint24_t) == 3);
    CHECK(4, sizeof(int32_t) == 4 && sizeof(uint32_t) == 4);
    CHECK(5, sizeof(intptr_t) == 2 && sizeof(intmax_t) == 4);
    CHECK(6, CHAR_MIN == 0 && CHAR_MAX == 255 && CHAR_BIT == 8);
    CHECK(7, plain > 0 && plain == CHAR_MAX - 55);
    CHECK(8, (uint8_t)(u8 + 1) == 0);
    CHECK(9, (int8_t)(i8 - 1) == INT8_MAX);
    CHECK(10, (uint16_t)(u16 + 1) == 0);
    CHECK(11, i16 == INT16_MIN && i16 < 0);
    CHECK(12, (uint24_t)(u24 + 1) == 0);
    CHECK(13, (int32_t)i24 + 1 == 8388608L && (int24_t)(i24 - INT24_MAX) == 0);
    CHECK(14, u32 == 0xFFFFFFFFUL && u32 + 1 == 0);
    CHECK(15, i32 < 0 && -(i32 + 1) == INT32_MAX);
    CHECK(16, UINT16_C(40000) > INT16_MAX && INT32_C(100000) == 100000L);
    CHECK(17, (uint16_t)where == (uint16_t)(uintptr_t)&u16);
    for (n = 0; n < 5; n++)
        flag = flag != is_odd(n);
    CHECK(18, flag == false);
    flag = is_odd(7);
    CHECK(19, flag == true && sizeof(bool) == 1);
    e2e_finish();
    return 0;
}
