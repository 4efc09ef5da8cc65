/* The second module of mmfp12.c: calls back what it is given, and
   handlers reached only through pointers, one named like a static of
   mmfp12.c. */
typedef unsigned char (*op_fn)(unsigned char);

unsigned char applied;

unsigned char apply(op_fn f, unsigned char x)
{
    applied++;
    return f(x);
}

static unsigned char halve(unsigned char x) { return x >> 1; }

static unsigned char op(unsigned char x) { return x + 100; }

op_fn the_halver = halve;
op_fn a_op = op;

unsigned char run(op_fn f, unsigned char x)
{
    return f(x) + op(0);
}
