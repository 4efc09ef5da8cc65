/* e2e: runs=always families=qel14,qel14e
   Signals packed into a bus frame, as a vehicle-bus layer does: fields of
   1 to 32 bits at any bit offset in an 8-byte frame, least significant
   bit first (Intel order) or most significant first (Motorola order),
   written by masking into the bytes and read back by shifting pieces
   together, signed fields sign-extended from their width, a debouncer
   that shifts samples into a byte, and a tick deadline compared across
   the 32-bit wrap. The signal tables and buffers are more than a Qel12
   chip's RAM and its two-level return stack. */
#include "e2e.h"

typedef unsigned char u8;
typedef unsigned int u16;
typedef unsigned long u32;
typedef long s32;

static u8 frame[8];

struct signal {
    u8 start;   /* Intel: the lowest pos; Motorola: the highest */
    u8 width;
    u8 motorola;
    u8 is_signed;
};

static const struct signal signals[] = {
    {0, 1, 0, 0},   /* a flag */
    {1, 7, 0, 0},   /* a counter in the rest of byte 0 */
    {12, 12, 0, 1}, /* a signed 12-pos value across bytes 1-3 */
    {27, 5, 0, 0},
    {32, 32, 0, 0}, /* a whole long in bytes 4-7 */
};

static const struct signal msignals[] = {
    {7, 8, 1, 0},   /* byte 0 */
    {11, 10, 1, 1}, /* from pos 11 (byte 1) down across byte 2 */
    {29, 3, 1, 0},
    {39, 19, 1, 0}, /* bytes 4 and 5 and the top of byte 6 */
};

/* Intel order: pos k of the field is frame pos start + k */
static void put_intel(u8 start, u8 width, u32 v)
{
    u8 i, pos;
    for (i = 0; i < width; i++) {
        pos = start + i;
        if ((v >> i) & 1)
            frame[pos >> 3] |= (u8)(1 << (pos & 7));
        else
            frame[pos >> 3] &= (u8)~(1 << (pos & 7));
    }
}

/* the same field read a byte piece at a time */
static u32 get_intel(u8 start, u8 width)
{
    u32 v = 0;
    u8 got = 0;
    while (got < width) {
        u8 pos = start + got;
        u8 shift = pos & 7;
        u8 take = 8 - shift;
        u8 piece;
        if (take > width - got) take = width - got;
        piece = (u8)(frame[pos >> 3] >> shift) & (u8)((1u << take) - 1);
        v |= (u32)piece << got;
        got += take;
    }
    return v;
}

/* Motorola order: the field's most significant pos at `start`, going
   down within a byte and on to pos 7 of the next byte */
static u8 moto_next(u8 pos) { return (pos & 7) ? pos - 1 : pos + 15; }

static void put_moto(u8 start, u8 width, u32 v)
{
    u8 pos = start;
    while (width--) {
        u8 mask = (u8)(1 << (pos & 7));
        if (v & ((u32)1 << width)) frame[pos >> 3] |= mask;
        else frame[pos >> 3] &= ~mask;
        pos = moto_next(pos);
    }
}

static u32 get_moto(u8 start, u8 width)
{
    u32 v = 0;
    u8 pos = start;
    while (width--) {
        v = (v << 1) | ((frame[pos >> 3] >> (pos & 7)) & 1);
        pos = moto_next(pos);
    }
    return v;
}

static s32 extend(u32 raw, u8 width)
{
    if (width < 32 && (raw & ((u32)1 << (width - 1))))
        raw |= ~(u32)0 << width;
    return (s32)raw;
}

static s32 read_signal(const struct signal *s)
{
    u32 raw = s->motorola ? get_moto(s->start, s->width) : get_intel(s->start, s->width);
    return s->is_signed ? extend(raw, s->width) : (s32)raw;
}

static void write_signal(const struct signal *s, s32 v)
{
    u32 m = s->width == 32 ? 0xFFFFFFFFUL : ((u32)1 << s->width) - 1;
    if (s->motorola) put_moto(s->start, s->width, (u32)v & m);
    else put_intel(s->start, s->width, (u32)v & m);
}

