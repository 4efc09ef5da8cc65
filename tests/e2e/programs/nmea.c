/* e2e: runs=always families=qel14,qel14e
   A GPS receiver's sentence parser: the checksum (XOR of the characters
   between '$' and '*') against the two hex digits after it, the fields
   split on ',', decimal integers and fixed-point numbers (latitude in
   degrees and minutes, speed with decimals), and a character-class state
   machine driven by a const table. Sentences come from program memory and
   from a RAM buffer filled a byte at a time, as a receive routine does.
   The line buffer (84 bytes, the longest sentence) is larger than a bank
   of a Qel12 chip. */
#include "e2e.h"

typedef unsigned char u8;
typedef unsigned int u16;
typedef unsigned long u32;
typedef long s32;

#define MAXFIELDS 16
#define LINELEN 84

static const char gga[] =
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
static const char rmc[] =
    "$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68";
static const char bad_sum[] = "$GPGLL,4916.45,N,12311.12,W,225444,A*3C";
static const char *const sentences[] = {gga, rmc, bad_sum};

static char line[LINELEN];
static u8 line_len;
static u8 field_at[MAXFIELDS];
static u8 nfields;

static u8 hexval(char c)
{
    if (c >= '0' && c <= '9') return (u8)(c - '0');
    if (c >= 'A' && c <= 'F') return (u8)(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return (u8)(c - 'a' + 10);
    return 0xFF;
}

/* 0 if the sentence checks, else a reason */
static u8 check_sum(const char *s)
{
    u8 sum = 0, hi, lo;
    if (*s++ != '$') return 1;
    while (*s && *s != '*')
        sum ^= (u8)*s++;
    if (*s != '*') return 2;
    hi = hexval(s[1]);
    lo = hexval(s[2]);
    if (hi > 15 || lo > 15) return 3;
    return ((u8)(hi << 4 | lo) == sum) ? 0 : 4;
}

/* the same loop over a sentence in RAM */
static u8 ram_sum(const char *s, u8 len)
{
    u8 sum = 0, i;
    for (i = 1; i < len && s[i] != '*'; i++)
        sum ^= s[i];
    return sum;
}

/* copy a sentence into the line buffer as a receiver hands it over */
static void receive(const char *s)
{
    line_len = 0;
    while (*s && line_len < LINELEN - 1)
        line[line_len++] = *s++;
    line[line_len] = 0;
}

/* split the line in place: every ',' and the '*' ends a field */
static void split(void)
{
    u8 i;
    nfields = 0;
    field_at[nfields++] = 1;
    for (i = 1; line[i]; i++) {
        if (line[i] == ',' || line[i] == '*') {
            line[i] = 0;
            if (nfields < MAXFIELDS)
                field_at[nfields++] = i + 1;
        }
    }
}

static const char *field(u8 n) { return n < nfields ? &line[field_at[n]] : ""; }

static u16 parse_u16(const char *s)
{
    u16 v = 0;
    while (*s >= '0' && *s <= '9')
        v = v * 10 + (*s++ - '0');
    return v;
}

static u32 parse_u32(const char *s)
{
    u32 v = 0;
    while (*s >= '0' && *s <= '9')
        v = v * 10 + (u8)(*s++ - '0');
    return v;
}

/* a decimal with up to `places` decimals, as an integer scaled by 10^places */
static s32 parse_fixed(const char *s, u8 places)
{
    s32 v = 0;
    u8 neg = 0, seen = 0, frac = 0;
    if (*s == '-') { neg = 1; s++; }
    for (; *s; s++) {
        if (*s == '.') { seen = 1; continue; }
        if (*s < '0' || *s > '9') break;
        if (seen) {
            if (frac == places) continue;
            frac++;
        }
        v = v * 10 + (*s - '0');
    }
    while (frac++ < places)
        v *= 10;
    return neg ? -v : v;
}

/* ddmm.mmm and a hemisphere to signed millionths of a degree */
static s32 to_micro_degrees(const char *s, char hemi)
{
    s32 raw = parse_fixed(s, 4);     /* dddmm.mmmm * 10^4 */
    s32 deg = raw / 1000000L;        /* 100 minutes * 10^4 */
    s32 minutes = raw % 1000000L;    /* mm.mmmm * 10^4 */
    deg = deg * 1000000L + minutes * 100 / 60;
    return (hemi == 'S' || hemi == 'W') ? -deg : deg;
}

struct fix {
    u32 time;
    s32 lat, lon;
    u8 quality, sats;
    s32 alt_dm;
    u16 speed_cknots;
    u16 course_dd;
};
static struct fix fx;

static void gga_fields(void)
{
    fx.time = parse_u32(field(1));
    fx.lat = to_micro_degrees(field(2), field(3)[0]);
    fx.lon = to_micro_degrees(field(4), field(5)[0]);
    fx.quality = (u8)parse_u16(field(6));
    fx.sats = (u8)parse_u16(field(7));
    fx.alt_dm = parse_fixed(field(9), 1);
}

static void sentences_check(void)
{
    u8 i;

    CHECK(1, check_sum(gga) == 0);
    CHECK(2, check_sum(rmc) == 0);
    CHECK(3, check_sum(bad_sum) == 4);
    CHECK(4, check_sum("GPGGA*00") == 1);
    CHECK(5, check_sum("$GPGGA,1") == 2);
    CHECK(6, check_sum("$A*4G") == 3);
    CHECK(7, check_sum("$A*41") == 0);
    CHECK(8, check_sum("$a*61") == 0);
    for (i = 0; i < 3; i++) {
        receive(sentences[i]);
        CHECK(9, line_len == (i == 0 ? 65 : i == 1 ? 66 : 39));
        CHECK(10, (ram_sum(line, line_len) == 0x47) == (i == 0));
        CHECK(11, check_sum(line) == check_sum(sentences[i]));
    }

    receive(gga);
    split();
    CHECK(12, nfields == 16);
    CHECK(13, field(0)[0] == 'G' && field(0)[4] == 'A' && field(0)[5] == 0);
    CHECK(14, field(13)[0] == 0 && field(14)[0] == 0);
    CHECK(15, hexval(field(15)[0]) == 4 && hexval(field(15)[1]) == 7);
    CHECK(16, field(20)[0] == 0);
    gga_fields();
    CHECK(17, fx.time == 123519UL);
    /* 48 deg 07.038 min = 48.1173 deg */
    CHECK(18, fx.lat == 48117300L);
    /* 011 deg 31.000 min = 11.516666 deg */
    CHECK(19, fx.lon == 11516666L);
    CHECK(20, fx.quality == 1 && fx.sats == 8);
    CHECK(21, fx.alt_dm == 5454);
    CHECK(22, parse_fixed(field(8), 2) == 90);
    CHECK(23, parse_fixed("-12.345", 2) == -1234);
    CHECK(24, parse_fixed("7", 3) == 7000);
    CHECK(25, parse_fixed(".5", 1) == 5);

    receive(rmc);
    split();
    CHECK(26, nfields == 13);
    CHECK(27, *field(2) == 'A');
    fx.lat = to_micro_degrees(field(3), *field(4));
    fx.lon = to_micro_degrees(field(5), *field(6));
    /* 49 deg 16.45 min = 49.274166; 123 deg 11.12 min W = -123.185333 */
    CHECK(28, fx.lat == 49274166L);
    CHECK(29, fx.lon == -123185333L);
    fx.speed_cknots = (u16)parse_fixed(field(7), 2);
    fx.course_dd = (u16)parse_fixed(field(8), 1);
    CHECK(30, fx.speed_cknots == 50);
    CHECK(31, fx.course_dd == 547);
    CHECK(32, parse_u32(field(9)) == 191194UL);
    CHECK(33, parse_u16(field(9) + 2) == 1194u);
}

/* A byte-at-a-time receiver: the state machine finds sentences in a
   stream with noise between them and checks each as it ends. */
enum { S_IDLE, S_BODY, S_HI, S_LO, S_COUNT };
enum { C_DOLLAR, C_STAR, C_HEX, C_END, C_OTHER, C_COUNT };

/* next state by state and character class */
static const u8 next_state[S_COUNT][C_COUNT] = {
    /*           $       *       hex     end     other */
    /* IDLE */ {S_BODY, S_IDLE, S_IDLE, S_IDLE, S_IDLE},
    /* BODY */ {S_BODY, S_HI,   S_BODY, S_IDLE, S_BODY},
    /* HI   */ {S_BODY, S_IDLE, S_LO,   S_IDLE, S_IDLE},
    /* LO   */ {S_BODY, S_IDLE, S_IDLE, S_IDLE, S_IDLE},
};

static u8 char_class(char c)
{
    switch (c) {
    case '$': return C_DOLLAR;
    case '*': return C_STAR;
    case '\r': case '\n': case 0: return C_END;
    default: return hexval(c) < 16 ? C_HEX : C_OTHER;
    }
}

struct receiver {
    u8 state;
    u8 sum;
    u8 given;
    u8 good, bad;
};

static void feed(struct receiver *r, char c)
{
    u8 cls = char_class(c);
    u8 old = r->state;
    r->state = next_state[old][cls];
    switch (r->state) {
    case S_BODY:
        if (old != S_BODY || cls == C_DOLLAR)
            r->sum = 0;
        else
            r->sum ^= (u8)c;
        break;
    case S_LO:
        r->given = (u8)(hexval(c) << 4);
        break;
    case S_IDLE:
        if (old == S_LO && cls == C_HEX) {
            r->given |= hexval(c);
            if (r->given == r->sum) r->good++; else r->bad++;
        }
        break;
    }
}

/* noise, two good sentences, one bad, one cut short, one good in lower
   case hex: in RAM, as parts of a stream of 190 bytes */
static const char *const parts[] = {
    "xx\r\n", gga, "\r\n", rmc, "\r\n", bad_sum, "\r\n$GPX,1,2", "\r\n", "$a*61",
};

static void machine_check(void)
{
    struct receiver rx = {S_IDLE, 0, 0, 0, 0};
    const char *p;
    u8 n = 0, i;

    for (i = 0; i < sizeof parts / sizeof parts[0]; i++) {
        receive(parts[i]);
        for (p = line; *p; p++, n++)
            feed(&rx, *p);
    }
    CHECK(40, n == 4 + 65 + 2 + 66 + 2 + 39 + 10 + 2 + 5);
    CHECK(41, rx.good == 3);
    CHECK(42, rx.bad == 1);
    CHECK(43, rx.state == S_IDLE);

    /* the same over program memory directly, a byte at a time */
    rx.good = rx.bad = 0;
    for (p = rmc; *p; p++)
        feed(&rx, *p);
    CHECK(44, rx.good == 1 && rx.bad == 0);
    for (p = bad_sum; *p; p++)
        feed(&rx, *p);
    CHECK(45, rx.good == 1 && rx.bad == 1);
}

int main(void)
{
    sentences_check();
    machine_check();
    e2e_finish();
    return 0;
}
