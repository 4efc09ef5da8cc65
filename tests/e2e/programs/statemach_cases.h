/* The checks of statemach.c and statemach12a.c: a table-driven state
   machine (const transition and action tables indexed by state and event,
   with a switch on the action, the shape of a button debouncer) and a simple
   protocol decoder. */
#include "e2e.h"

enum state { IDLE, PRESSED, HELD, RELEASED, NSTATES };
enum event { EV_NONE, EV_DOWN, EV_UP, EV_TICK, NEVENTS };
enum action { A_NONE, A_START, A_COUNT, A_CLICK, A_LONG };

static const unsigned char next_state[NSTATES][NEVENTS] = {
    /* IDLE     */ {IDLE, PRESSED, IDLE, IDLE},
    /* PRESSED  */ {PRESSED, PRESSED, RELEASED, HELD},
    /* HELD     */ {HELD, HELD, RELEASED, HELD},
    /* RELEASED */ {IDLE, PRESSED, IDLE, IDLE},
};
static const unsigned char action[NSTATES][NEVENTS] = {
    {A_NONE, A_START, A_NONE, A_NONE},
    {A_NONE, A_NONE, A_CLICK, A_COUNT},
    {A_NONE, A_NONE, A_LONG, A_COUNT},
    {A_NONE, A_START, A_NONE, A_NONE},
};

static unsigned char state = IDLE;
static unsigned char ticks, clicks, longs;

static void feed(unsigned char ev)
{
    switch (action[state][ev]) {
    case A_START:
        ticks = 0;
        break;
    case A_COUNT:
        ticks++;
        break;
    case A_CLICK:
        clicks++;
        break;
    case A_LONG:
        if (ticks >= 3)
            longs++;
        else
            clicks++;
        break;
    default:
        break;
    }
    state = next_state[state][ev];
}

static const unsigned char script[] = {
    EV_DOWN, EV_UP, EV_TICK,                       /* click */
    EV_DOWN, EV_TICK, EV_TICK, EV_TICK, EV_TICK, EV_UP, /* long press */
    EV_TICK, EV_DOWN, EV_TICK, EV_UP, EV_NONE,     /* short hold: click */
};

/* A line decoder: "$", command letter, digits, "\n". */
enum pstate { P_WAIT, P_CMD, P_NUM };
static unsigned char pstate = P_WAIT;
static char cmd;
static unsigned int value;
static unsigned char frames;

static void decode(char c)
{
    switch (pstate) {
    case P_WAIT:
        if (c == '$')
            pstate = P_CMD;
        break;
    case P_CMD:
        cmd = c;
        value = 0;
        pstate = P_NUM;
        break;
    case P_NUM:
        if (c >= '0' && c <= '9')
            value = value * 10 + (c - '0');
        else if (c == '\n') {
            frames++;
            pstate = P_WAIT;
        } else
            pstate = P_WAIT;
        break;
    }
}
