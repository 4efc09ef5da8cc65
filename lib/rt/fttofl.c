/* Run-time routine of the code generator: a 24-bit float in the 32-bit form.
   Both forms share sign and exponent, so the value is exact. */
double __fttofl(float x)
{
    union {
        float f;
        unsigned short long u;
    } in;
    union {
        double f;
        unsigned long u;
    } out;

    in.f = x;
    out.u = (unsigned long)in.u << 8;
    return out.f;
}
