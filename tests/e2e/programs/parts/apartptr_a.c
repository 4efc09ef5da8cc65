/* Built alone (no main) for apartptr.c: pointer objects of its own that
   the program reads and sets, and functions that go through them. */
unsigned char own[4] = {1, 2, 3, 4};
unsigned char *cur = &own[2];
unsigned char *dest;
unsigned char steps[3] = {10, 20, 30};
unsigned char *sp = &steps[1];
unsigned char *tab[2] = {&own[0], &own[3]};

void put(unsigned char v)
{
    *dest = v;
    dest++;
}

unsigned char take(void)
{
    return *cur + *sp;
}

unsigned char at(unsigned char i)
{
    return *tab[i];
}
