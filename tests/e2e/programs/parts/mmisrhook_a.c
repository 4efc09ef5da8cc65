/* The hooks of mmisrhook.c: functions with parameters and autos that only
   the interrupt function reaches, through a pointer this module sets. */
extern unsigned int (*volatile hook)(unsigned int, unsigned char);
extern volatile unsigned int hooked;

static unsigned int h_sum(unsigned int a, unsigned char b)
{
    unsigned int t = a;
    unsigned char k;
    for (k = 0; k < b; k++)
        t += k * 3;
    return t;
}

static unsigned int h_mul(unsigned int a, unsigned char b)
{
    unsigned int t = a * b;
    return t - b;
}

void install(unsigned char which)
{
    hook = which ? h_mul : h_sum;
}
