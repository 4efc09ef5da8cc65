/* The other module of mmmix.c: the objects, tables and functions it uses
   by extern, and statics named like those of mmmix.c. */
struct cell {
    unsigned char tag;
    int val;
    unsigned char *ref;
};

struct pair {
    int lo, hi;
};

typedef int (*op_t)(int, unsigned char);

unsigned char bytes[6] = {5, 10, 15, 20, 25, 30};
struct cell cells[3] = {{1, 100, &bytes[0]}, {2, -200, &bytes[2]}, {3, 300, 0}};
struct cell *cursor = &cells[1];
signed char grid[2][3] = {{1, 2, 3}, {4, 5, 6}};
const long ltab[5] = {1L, -70000L, 123456789L, -2L, 65536L};
const struct pair ptab[3] = {{-1, 1}, {-300, 300}, {7000, -7000}};

static unsigned char count = 50;

static int twice(int x)
{
    return x * 2 + count;
}

static int addn(int x, unsigned char n) { return x + n; }
static int subn(int x, unsigned char n) { return x - n; }
static int muln(int x, unsigned char n) { return twice(x) * n; }

const op_t ops[3] = {addn, subn, muln};

int touch(void)
{
    return ++count;
}

struct pair swap_pair(struct pair p)
{
    struct pair r;
    r.lo = p.hi;
    r.hi = p.lo;
    return r;
}

int sum_cells(const struct cell *c, unsigned char n)
{
    int s = 0;
    while (n--) {
        s += c->val;
        if (c->ref)
            s += *c->ref;
        c++;
    }
    return s;
}
