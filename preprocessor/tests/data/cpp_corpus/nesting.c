#include "config.h"

#define f(x) (x + 1)
#define g(x) f(f(x))
#define h(x, y) g(x) * f(y)
#define ident(x) x
#define twice(x) x x
#define call(fn, arg) fn(arg)
#define self self_ref + 1
#define indirect self

int a = f(f(f(1)));
int b = h(1, 2);
int c = call(f, 3) + call(g, 4);
int d = ident(ident(ident(5)));
int e = twice(ident(6) +) 1;
int s1 = self;
int s2 = indirect;
int multi = h(
    1,
    f(2)
);
#define EMPTY
#define LPAREN (
int spaced = f (7) EMPTY + ident ( 8 );
int line = __LINE__;
const char *file = __FILE__;

#define MAKE_GETTER(field) int get_##field(const struct point *p) { return p->field; }
struct point { int x, y; };
MAKE_GETTER(x)
MAKE_GETTER(y)

#define VAR(n) CAT(var_, n)
int VAR(1), VAR(2), VAR(VERSION_MINOR);
#define FIELD(v) FIELD_GET(v, 7, 4)
u32 field = FIELD(0xAB);
const char *strs[] = { STR(a + b), STR("quoted"), STR('c'), STR(  spaced   out  ) };
