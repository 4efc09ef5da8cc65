/* Structure assignment of more than 255 bytes (an object in linear memory):
   n bytes (1 to 65535) from s to d, in any form. The source may lie in
   program memory (a const structure); the two objects do not overlap. */
void __scopyw(void *d, const void *s, unsigned int n)
{
    unsigned char *dp = (unsigned char *)d;
    const unsigned char *sp = (const unsigned char *)s;

    do {
        *dp++ = *sp++;
    } while (--n != 0);
}
