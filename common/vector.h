// Vector: a growable array of pointer-sized slots with two iteration cursors.
// The vector owns its header and slot array, never the elements.
#pragma once

#include <cstdint>

struct Vector {
    unsigned count;
    unsigned capacity;
    unsigned initial_capacity;
    unsigned cursor_a;
    unsigned cursor_b;
    void **items;
};

using VecCompareFn = int (*)(const void *slot_a, const void *slot_b);

Vector *vec_new();
Vector *vec_new_cap(unsigned initial_capacity);
void vec_free(Vector *v);
Vector *vec_copy(const Vector *v);
unsigned vec_size(const Vector *v);
unsigned vec_push(Vector *v, void *element);
unsigned vec_push_unique(Vector *v, void *element);
void *vec_top(Vector *v);
void *vec_pop(Vector *v);
void *vec_get(const Vector *v, unsigned index);
void vec_set(Vector *v, void *element, unsigned index);
int vec_index(const Vector *v, const void *element);
unsigned vec_insert(Vector *v, void *element, unsigned index);
void vec_move(Vector *v, unsigned from, unsigned to);
int vec_remove_at(Vector *v, unsigned index);
int vec_remove(Vector *v, const void *element);
void vec_clear(Vector *v);
unsigned vec_append(Vector *target, Vector *source);
unsigned vec_append_unique(Vector *target, Vector *source);
void vec_sort(Vector *v, VecCompareFn compare);
void vec_rewind(Vector *v);
bool vec_more(const Vector *v);
void *vec_next(Vector *v);
void *vec_current(const Vector *v);
void *vec_first(Vector *v);
void *vec_first2(Vector *v);
void *vec_next2(Vector *v);
void *vec_current2(const Vector *v);

// Integers kept in pointer-sized slots.
inline void *vec_int(intptr_t i) { return reinterpret_cast<void *>(i); }
inline intptr_t vec_as_int(const void *p) { return reinterpret_cast<intptr_t>(p); }
