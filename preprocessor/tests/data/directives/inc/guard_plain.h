/* A header wholly guarded, with comments and blank lines around. */

#ifndef GUARD_PLAIN
#define GUARD_PLAIN
#define PLAIN plain_value
int plain;
#endif /* GUARD_PLAIN */

