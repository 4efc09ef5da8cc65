#ifndef GUARD_TAIL
#define GUARD_TAIL
int tail_guarded;
#endif
int tail_outside;
