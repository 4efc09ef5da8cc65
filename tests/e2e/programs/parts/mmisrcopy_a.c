/* Functions that mmisrcopy.c's main and its interrupt function both call:
   a chain of two, one with a static local both levels share, one taking
   a pointer to a structure. */
struct slot {
    unsigned char key;
    int val;
};

static unsigned char serial(void)
{
    static unsigned char next = 100;
    return next++;
}

unsigned char stamp(struct slot *s, int add)
{
    s->val += add;
    s->key = serial();
    return s->key;
}
