/* The second module of dupinit.c: a second initial value of limit. */
unsigned char limit = 20;

unsigned char get_limit(void)
{
    return limit;
}
