/* e2e: runs=always
   Old but valid C: definitions with identifier lists (promoted arguments
   cut to the parameter's type), functions declared in blocks, typedef names
   and struct, union and enum tags hidden in inner scopes (by a definition
   or by a declaration of the tag alone), conditional lvalues through
   pointers, goto into and out of blocks, a switch with default first and
   fall-through, empty statements, labels that end a block, register and
   auto. */
#include "e2e.h"

/* old-style definitions, one with promoted parameters */
int kr_add(a, b)
int a;
char b;
{
    return a + b;
}

long kr_mix(c, l, u)
unsigned char c;
long l;
unsigned u;
{
    return l - c + u;
}

typedef int T;
enum e { NEG = -3, ZERO };

struct tag { char a; };

static int shadow(void)
{
    T r = 0;
    {
        typedef char T;     /* shadows the outer typedef */
        T c = (T)300;
        r = sizeof(T) + (unsigned char)c;
    }
    {
        int T = 5;          /* an object hiding the typedef name */
        r += T;
    }
    return r;               /* 1 + 44 + 5 */
}

static int nested_tags(void)
{
    struct tag outer;
    int n = sizeof(struct tag);
    outer.a = 1;
    {
        struct tag { long a; int b; } inner;
        inner.a = 70000L;
        inner.b = 2;
        n += sizeof(struct tag) + (int)(inner.a / 70000L) + inner.b;
    }
    return n + outer.a + sizeof(struct tag);   /* 1 + 6+1+2 + 1 + 1 */
}

union un { char c; long l; };

static int forward_hides(void)
{
    struct tag outer;
    outer.a = 7;
    {
        struct tag;                     /* a new, incomplete type in this scope */
        struct tag *p;
        struct tag { long big; char c; } n;
        p = &n;
        p->big = 100000L;
        p->c = 3;
        return (int)(p->big / 1000) + p->c + outer.a + sizeof(struct tag);
    }
}

static int typedef_param(T T)           /* a parameter named as its typedef */
{
    return T + 1;
}

static int hidden_tags(void)
{
    int r;
    {
        enum e { C = 5, D };            /* an enum tag hiding the file's */
        enum e v = D;
        r = v;
    }
    {
        struct un { long a, b; } x;     /* a struct tag hiding a union tag */
        x.b = 3;
        r += sizeof(struct un) + (int)x.b;
    }
    {
        enum tag { Q = 9 } y;           /* an enum tag hiding a struct tag */
        enum tag z = Q;
        y = z;
        r += y;
    }
    return r + sizeof(union un);        /* 6 + 8+3 + 9 + 4 */
}

static int blockdecl(void)
{
    int kr_add();           /* a function declared in a block */
    extern int kr_add();
    return kr_add(40, 2);
}

static int jumps(int sel)
{
    int r = 0;
    if (sel == 1)
        goto inside;
    r = 10;
    {
        int k;
        k = 3;
        r += k;
    inside:
        r += 100;
        if (sel == 2)
            goto out;
        r += 1000;
    }
out:
    r += 1;
    return r;
}

static int defaultfirst(int x)
{
    int r = 0;
    switch (x) {
    default:
        r += 1;
    case 1:
        r += 10;
    case 2:
        r += 100;
        break;
    case 3:
        ;
    }
    return r;
}

static void endlabel(int *p)
{
    if (*p > 0) {
        if (*p == 5)
            goto done;
        *p = 9;
    done:;
    }
    for (;;) {
        ;;
        break;
    }
}

static int regauto(register int a)
{
    register int i;
    auto int s = 0;
    register char *q;
    static char buf[3] = { 4, 5, 6 };
    for (i = 0, q = buf; i < 3; i++, q++)
        s += *q * a;
    return s;
}

static int sel(int *a, int *b, int *c, int k)
{
    *(k == 0 ? a : k == 1 ? b : c) = 77;
    *(k ? (k > 1 ? c : b) : a) += 1;
    return *a + *b + *c;
}

void main(void)
{
    int i, x1, x2, x3;

    CHECK(1, kr_add(300, 5) == 305);
    CHECK(2, kr_add(1, (char)-1) == 1 + (char)-1 && kr_add(1, 0x1FF) == 256);
    CHECK(3, kr_mix(200, 100000L, 5u) == 99805L);
    CHECK(4, blockdecl() == 42);
    CHECK(5, shadow() == 50);
    CHECK(6, nested_tags() == 12);
    CHECK(7, hidden_tags() == 30);
    x1 = x2 = x3 = 0;
    CHECK(8, sel(&x1, &x2, &x3, 0) == 78 && x1 == 78);
    CHECK(9, sel(&x1, &x2, &x3, 1) == 78 + 78 && x2 == 78);
    CHECK(10, sel(&x1, &x2, &x3, 2) == 78 * 3 && x3 == 78);
    CHECK(11, jumps(0) == 1114 && jumps(1) == 1101 && jumps(2) == 114);
    CHECK(12, defaultfirst(0) == 111 && defaultfirst(1) == 110 && defaultfirst(2) == 100 && defaultfirst(3) == 0);
    i = 5; endlabel(&i); CHECK(13, i == 5);
    i = 4; endlabel(&i); CHECK(14, i == 9);
    i = 0; endlabel(&i); CHECK(15, i == 0);
    CHECK(16, regauto(2) == 30);
    CHECK(17, forward_hides() == 100 + 3 + 7 + 5);
    CHECK(18, typedef_param(254) == 255);
    e2e_finish();
}
