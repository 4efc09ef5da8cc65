/* Signed 32-bit shift right by a count held in a byte: the sign bit is
   copied into the bits shifted in, so 32 or more gives 0 or -1. */
long __alshr(long sa, unsigned char n)
{
    unsigned long a = (unsigned long)sa;
    unsigned long sign = a & 0x80000000UL;

    if (n > 32)
        n = 32;
    while (n != 0) {
        a = (a >> 1) | sign;
        --n;
    }
    return (long)a;
}
