// The one allocator: zeroed blocks that are never null, and heap strings.
// Blocks belong to the caller, who frees them with std::free.
#pragma once

#include <cstddef>

#include "format.h"

void *alloc_mem(size_t size);

// Heap string of the formatted text, at most 4095 characters.
char *alloc_vsprintf(const char *format, FmtArgs args);
template <typename... Args>
char *alloc_sprintf(const char *format, const Args &...args) {
    if constexpr (sizeof...(Args) == 0) {
        return alloc_vsprintf(format, {});
    } else {
        const FmtArg a[] = {FmtArg(args)...};
        return alloc_vsprintf(format, FmtArgs(a, sizeof...(Args)));
    }
}

char *alloc_concat(const char *a, const char *b);
char *alloc_concat_free(char *a, const char *b);

// A heap copy of a string (null for null).
char *alloc_strdup(const char *s);

// Typed zeroed allocation of one record or an array of records (plain types only).
template <typename T>
T *alloc_new(size_t count = 1) {
    return static_cast<T *>(alloc_mem(sizeof(T) * count));
}
