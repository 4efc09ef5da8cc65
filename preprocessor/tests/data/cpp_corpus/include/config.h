/* Build configuration shared by the sources of the corpus. */
#ifndef CONFIG_H
#define CONFIG_H

#define VERSION_MAJOR 2
#define VERSION_MINOR 7
#define VERSION ((VERSION_MAJOR << 8) | VERSION_MINOR)

#if VERSION_MAJOR > 1 && VERSION_MINOR >= 5
#define HAVE_FAST_PATH 1
#else
#define HAVE_FAST_PATH 0
#endif

#define STR_(x) #x
#define STR(x) STR_(x)
#define VERSION_TEXT STR(VERSION_MAJOR) "." STR(VERSION_MINOR)

#define CAT_(a, b) a##b
#define CAT(a, b) CAT_(a, b)

#define ARRAY_SIZE(a) (sizeof(a) / sizeof((a)[0]))
#define MIN(a, b) ((a) < (b) ? (a) : (b))
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define CLAMP(x, lo, hi) MIN(MAX(x, lo), hi)

#include "sys/types.h"

#endif
