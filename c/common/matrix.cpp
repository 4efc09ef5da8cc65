#include "matrix.h"

#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "check.h"

namespace {
constexpr const char *kModule = "matrix";

MatrixKey *key_new(Matrix *m) {
    auto *k = static_cast<MatrixKey *>(alloc_mem(sizeof(MatrixKey) + sizeof(int32_t) * m->n));
    k->owner = m;
    return k;
}

MatrixKey *as_key(uintptr_t k) { return reinterpret_cast<MatrixKey *>(k); }

void load_scratch(Matrix *m, std::span<const int32_t> index) {
    QEL_CHECK(index.size() == m->n, kModule);
    if (m->n) std::memcpy(matrix_index(m->scratch), index.data(), sizeof(int32_t) * m->n);
}

void free_cells(Matrix *m) {
    Vector *cells = skiplist_values(m->cells);
    for (unsigned i = 0; i < cells->count; ++i) std::free(cells->items[i]);
    vec_free(cells);
    skiplist_clear(m->cells);
}
}  // namespace

uint32_t matrix_hash(uintptr_t key) {
    MatrixKey *k = as_key(key);
    uint32_t sum = 0;
    for (unsigned i = 0; i < k->owner->n; ++i) sum += static_cast<uint32_t>(matrix_index(k)[i]);
    return sum;
}

int matrix_cmp(uintptr_t a, uintptr_t b) {
    MatrixKey *x = as_key(a), *y = as_key(b);
    for (unsigned i = x->owner->n; i-- > 0;) {
        int32_t p = matrix_index(x)[i], q = matrix_index(y)[i];
        if (p != q) return p < q ? -1 : 1;
    }
    return 0;
}

Matrix *matrix_new(unsigned n) {
    auto *m = alloc_new<Matrix>();
    m->n = n;
    m->cells = skiplist_new(matrix_hash, matrix_cmp);
    m->scratch = key_new(m);
    return m;
}

uintptr_t matrix_get_at(Matrix *m, std::span<const int32_t> index) {
    load_scratch(m, index);
    MatrixKey *cell = as_key(skiplist_find(m->cells, reinterpret_cast<uintptr_t>(m->scratch)));
    return cell ? cell->value : 0;
}

uintptr_t matrix_set_at(Matrix *m, uintptr_t value, std::span<const int32_t> index) {
    load_scratch(m, index);
    if (MatrixKey *cell = as_key(skiplist_find(m->cells, reinterpret_cast<uintptr_t>(m->scratch)))) {
        uintptr_t old = cell->value;
        cell->value = value;
        return old;
    }
    MatrixKey *cell = key_new(m);
    if (m->n) std::memcpy(matrix_index(cell), index.data(), sizeof(int32_t) * m->n);
    cell->value = value;
    skiplist_insert(m->cells, reinterpret_cast<uintptr_t>(cell), reinterpret_cast<uintptr_t>(cell));
    return 0;
}

void matrix_clear(Matrix *m) { free_cells(m); }

void matrix_free(Matrix *m) {
    if (!m) return;
    free_cells(m);
    std::free(m->scratch);
    skiplist_free(m->cells);
    std::free(m);
}

Vector *matrix_values(const Matrix *m) {
    Vector *v = skiplist_values(m->cells);
    for (unsigned i = 0; i < v->count; ++i) v->items[i] = vec_int(static_cast<intptr_t>(static_cast<MatrixKey *>(v->items[i])->value));
    return v;
}
