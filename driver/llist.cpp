#include "llist.h"

#include <algorithm>
#include <cstdlib>

#include "alloc.h"
#include "check.h"

namespace {

LListNode *new_node(void *data) {
    LListNode *n = alloc_new<LListNode>();
    n->data = data;
    return n;
}

// Links `n` between `prev` and `next` (either may be null: an end of the list).
void link_between(LList *l, LListNode *prev, LListNode *n, LListNode *next) {
    n->prev = prev;
    n->next = next;
    if (prev)
        prev->next = n;
    else
        l->first = n;
    if (next)
        next->prev = n;
    else
        l->last = n;
    ++l->l_size;
}

uint32_t count_from(const LListNode *n) {
    uint32_t count = 0;
    for (; n; n = n->next) ++count;
    return count;
}

int walk(const LListNode *n, bool backward, void *arg, LListFn fn) {
    for (; n; n = backward ? n->prev : n->next)
        if (int r = fn(arg, n->data)) return r;
    return 0;
}

}  // namespace

LList *llist_new() { return alloc_new<LList>(); }

void llist_free(LList *l) {
    if (!l) return;
    llist_clear(l);
    std::free(l);
}

void llist_clear(LList *l) {
    for (LListNode *n = l->first; n;) {
        LListNode *next = n->next;
        std::free(n);
        n = next;
    }
    l->first = l->last = nullptr;
    l->l_size = 0;
}

LList *llist_copy(const LList *l) {
    LList *c = llist_new();
    for (LListNode *n = l->first; n; n = n->next) llist_push_back(c, n->data);
    return c;
}

void llist_push_front(LList *l, void *data) { link_between(l, nullptr, new_node(data), l->first); }
void llist_push_back(LList *l, void *data) { link_between(l, l->last, new_node(data), nullptr); }

void llist_insert_after(LList *l, LListNode *node, void *data) {
    link_between(l, node, new_node(data), node->next);
}

void llist_insert_before(LList *l, LListNode *node, void *data) {
    link_between(l, node->prev, new_node(data), node);
}

void *llist_remove(LList *l, LListNode *node) {
    if (node->prev)
        node->prev->next = node->next;
    else
        l->first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        l->last = node->prev;
    --l->l_size;
    void *data = node->data;
    std::free(node);
    return data;
}

void llist_prepend_list(LList *l, LList *other) {
    if (other->first) {
        if (l->first) {
            other->last->next = l->first;
            l->first->prev = other->last;
        } else {
            l->last = other->last;
        }
        l->first = other->first;
        l->l_size += other->l_size;
    }
    std::free(other);
}

void llist_append_list(LList *l, LList *other) {
    if (other->first) {
        if (l->last) {
            l->last->next = other->first;
            other->first->prev = l->last;
        } else {
            l->first = other->first;
        }
        l->last = other->last;
        l->l_size += other->l_size;
    }
    std::free(other);
}

LList *llist_split_before(LList *l, LListNode *node) {
    LList *head = llist_new();
    if (!node->prev) return head;
    head->first = l->first;
    head->last = node->prev;
    head->last->next = nullptr;
    node->prev = nullptr;
    l->first = node;
    l->l_size = count_from(node);
    head->l_size = count_from(head->first);
    return head;
}

LList *llist_split_after(LList *l, LListNode *node) {
    LList *tail = llist_new();
    if (!node->next) return tail;
    tail->first = node->next;
    tail->last = l->last;
    tail->first->prev = nullptr;
    node->next = nullptr;
    l->last = node;
    tail->l_size = count_from(tail->first);
    l->l_size -= tail->l_size;
    return tail;
}

LListNode *llist_first(const LList *l) { return l->first; }
LListNode *llist_last(const LList *l) { return l->last; }
LListNode *llist_next(const LListNode *node) { return node->next; }
void *llist_data(const LListNode *node) { return node->data; }
void llist_set_data(LListNode *node, void *data) { node->data = data; }
uint32_t llist_size(const LList *l) { return l->l_size; }
bool llist_is_empty(const LList *l) { return l->l_size == 0; }

int llist_for_each(const LList *l, void *arg, LListFn fn) { return walk(l->first, false, arg, fn); }
int llist_for_each_reverse(const LList *l, void *arg, LListFn fn) { return walk(l->last, true, arg, fn); }
int llist_walk_forward_from(const LList *, LListNode *node, void *arg, LListFn fn) {
    return walk(node, false, arg, fn);
}
int llist_walk_backward_from(const LList *, LListNode *node, void *arg, LListFn fn) {
    return walk(node, true, arg, fn);
}

int llist_walk(const LList *l, LListNode *start, LListNode *end, void *arg, LListFn fn, unsigned flags) {
    bool backward = flags & LLIST_WALK_BACKWARD;
    LListNode *n = start;
    for (uint32_t visited = 0; n && visited < l->l_size; ++visited) {
        if (int r = fn(arg, (flags & LLIST_WALK_NODES) ? static_cast<void *>(n) : n->data)) return r;
        if (n == end) break;
        n = backward ? (n->prev ? n->prev : l->last) : (n->next ? n->next : l->first);
    }
    return 0;
}

void llist_merge_sorted(LList *l, const LList *other, LListCompareFn compare) {
    LListNode *at = l->first;
    for (LListNode *o = other->first; o; o = o->next) {
        while (at && compare(at->data, o->data) <= 0) at = at->next;
        if (at)
            llist_insert_before(l, at, o->data);
        else
            llist_push_back(l, o->data);
    }
}

Vector *llist_to_vector(const LList *l) {
    Vector *v = vec_new();
    for (LListNode *n = l->first; n; n = n->next) vec_push(v, n->data);
    return v;
}

void llist_sort(LList *l, LListCompareFn compare) {
    if (l->l_size < 2) return;
    Vector *v = llist_to_vector(l);
    std::sort(v->items, v->items + v->count, [compare](void *a, void *b) { return compare(a, b) < 0; });
    QEL_CHECK(vec_size(v) == l->l_size, "llist");
    unsigned i = 0;
    for (LListNode *n = l->first; n; n = n->next) n->data = vec_get(v, i++);
    vec_free(v);
}
