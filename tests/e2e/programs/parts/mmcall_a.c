/* Calls back functions of other modules (mmcall.c). */
#include "../mmcall.h"

extern unsigned char counter;
unsigned char step(unsigned char x);

unsigned char b_counter(void) { return counter; }
unsigned char b_step(unsigned char x) { return step(x); }

static unsigned char count;

unsigned char apply(op_fn f, unsigned char a, unsigned char b)
{
    count++;
    return f(a, b);
}

unsigned char fold(const unsigned char *v, unsigned char n, op_fn f)
{
    unsigned char acc = v[0], i;
    for (i = 1; i < n; i++)
        acc = f(acc, v[i]);
    return acc;
}

void each(const unsigned int *v, unsigned char n, sink_fn s)
{
    while (n--)
        s(*v++);
}

long twice(lop_fn f, long x)
{
    return f(f(x));
}

unsigned char dispatch(unsigned char code, unsigned char a, unsigned char b)
{
    unsigned char i;
    for (i = 0; i < 4; i++)
        if (handlers[i].code == code)
            return handlers[i].op(a, b);
    return 0xEE;
}

op_fn pick(unsigned char i)
{
    return handlers[i & 3].op;
}