static void clear_frame(u8 fill)
{
    u8 i;
    for (i = 0; i < sizeof frame; i++)
        frame[i] = fill;
}

static void intel_check(void)
{
    clear_frame(0);
    write_signal(&signals[0], 1);
    write_signal(&signals[1], 0x55);
    write_signal(&signals[2], -2);
    write_signal(&signals[3], 19);
    write_signal(&signals[4], 0x89ABCDEFL);
    CHECK(1, frame[0] == 0xAB);
    CHECK(2, frame[1] == 0xE0 && frame[2] == 0xFF);
    CHECK(3, frame[3] == (19 << 3));
    CHECK(4, frame[4] == 0xEF && frame[7] == 0x89);
    CHECK(5, read_signal(&signals[0]) == 1);
    CHECK(6, read_signal(&signals[1]) == 0x55);
    CHECK(7, read_signal(&signals[2]) == -2);
    CHECK(8, read_signal(&signals[3]) == 19);
    CHECK(9, (u32)read_signal(&signals[4]) == 0x89ABCDEFUL);
    /* rewriting one field leaves its neighbours */
    write_signal(&signals[2], 2047);
    CHECK(10, read_signal(&signals[2]) == 2047 && read_signal(&signals[1]) == 0x55 &&
                  read_signal(&signals[3]) == 19);
    write_signal(&signals[2], -2048);
    CHECK(11, read_signal(&signals[2]) == -2048);
    CHECK(12, get_intel(12, 12) == 0x800);
}

static void moto_check(void)
{
    clear_frame(0xFF);
    write_signal(&msignals[0], 0x3C);
    write_signal(&msignals[1], -5);
    write_signal(&msignals[2], 2);
    write_signal(&msignals[3], 0x5A5A5L);
    CHECK(20, frame[0] == 0x3C);
    /* 10 bits from pos 11: bits 11..8 of byte 1 then 7..2 of byte 2 */
    CHECK(21, (frame[1] & 0x0F) == 0x0F && (frame[2] & 0xFC) == 0xEC);
    CHECK(22, read_signal(&msignals[0]) == 0x3C);
    CHECK(23, read_signal(&msignals[1]) == -5);
    CHECK(24, read_signal(&msignals[2]) == 2);
    CHECK(25, read_signal(&msignals[3]) == 0x5A5A5L);
    CHECK(26, (frame[1] & 0xF0) == 0xF0 && (frame[2] & 0x03) == 0x03);
}

/* eight samples agree: the debounced state changes */
struct debounce {
    u8 history;
    u8 state;
    u8 changes;
};

static void sample(struct debounce *d, u8 level)
{
    d->history = (u8)(d->history << 1) | (level & 1);
    if (d->history == 0xFF && !d->state) {
        d->state = 1;
        d->changes++;
    } else if (d->history == 0x00 && d->state) {
        d->state = 0;
        d->changes++;
    }
}

/* a deadline passed, across the wrap of the tick count */
static u8 due(u32 now, u32 deadline) { return (s32)(now - deadline) >= 0; }

static void misc_check(void)
{
    static const u8 bounce[] = {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    struct debounce d = {0, 0, 0};
    u8 i, first_on = 0;

    for (i = 0; i < sizeof bounce; i++) {
        sample(&d, bounce[i]);
        if (d.state && !first_on) first_on = i;
    }
    CHECK(30, first_on == 9 && d.state == 0 && d.changes == 2);

    CHECK(31, due(100, 100) && due(101, 100) && !due(99, 100));
    CHECK(32, due(5, 0xFFFFFFF0UL) && !due(0xFFFFFFF0UL, 5));
    CHECK(33, !due(0x7FFFFFFFUL, 0x80000000UL) && due(0x80000000UL, 0x7FFFFFFFUL));
}

int main(void)
{
    intel_check();
    moto_check();
    misc_check();
    e2e_finish();
    return 0;
}
