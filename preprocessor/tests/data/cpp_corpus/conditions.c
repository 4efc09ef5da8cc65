#include "config.h"

#define FEATURE_A 1
#define FEATURE_B 0
#define LEVEL 3

#if defined(FEATURE_A) && FEATURE_A
int feature_a = 1;
#endif

#if FEATURE_B
int feature_b = 1;
#elif LEVEL > 2 && !defined(FEATURE_C)
int level_high = LEVEL;
#else
int level_low = LEVEL;
#endif

#ifdef FEATURE_C
#error FEATURE_C must not be defined
#endif

#ifndef NDEBUG
#define ASSERT(e) ((e) ? (void) 0 : fail(__FILE__, __LINE__, #e))
#else
#define ASSERT(e) ((void) 0)
#endif

void fail(const char *file, int line, const char *text);

#if (1 + 2) * 3 == 9 && (10 / 3) == 3 && (10 % 3) == 1 && -1 < 0
int arithmetic_ok = 1;
#endif
#if (0x10 >> 2) == 4 && (1 << 4) == 16 && (5 & 3) == 1 && ~0 == -1
int bits_ok = 1;
#endif
#if 'A' == 65 && '\n' == 10 && 1 ? 2 : 3
int chars_ok = 1;
#endif
#if !defined UNDEFINED_NAME && UNDEFINED_NAME == 0
int undefined_is_zero = 1;
#endif

#if 0
this text is never looked at: 'unbalanced " quotes
#if 1
#endif
#endif

int check(int x)
{
    ASSERT(x > 0 && x < 10);
    return HAVE_FAST_PATH ? x * 2 : x;
}

#undef LEVEL
#define LEVEL 5
int level_after = LEVEL;
const char *version = VERSION_TEXT;
int version_number = VERSION;
