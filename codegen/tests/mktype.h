// Type nodes for the code generator's tests.
#pragma once

#include <cstdint>

#include "symtypes.h"

// A type node from its fields in the order kind, size, arithmetic class,
// qualifier bits, element count, inner type, name.
inline TypeNode mkType(uint32_t kind, uint32_t size, int arith, uint32_t quals, uint32_t count, TypeNode *inner,
                       const char *name) {
    TypeNode t;
    t.kind = kind;
    t.size = size;
    t.arith = static_cast<uint8_t>(arith);
    t.qualifiers = quals;
    t.count = count;
    t.inner = inner;
    t.name = name;
    return t;
}
