/* Shared by mmcall.c and parts/mmcall_a.c, parts/mmcall_b.c. */
#ifndef MMCALL_H
#define MMCALL_H

typedef unsigned char (*op_fn)(unsigned char a, unsigned char b);
typedef void (*sink_fn)(unsigned int v);
typedef long (*lop_fn)(long x);

struct handler {
    unsigned char code;
    op_fn op;
};

extern const struct handler handlers[4];
extern op_fn current;
extern lop_fn lops[2];

/* mmcall_a.c: calls back what it is given */
unsigned char apply(op_fn f, unsigned char a, unsigned char b);
unsigned char fold(const unsigned char *v, unsigned char n, op_fn f);
void each(const unsigned int *v, unsigned char n, sink_fn s);
long twice(lop_fn f, long x);
unsigned char dispatch(unsigned char code, unsigned char a, unsigned char b);
op_fn pick(unsigned char i);

/* mmcall_b.c: reached only through pointers */
void set_current(unsigned char i);

/* mmcall_a.c: the globals counter and step of mmcall_b.c, which mmcall.c
   cannot name (statics of its own have those names) */
unsigned char b_counter(void);
unsigned char b_step(unsigned char x);

#endif
