/* Signed 8-bit shift right by a count held in a byte: the sign bit is
   copied into the bits shifted in, so 8 or more gives 0 or -1. */
signed char __abshr(signed char sa, unsigned char n)
{
    unsigned char a = (unsigned char)sa;
    unsigned char sign = a & 0x80;

    if (n > 8)
        n = 8;
    while (n != 0) {
        a = (a >> 1) | sign;
        --n;
    }
    return (signed char)a;
}
