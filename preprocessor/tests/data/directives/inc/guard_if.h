// The guard written as a condition.
#if !defined(GUARD_IF)
#define GUARD_IF
#define IFG if_value
int if_form;
#endif
