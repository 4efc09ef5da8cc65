/* Signed 24-bit shift right by a count held in a byte: the sign bit is
   copied into the bits shifted in, so 24 or more gives 0 or -1. */
short long __atshr(short long sa, unsigned char n)
{
    unsigned short long a = (unsigned short long)sa;
    unsigned short long sign = a & 0x800000UL;

    if (n > 24)
        n = 24;
    while (n != 0) {
        a = (a >> 1) | sign;
        --n;
    }
    return (short long)a;
}
