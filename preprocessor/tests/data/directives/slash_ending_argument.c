#define C(x) x
#define I(x) x
int z = C(4/) 2;
int y = C(a/ ) C(b/);
int w = I(*/) 1;
int v = C(/) / 2;
