/* The command table of mmcmd.c: const structures in program memory
   holding names, limits and pointers to this module's static functions,
   and a static counter named like one of mmcmd.c. */
struct cmd {
    char name[3];
    unsigned char limit;
    unsigned char (*run)(unsigned char);
};

static unsigned char hits;

static unsigned char c_inc(unsigned char x) { hits++; return x + 1; }
static unsigned char c_dbl(unsigned char x) { hits++; return x << 1; }
static unsigned char c_not(unsigned char x) { hits++; return ~x; }

const struct cmd cmds[3] = {{"in", 200, c_inc}, {"db", 100, c_dbl}, {"nt", 255, c_not}};
const unsigned char steps[2][3] = {{0, 1, 2}, {2, 2, 0}};

unsigned char hit_count(void)
{
    return hits;
}
