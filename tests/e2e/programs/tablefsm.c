/* e2e: tablefsm: a table-driven machine on every family: next states from a
   const table indexed by state and event, handlers from a const table of
   function pointers, an event decoded by a switch whose cases return
   e2e: runs=always */
#include "e2e.h"

enum { S_OFF, S_ARM, S_RUN, S_HOLD, S_COUNT };
enum { E_KEY, E_TICK, E_STOP, E_COUNT };

static unsigned char runs, holds, offs;
static unsigned int ticks;

static void on_off(void) { offs++; }
static void on_arm(void) { }
static void on_run(void) { ticks++; runs++; }
static void on_hold(void) { holds++; }

static void (*const enter[S_COUNT])(void) = { on_off, on_arm, on_run, on_hold };
static const unsigned char next[S_COUNT][E_COUNT] = {
    { S_ARM, S_OFF, S_OFF },
    { S_RUN, S_ARM, S_OFF },
    { S_HOLD, S_RUN, S_OFF },
    { S_RUN, S_HOLD, S_OFF },
};

static unsigned char decode(char c)
{
    switch (c) {
    case 'k': case 'K': return E_KEY;
    case '.': return E_TICK;
    case 'x': case 'X': case 0x7F: return E_STOP;
    }
    return 0xFF;
}

static unsigned char drive(const char *in)
{
    unsigned char s = S_OFF, e;
    for (; *in; in++) {
        e = decode(*in);
        if (e == 0xFF)
            continue;
        s = next[s][e];
        enter[s]();
    }
    return s;
}

int main(void)
{
    unsigned char s;

    s = drive("kk...k..K.?x.");
    CHECK(1, s == S_OFF && runs == 5 + 1 && holds == 3 && offs == 2);
    CHECK(2, ticks == 6);
    runs = holds = offs = 0;
    s = drive("Kk\x7fk");
    CHECK(3, s == S_ARM && runs == 1 && offs == 1 && holds == 0);

    e2e_finish();
    return 0;
}
