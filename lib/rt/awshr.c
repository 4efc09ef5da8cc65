/* Signed 16-bit shift right by a count held in a byte: the sign bit is
   copied into the bits shifted in, so 16 or more gives 0 or -1. */
int __awshr(int sa, unsigned char n)
{
    unsigned int a = (unsigned int)sa;
    unsigned int sign = a & 0x8000U;

    if (n > 16)
        n = 16;
    while (n != 0) {
        a = (a >> 1) | sign;
        --n;
    }
    return (int)a;
}
