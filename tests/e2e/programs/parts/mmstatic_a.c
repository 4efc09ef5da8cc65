/* The second module of mmstatic.c: a static object and a static function
   named like those of mmstatic.c, a global named like a static of it, and
   a table of string pointers that mmstatic.c declares before it is defined
   here. */
static unsigned char level = 40;

static unsigned char bump(unsigned char by)
{
    level += by;
    return level;
}

unsigned char total;                    /* a static of mmstatic.c too */
const char *const words[] = {"ab", "cde", "f"};

unsigned char a_bump(unsigned char by)
{
    total++;
    return bump(by);
}

unsigned char a_level(void) { return level; }
