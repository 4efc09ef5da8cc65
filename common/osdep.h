// Host layer: what the programs need of the operating system.
#pragma once

#include <cstddef>

using QsortCompareFn = int (*)(const void *a, const void *b);

// Quicksort in place (not stable); the larger part of each split waits on a
// small stack, so the depth stays logarithmic.
void os_qsort(void *base, size_t count, size_t size, QsortCompareFn compare);
