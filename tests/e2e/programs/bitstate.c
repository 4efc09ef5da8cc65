/* e2e: runs=always
   Small-chip idioms: an enumerated state machine, bit macros on a flags
   byte, byte and signed-byte wrap-around, a word counter carried through
   zero, loops ended by a mask test, words put together from bytes. */
#include "e2e.h"
typedef unsigned char u8; typedef signed char s8; typedef unsigned int u16;
enum st { IDLE, ARMED, FIRE, DONE };
static enum st step(enum st s, u8 in) {
    switch (s) {
    case IDLE: return in ? ARMED : IDLE;
    case ARMED: return in > 5 ? FIRE : (in == 0 ? IDLE : ARMED);
    case FIRE: return DONE;
    default: return DONE;
    }
}
#define BIT_SET(v, b) ((v) |= (u8)(1u << (b)))
#define BIT_CLR(v, b) ((v) &= (u8)~(1u << (b)))
#define BIT_TST(v, b) (((v) >> (b)) & 1u)
volatile u8 vin[6] = {0, 1, 3, 9, 0, 2};
volatile s8 vs = -100;
volatile u16 vw = 0xFFF0;
int main(void) {
    enum st s = IDLE; u8 i, flags = 0, c; s8 t; u16 w, cnt = 0;
    for (i = 0; i < 6; i++) s = step(s, vin[i]);
    CHECK(1, s == DONE);
    BIT_SET(flags, 3); BIT_SET(flags, 0); BIT_CLR(flags, 3); BIT_SET(flags, 7);
    CHECK(2, flags == 0x81 && BIT_TST(flags, 7) && !BIT_TST(flags, 3));
    c = 250; c += 10;
    CHECK(3, c == 4);
    t = vs; t -= 30;
    CHECK(4, t == 126);
    t = vs;
    CHECK(5, t < -99 && (u8)t == 156 && (t >> 2) == -25);
    w = vw;
    for (i = 0; i < 32; i++) { w++; if (w == 0) cnt++; }
    CHECK(6, w == 0x0010 && cnt == 1);
    c = vin[3];
    c = c > 8 ? c - 8 : c + 8;
    CHECK(7, c == 1);
    i = 0; while (++i < 200 && (i & 0x3F) != 0x30);
    CHECK(8, i == 0x30);
    c = 0; do { c += 3; } while (c < 20);
    CHECK(9, c == 21);
    w = (u16)vin[3] << 8 | vin[2];
    CHECK(10, w == 0x0903);
    CHECK(11, (u8)(w >> 4) == 0x90 && (w & 0xF) == 3);
    e2e_finish();
}
