// Matrix: a sparse table of n dimensions mapping a tuple of n signed 32-bit
// indices to one machine word. Only tuples that were set are held; a tuple
// never set reads 0.
//
//     Matrix *m = matrix_new(2);
//     matrix_set(m, value, i, j);
//     uintptr_t v = matrix_get(m, i, j);
//
// The cells live in a SkipList ordered by the sum of the indices (32-bit,
// wrapping), then by the last index, the one before it, and so on.
#pragma once

#include <cstdint>
#include <span>

#include "skiplist.h"
#include "vector.h"

struct Matrix;

// A cell, and the form of the table's scratch key. The n indices follow the
// record in memory (see matrix_index).
struct MatrixKey {
    Matrix *owner;
    uintptr_t value;
};

struct Matrix {
    unsigned n;
    SkipList *cells;  // keys and values both the MatrixKey of a cell
    MatrixKey *scratch;
};

inline int32_t *matrix_index(MatrixKey *k) { return reinterpret_cast<int32_t *>(k + 1); }

Matrix *matrix_new(unsigned n);
void matrix_clear(Matrix *m);
void matrix_free(Matrix *m);
Vector *matrix_values(const Matrix *m);
uint32_t matrix_hash(uintptr_t key);
int matrix_cmp(uintptr_t a, uintptr_t b);

// The indices as a list; their number must be the table's n.
uintptr_t matrix_get_at(Matrix *m, std::span<const int32_t> index);
uintptr_t matrix_set_at(Matrix *m, uintptr_t value, std::span<const int32_t> index);

// The value stored for the tuple; 0 when it was never set.
template <typename... I>
uintptr_t matrix_get(Matrix *m, I... index) {
    const int32_t tuple[] = {static_cast<int32_t>(index)...};
    return matrix_get_at(m, tuple);
}

// Stores the value and returns the one it replaces (0 for a new tuple).
// Setting 0 keeps the cell.
template <typename... I>
uintptr_t matrix_set(Matrix *m, uintptr_t value, I... index) {
    const int32_t tuple[] = {static_cast<int32_t>(index)...};
    return matrix_set_at(m, value, tuple);
}
