/* e2e: runs=always families=qel14,qel14e
   A debug console's pieces: a ring buffer of a size that is not a power
   of two (indexes wrapped by comparison, a free-running 16-bit count of
   bytes in and out that wraps past 65535), a tokenizer that splits a line
   in place on blanks with double quotes and backslash escapes, numbers in
   decimal, hex and binary with a sign, and a const table of commands with
   their handlers and argument counts. The line and token buffers are
   larger than a Qel12 bank holds together with the ring. */
#include "e2e.h"

typedef unsigned char u8;
typedef unsigned int u16;
typedef long s32;

/* ---- ring buffer ---- */

#define RING 10

struct ring {
    u8 buf[RING];
    u8 head, tail;
    u16 in, out;      /* counts that wrap */
    unsigned full : 1;
    unsigned lost : 7;
};

static struct ring rx;

static void ring_init(struct ring *r, u16 start)
{
    r->head = r->tail = 0;
    r->in = r->out = start;
    r->full = 0;
    r->lost = 0;
}

static u8 ring_count(const struct ring *r) { return (u8)(r->in - r->out); }

static u8 ring_put(struct ring *r, u8 b)
{
    if (r->full) {
        if (r->lost < 127) r->lost++;
        return 0;
    }
    r->buf[r->head] = b;
    if (++r->head == RING) r->head = 0;
    r->in++;
    r->full = r->head == r->tail;
    return 1;
}

static int ring_get(struct ring *r)
{
    u8 b;
    if (!r->full && r->head == r->tail) return -1;
    b = r->buf[r->tail];
    r->tail = r->tail + 1 < RING ? r->tail + 1 : 0;
    r->out++;
    r->full = 0;
    return b;
}

static void ring_check(void)
{
    u8 i, ok = 1;
    int c;
    u16 sum = 0;

    ring_init(&rx, 65530u);
    CHECK(1, ring_get(&rx) == -1 && ring_count(&rx) == 0);
    for (i = 0; i < 12; i++)
        ring_put(&rx, (u8)(i + 100));
    CHECK(2, rx.full && rx.lost == 2 && ring_count(&rx) == RING);
    CHECK(3, rx.in == 4);               /* 65530 + 10 wrapped */
    for (i = 0; i < 4; i++)
        if (ring_get(&rx) != 100 + i) ok = 0;
    CHECK(4, ok && !rx.full && ring_count(&rx) == 6);
    /* keep it going round: put 3, get 3, many times */
    for (i = 0; i < 50; i++) {
        ring_put(&rx, i);
        ring_put(&rx, (u8)(i ^ 0x55));
        ring_put(&rx, (u8)~i);
        ring_get(&rx);
        ring_get(&rx);
        ring_get(&rx);
    }
    CHECK(5, ring_count(&rx) == 6 && rx.head == 150 % RING && rx.tail == (4 + 150) % RING);
    CHECK(6, rx.out == (u16)(65530u + 154));
    while ((c = ring_get(&rx)) >= 0)
        sum += (u8)c;
    /* the six left are the last two rounds' */
    CHECK(7, sum == (u16)(48 + (48 ^ 0x55) + (0xFF - 48) + 49 + (49 ^ 0x55) + (0xFF - 49)));
    CHECK(8, rx.lost == 2);
}

/* ---- tokenizer ---- */

#define MAXTOK 6

static char line[48];
static char *tok[MAXTOK];

/* splits line in place; returns the number of tokens, or -1 for an
   unclosed quote, -2 for too many tokens */
static signed char tokenize(char *s)
{
    signed char n = 0;
    char *d;
    for (;;) {
        while (*s == ' ' || *s == '\t')
            s++;
        if (!*s) return n;
        if (n == MAXTOK) return -2;
        tok[n++] = d = s;
        while (*s && *s != ' ' && *s != '\t') {
            if (*s == '"') {
                s++;
                while (*s != '"') {
                    if (!*s) return -1;
                    if (*s == '\\' && s[1]) s++;
                    *d++ = *s++;
                }
                s++;
            } else if (*s == '\\' && s[1]) {
                s++;
                *d++ = *s++;
            } else {
                *d++ = *s++;
            }
        }
        if (*s) s++;
        *d = 0;
    }
}

static void copy_line(const char *src)
{
    char *d = line;
    while ((*d++ = *src++) != 0)
        ;
}

static u8 eq(const char *a, const char *b)
{
    while (*a == *b) {
        if (!*a) return 1;
        a++, b++;
    }
    return 0;
}

