int f(void) { return f(1,2) }
