#define f(x) x
#define g f
g
#undef g
g
