#include "vector.h"

#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "check.h"
#include "osdep.h"

namespace {
constexpr const char *kModule = "vector";

void grow(Vector *v) {
    unsigned cap = v->count ? 2 * v->count : v->initial_capacity;
    if (cap == 0) cap = 10;
    void **items = alloc_new<void *>(cap);
    if (v->count) std::memcpy(items, v->items, sizeof(void *) * v->count);
    std::free(v->items);
    v->items = items;
    v->capacity = cap;
}
}  // namespace

Vector *vec_new() { return vec_new_cap(10); }

Vector *vec_new_cap(unsigned initial_capacity) {
    Vector *v = alloc_new<Vector>();
    v->initial_capacity = initial_capacity ? initial_capacity : 1;
    return v;
}

void vec_free(Vector *v) {
    if (!v) return;
    std::free(v->items);
    std::free(v);
}

Vector *vec_copy(const Vector *v) {
    if (!v) return nullptr;
    Vector *c = alloc_new<Vector>();
    *c = *v;
    c->items = nullptr;
    if (v->capacity) {
        c->items = alloc_new<void *>(v->capacity);
        std::memcpy(c->items, v->items, sizeof(void *) * v->capacity);
    }
    return c;
}

unsigned vec_size(const Vector *v) { return v ? v->count : 0; }

unsigned vec_push(Vector *v, void *element) {
    const Vector *p = v;
    QEL_CHECK(p, kModule);
    if (v->count == v->capacity) grow(v);
    v->items[v->count] = element;
    return v->count++;
}

unsigned vec_push_unique(Vector *v, void *element) {
    QEL_CHECK(v, kModule);
    int i = vec_index(v, element);
    if (i >= 0) return static_cast<unsigned>(i);
    return vec_push(v, element);
}

void *vec_top(Vector *v) {
    const Vector *p = v;
    QEL_CHECK(p, kModule);
    return v->count ? v->items[v->count - 1] : nullptr;
}

void *vec_pop(Vector *v) {
    const Vector *p = v;
    QEL_CHECK(p, kModule);
    return v->count ? v->items[--v->count] : nullptr;
}

void *vec_get(const Vector *v, unsigned index) {
    QEL_CHECK(v, kModule);
    return index < v->count ? v->items[index] : nullptr;
}

void vec_set(Vector *v, void *element, unsigned index) {
    QEL_CHECK(v, kModule);
    while (index >= v->count) {
        if (v->count == v->capacity) grow(v);
        v->items[v->count++] = nullptr;
    }
    v->items[index] = element;
}

int vec_index(const Vector *v, const void *element) {
    QEL_CHECK(v, kModule);
    for (unsigned i = 0; i < v->count; ++i)
        if (v->items[i] == element) return static_cast<int>(i);
    return -1;
}

unsigned vec_insert(Vector *v, void *element, unsigned index) {
    QEL_CHECK(v, kModule);
    if (index > v->count) index = v->count;
    if (v->count == v->capacity) grow(v);
    std::memmove(v->items + index + 1, v->items + index, sizeof(void *) * (v->count - index));
    v->items[index] = element;
    ++v->count;
    if (v->cursor_a >= index) ++v->cursor_a;
    return index;
}

void vec_move(Vector *v, unsigned from, unsigned to) {
    QEL_CHECK(v, kModule);
    if (from >= v->count || to >= v->count || from == to) return;
    void *e = v->items[from];
    if (from < to)
        std::memmove(v->items + from, v->items + from + 1, sizeof(void *) * (to - from));
    else
        std::memmove(v->items + to + 1, v->items + to, sizeof(void *) * (from - to));
    v->items[to] = e;
}

int vec_remove_at(Vector *v, unsigned index) {
    QEL_CHECK(v, kModule);
    if (index >= v->count) return 0;
    std::memmove(v->items + index, v->items + index + 1, sizeof(void *) * (v->count - index - 1));
    --v->count;
    v->items[v->count] = nullptr;
    if (v->cursor_a > index) --v->cursor_a;
    return 1;
}

int vec_remove(Vector *v, const void *element) {
    int i = vec_index(v, element);
    return i < 0 ? 0 : vec_remove_at(v, static_cast<unsigned>(i));
}

void vec_clear(Vector *v) {
    QEL_CHECK(v, kModule);
    v->count = 0;
}

unsigned vec_append(Vector *target, Vector *source) {
    Vector *p = target, *n = source;
    QEL_CHECK(p, kModule);
    QEL_CHECK(n, kModule);
    QEL_CHECK(p != n, kModule);
    for (vec_rewind(n); vec_more(n);) vec_push(p, vec_next(n));
    return n->count;
}

unsigned vec_append_unique(Vector *target, Vector *source) {
    Vector *p = target, *n = source;
    QEL_CHECK(p, kModule);
    QEL_CHECK(n, kModule);
    QEL_CHECK(p != n, kModule);
    for (vec_rewind(n); vec_more(n);) {
        void *e = vec_next(n);
        if (vec_index(p, e) < 0) vec_push(p, e);
    }
    return n->count;
}

void vec_sort(Vector *v, VecCompareFn compare) {
    QEL_CHECK(v, kModule);
    if (v->count == 0) return;
    os_qsort(v->items, v->count, sizeof(void *), compare);
}

void vec_rewind(Vector *v) {
    QEL_CHECK(v, kModule);
    v->cursor_a = 0;
}

bool vec_more(const Vector *v) {
    QEL_CHECK(v, kModule);
    return v->cursor_a < v->count;
}

void *vec_next(Vector *v) {
    QEL_CHECK(v, kModule);
    return v->cursor_a < v->count ? v->items[v->cursor_a++] : nullptr;
}

void *vec_current(const Vector *v) {
    QEL_CHECK(v, kModule);
    return v->cursor_a < v->count ? v->items[v->cursor_a] : nullptr;
}

void *vec_first(Vector *v) {
    if (!v) return nullptr;
    if (v->count == 0) {
        v->cursor_a = 0;
        return nullptr;
    }
    v->cursor_a = 1;
    return v->items[0];
}

void *vec_first2(Vector *v) {
    if (!v) return nullptr;
    if (v->count == 0) {
        v->cursor_b = 0;
        return nullptr;
    }
    v->cursor_b = 1;
    return v->items[0];
}

void *vec_next2(Vector *v) {
    QEL_CHECK(v, kModule);
    return v->cursor_b < v->count ? v->items[v->cursor_b++] : nullptr;
}

void *vec_current2(const Vector *v) {
    QEL_CHECK(v, kModule);
    return v->cursor_b < v->count ? v->items[v->cursor_b] : nullptr;
}
