/* The handlers of mmisrfp.c, reached only through the table, and a
   function main calls through a pointer of its own. */
typedef long (*handler_t)(long, unsigned char);

static long h_add(long v, unsigned char e) { return v + e * 1000L; }
static long h_mul(long v, unsigned char e) { return v * (e + 1) / 2; }
static long h_neg(long v, unsigned char e) { return -v - e; }
static long h_div(long v, unsigned char e) { return v / (long)(e | 1) + 77777L; }

const handler_t handlers[4] = {h_add, h_mul, h_neg, h_div};

long scale3(long v, unsigned char e)
{
    return v * 3 - e;
}
