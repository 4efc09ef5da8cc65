#define ONE 1
#define TWO 2
#if ONE + 1 == TWO
taken_if
#elif 1 / 0
not_evaluated
#else
not_else
#endif
#if 0
#if 1
inner_skipped
#else
inner_else_skipped
#endif
#error not reported in a false group
#elif defined(TWO) && !defined THREE
taken_elif
#else
not_taken
#endif
#ifdef ONE
has_one
#endif
#ifndef ONE
no_one
#else
else_of_ifndef
#endif
#if TWO > ONE ? 0 : 1
no
#elif 0
no
#else
taken_else
#endif
#undef ONE
#ifdef ONE
no
#endif
last
