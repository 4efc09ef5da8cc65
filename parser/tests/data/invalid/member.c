struct s { int a; } v;
int g(void) { return v.b; }
