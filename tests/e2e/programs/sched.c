/* e2e: runs=always families=qel14,qel14e interrupt=2000/3000/40 a software
   timer scheduler: a tick interrupt counts down an array of task structs,
   main runs the tasks that are due through their function pointers, with
   flags kept both in a bit-field struct and in unsigned char masks */
#include <qel.h>
#include "e2e.h"

#define NTASKS 4

typedef void (*task_fn)(unsigned char id);

struct task {
    task_fn fn;
    unsigned int period;
    volatile unsigned int count;
    unsigned char runs;
};

/* set by the interrupt, cleared by main with one instruction */
struct isr_flags {
    unsigned ticked : 1;
    unsigned overrun : 1;
};

/* main's own */
struct status {
    unsigned led : 1;
    unsigned mode : 3;
    unsigned spare : 2;
};

static struct task tasks[NTASKS];
static volatile unsigned char due_mask;
static volatile unsigned int ticks;
static volatile struct isr_flags isr;
static struct status st;
static unsigned char order[12];
static unsigned char norder;

void interrupt tick_isr(void)
{
    unsigned char i, mask = 1;
    if (ticks >= 30)
        return;
    ticks++;
    isr.ticked = 1;
    for (i = 0; i < NTASKS; i++, mask <<= 1) {
        if (tasks[i].fn == 0)
            continue;
        if (--tasks[i].count == 0) {
            tasks[i].count = tasks[i].period;
            if (due_mask & mask)
                isr.overrun = 1;
            due_mask |= mask;
        }
    }
}

static void note(unsigned char id)
{
    if (norder < sizeof order)
        order[norder++] = id;
}

static void blink(unsigned char id)
{
    st.led = !st.led;
    note(id);
}

static void step_mode(unsigned char id)
{
    st.mode = st.mode + 1;
    note(id);
}

static void idle_task(unsigned char id)
{
    note(id);
}

static void add_task(unsigned char slot, task_fn fn, unsigned int period)
{
    tasks[slot].fn = fn;
    tasks[slot].period = period;
    tasks[slot].count = period;
    tasks[slot].runs = 0;
}

static unsigned char run_due(void)
{
    unsigned char i, mask, ran = 0;
    di();
    mask = due_mask;
    due_mask = 0;
    ei();
    for (i = 0; i < NTASKS; i++) {
        if (mask & (1u << i)) {
            tasks[i].runs++;
            tasks[i].fn(i);
            ran++;
        }
    }
    return ran;
}

static unsigned char count_bits(unsigned char m)
{
    unsigned char n = 0;
    while (m) {
        m &= (unsigned char)(m - 1);
        n++;
    }
    return n;
}

int main(void)
{
    unsigned int total = 0;

    add_task(0, blink, 2);
    add_task(1, step_mode, 3);
    add_task(3, idle_task, 5);
    st.mode = 6;
    ei();
    while (ticks < 30) {
        if (isr.ticked) {
            isr.ticked = 0;
            total += run_due();
        }
    }
    di();
    total += run_due();
    CHECK(1, tasks[0].runs == 15 && tasks[1].runs == 10 && tasks[3].runs == 6);
    CHECK(2, tasks[2].runs == 0 && total == 31);
    CHECK(3, st.led == 1 && st.mode == (6 + 10) % 8);
    CHECK(4, isr.overrun == 0);
    CHECK(5, norder == 12 && order[0] == 0 && order[1] == 1 && order[2] == 0);
    CHECK(6, order[3] == 3 || order[3] == 0);
    CHECK(7, count_bits(0xB5) == 5 && count_bits(0) == 0 && count_bits(0xFF) == 8);
    st.spare = 3;
    st.mode = 5;
    CHECK(8, st.spare == 3 && st.mode == 5 && st.led == 1);
    CHECK(9, sizeof(struct status) == 1);
    e2e_finish();
    return 0;
}
