#ifndef GUARD_ELSE
#define GUARD_ELSE
int else_first;
#else
int else_again;
#endif
