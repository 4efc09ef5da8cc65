// Test helper: the elements of a Vector of integers, taken out of a result
// vector that the test owns (the vector is freed).
#pragma once

#include <cstdint>
#include <vector>

#include "vector.h"

namespace qeltest {
inline std::vector<uintptr_t> take_ints(Vector *v) {
    std::vector<uintptr_t> out;
    for (unsigned i = 0; i < v->count; ++i) out.push_back(static_cast<uintptr_t>(vec_as_int(v->items[i])));
    vec_free(v);
    return out;
}
}  // namespace qeltest
