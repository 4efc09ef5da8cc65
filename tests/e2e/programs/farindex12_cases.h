/* Shared by farindex12a.c, farindex12b.c and farindex12e.c: a three- or
   four-byte element of a table in program memory, read through a two-byte
   address at a run-time index and used by an expression (not stored
   straight into an object), on the Qel12 chips with few btemp bytes: the
   element is read into a temporary in data memory first. Each check reads
   one element in a small function of its own, so that the temporaries
   share the chip's few bytes and each function fits its page. Program
   memory holds only some of the cases: FEW_CASES leaves out the further
   forms, INDEX_CALLS adds the indexes worked out by calls. */
#include "e2e.h"

#if FAR_PAD
/* Constant data ahead of the tables past what one-byte addresses reach. */
const unsigned char pad[FAR_PAD] = {1, 2, 3};
#endif
const unsigned long lt[4] = {0x12345678UL, 0x80000001UL, 0x0000FFFFUL, 0xDEADBEEFUL};
const short long st[3] = {-70000, 0x123456, 0x7FFFFF};
unsigned long g;
short long s;
volatile unsigned char i;

static void xors(void)
{
    g = 0x0F0F0F0FUL;
    i = 3;
    g ^= lt[i];
    CHECK(1, g == 0xD1A2B1E0UL);
}

#if !FEW_CASES
static void sums(void)
{
    g = 2;
    i = 1;
    g = g + lt[i];
    CHECK(2, g == 0x80000003UL);
}

static void compares(void)
{
    g = 0x0000FFFEUL;
    i = 2;
    if (lt[i] > g)
        g = 1;
    CHECK(3, g == 1);
}

#endif

static void shorts(void)
{
    s = 5;
    i = 0;
    s += st[i];
    CHECK(4, s == -69995);
}

static void indexed(void)
{
    g = 0xFFFFUL;
    i = 5;
    g &= lt[(i * 3) & 3];
    CHECK(5, g == 0xBEEFUL);
#if FAR_PAD
    CHECK(7, pad[i - 4] == 2);
#endif
}

#if !FEW_CASES
static void shortIndexed(void)
{
    s = 1;
    i = 1;
    s -= st[i + 1];
    CHECK(6, s == -0x7FFFFE);
}
#endif

#if INDEX_CALLS
static unsigned char next(void)
{
    return i + 1;
}

/* An index worked out by a call, and one by a run-time routine. */
static void called(void)
{
    g = 1;
    i = 0;
    g += lt[next()];
    CHECK(8, g == 0x80000002UL);
}

static void moduloIndex(void)
{
    g = 0x80000002UL;
    i = 7;
    g ^= lt[i % 3];
    CHECK(9, g == 3);
}
#endif

#if FEW_CASES
#define RUN_MORE() do { } while (0)
#else
#define RUN_MORE() do { sums(); compares(); shortIndexed(); } while (0)
#endif
#if INDEX_CALLS
#define RUN_CALLS() do { called(); moduloIndex(); } while (0)
#else
#define RUN_CALLS() do { } while (0)
#endif
#define RUN_ALL() do { xors(); shorts(); indexed(); RUN_MORE(); RUN_CALLS(); } while (0)
