/* Run-time routine of the code generator: a 32-bit float in the 24-bit form,
   rounded to nearest (ties to even); the carry of the rounding runs into the
   exponent, up to infinity. */
float __fltoft(double x)
{
    union {
        double f;
        unsigned long u;
    } in;
    union {
        float f;
        unsigned short long u;
    } out;
    unsigned long r;
    unsigned char g;

    in.f = x;
    r = in.u >> 8;
    g = (unsigned char)in.u;
    if ((in.u & 0x7F800000UL) != 0x7F800000UL && (g > 0x80 || (g == 0x80 && (r & 1) != 0)))
        ++r;
    out.u = (unsigned short long)r;
    return out.f;
}
