/* The second module of mmfp12.c: calls back what it is given, and a
   handler reached only through a pointer. */
typedef unsigned char (*op_fn)(unsigned char);

unsigned char applied;

unsigned char apply(op_fn f, unsigned char x)
{
    applied++;
    return f(x);
}

static unsigned char halve(unsigned char x) { return x >> 1; }

op_fn the_halver = halve;
