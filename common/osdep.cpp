#include "osdep.h"

#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "check.h"

namespace {
constexpr const char *kModule = "osdep";

void swap_bytes(unsigned char *a, unsigned char *b, size_t size) {
    for (size_t k = 0; k < size; ++k) {
        unsigned char t = a[k];
        a[k] = b[k];
        b[k] = t;
    }
}
}  // namespace

void os_qsort(void *vbase, size_t count, size_t size, QsortCompareFn compare) {
    if (count < 2) return;
    QEL_CHECK(vbase, kModule);
    auto *base = static_cast<unsigned char *>(vbase);
    unsigned char stack_pivot[800];
    unsigned char *pivot = size <= 799 ? stack_pivot : static_cast<unsigned char *>(alloc_mem(size));
    struct Range {
        ptrdiff_t lo, hi;
    };
    Range pending[64];
    int top = 0;
    pending[top++] = {0, static_cast<ptrdiff_t>(count) - 1};
    while (top > 0) {
        Range r = pending[--top];
        ptrdiff_t lo = r.lo, hi = r.hi;
        while (lo < hi) {
            std::memcpy(pivot, base + static_cast<size_t>((lo + hi) / 2) * size, size);
            ptrdiff_t i = lo, j = hi;
            do {
                while (compare(base + static_cast<size_t>(i) * size, pivot) < 0) ++i;
                while (compare(pivot, base + static_cast<size_t>(j) * size) < 0) --j;
                if (i <= j) {
                    swap_bytes(base + static_cast<size_t>(i) * size, base + static_cast<size_t>(j) * size, size);
                    ++i;
                    --j;
                }
            } while (i <= j);
            ptrdiff_t left = j - lo + 1, right = hi - i + 1;
            if (left >= right) {
                if (left > 1) pending[top++] = {lo, j};
                lo = i;
            } else {
                if (right > 1) pending[top++] = {i, hi};
                hi = j;
            }
        }
    }
    if (pivot != stack_pivot) std::free(pivot);
}