/* a number with an optional sign and 0x or 0b; 1 if it is one */
static u8 parse_num(const char *s, s32 *out)
{
    u8 base = 10, neg = 0, digits = 0, d;
    s32 v = 0;
    if (*s == '-' || *s == '+') neg = *s++ == '-';
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) { base = 16; s += 2; }
    else if (s[0] == '0' && s[1] == 'b') { base = 2; s += 2; }
    for (; *s; s++, digits++) {
        char c = *s;
        if (c >= '0' && c <= '9') d = c - '0';
        else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') d = (c | 0x20) - 'a' + 10;
        else return 0;
        if (d >= base) return 0;
        v = v * base + d;
    }
    if (!digits) return 0;
    *out = neg ? -v : v;
    return 1;
}

/* ---- commands ---- */

static s32 regs[4];
static u8 calls[3];

static char do_set(signed char argc)
{
    s32 r, v;
    calls[0]++;
    if (!parse_num(tok[1], &r) || r < 0 || r > 3) return 'r';
    if (!parse_num(tok[2], &v)) return 'v';
    regs[(u8)r] = v;
    (void)argc;
    return 0;
}

static char do_add(signed char argc)
{
    s32 sum = 0, v;
    signed char i;
    calls[1]++;
    for (i = 1; i < argc; i++) {
        if (!parse_num(tok[i], &v)) return 'v';
        sum += v;
    }
    regs[0] = sum;
    return 0;
}

static char do_echo(signed char argc)
{
    calls[2]++;
    regs[1] = argc - 1;
    regs[2] = tok[argc - 1][0];
    return 0;
}

struct command {
    const char *name;
    signed char min_args, max_args;
    char (*run)(signed char argc);
};

static const struct command commands[] = {
    {"set", 3, 3, do_set},
    {"add", 2, MAXTOK, do_add},
    {"echo", 1, MAXTOK, do_echo},
};

/* runs a line: 0 if it ran, else a letter for what went wrong */
static char run_line(const char *text)
{
    signed char n;
    u8 i;
    copy_line(text);
    n = tokenize(line);
    if (n < 0) return n == -1 ? 'q' : 't';
    if (n == 0) return 'e';
    for (i = 0; i < sizeof commands / sizeof commands[0]; i++) {
        const struct command *c = &commands[i];
        if (eq(tok[0], c->name)) {
            if (n < c->min_args || n > c->max_args) return 'a';
            return c->run(n);
        }
    }
    return 'c';
}

static void shell_check(void)
{
    s32 v;

    CHECK(20, parse_num("123", &v) && v == 123);
    CHECK(21, parse_num("-0x7fFF", &v) && v == -32767);
    CHECK(22, parse_num("0b1011", &v) && v == 11);
    CHECK(23, parse_num("+2147483647", &v) && v == 2147483647L);
    CHECK(24, !parse_num("0b102", &v) && !parse_num("12a", &v) && !parse_num("0x", &v) && !parse_num("-", &v));

    copy_line("  one \"two three\"\tfo\\ ur \"a\\\"b\"x  ");
    CHECK(25, tokenize(line) == 4);
    CHECK(26, eq(tok[0], "one") && eq(tok[1], "two three") && eq(tok[2], "fo ur") && eq(tok[3], "a\"bx"));
    copy_line("say \"unclosed");
    CHECK(27, tokenize(line) == -1);
    copy_line("a b c d e f g");
    CHECK(28, tokenize(line) == -2);
    copy_line("\"\" x");
    CHECK(29, tokenize(line) == 2 && tok[0][0] == 0 && eq(tok[1], "x"));

    CHECK(30, run_line("set 2 -0x10") == 0 && regs[2] == -16);
    CHECK(31, run_line("set 4 1") == 'r');
    CHECK(32, run_line("set 1 zz") == 'v');
    CHECK(33, run_line("set 1") == 'a');
    CHECK(34, run_line("add 100000 0b11 -7 0x10") == 0 && regs[0] == 100012L);
    CHECK(35, run_line("echo \"hello world\" ok") == 0 && regs[1] == 2 && regs[2] == 'o');
    CHECK(36, run_line("   ") == 'e');
    CHECK(37, run_line("reboot now") == 'c');
    CHECK(38, run_line("echo \"x") == 'q');
    CHECK(39, calls[0] == 3 && calls[1] == 1 && calls[2] == 1);
}

int main(void)
{
    ring_check();
    shell_check();
    e2e_finish();
    return 0;
}
