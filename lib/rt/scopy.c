/* Structure assignment that the code rules do not do in place: n bytes
   (1 to 255) from s to d. The source may lie in program memory (a const
   structure); the two objects do not overlap. */
void __scopy(void *d, const void *s, unsigned char n)
{
    unsigned char *dp = (unsigned char *)d;
    const unsigned char *sp = (const unsigned char *)s;

    do {
        *dp++ = *sp++;
    } while (--n != 0);
}
