#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "llist.h"

namespace {

void *P(intptr_t i) { return reinterpret_cast<void *>(i); }
intptr_t I(const void *p) { return reinterpret_cast<intptr_t>(p); }
using Ints = std::vector<intptr_t>;

// The data from first to last, after checking every link, the count and both
// ends against a walk in each direction.
Ints contents(const LList *l) {
    Ints forward, backward;
    const LListNode *prev = nullptr;
    for (const LListNode *n = l->first; n; prev = n, n = n->next) {
        EXPECT_EQ(n->prev, prev);
        forward.push_back(I(n->data));
    }
    EXPECT_EQ(l->last, prev);
    for (const LListNode *n = l->last; n; n = n->prev) backward.insert(backward.begin(), I(n->data));
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(l->l_size, forward.size());
    EXPECT_EQ(llist_is_empty(l), forward.empty());
    return forward;
}

LList *make(Ints values) {
    LList *l = llist_new();
    for (intptr_t v : values) llist_push_back(l, P(v));
    return l;
}

LListNode *nth(LList *l, int i) {
    LListNode *n = llist_first(l);
    while (i-- > 0) n = llist_next(n);
    return n;
}

int record(void *arg, void *data) {
    static_cast<Ints *>(arg)->push_back(I(data));
    return 0;
}

int stop_at_three(void *arg, void *data) {
    record(arg, data);
    return I(data) == 3 ? 33 : 0;
}

int by_value(const void *a, const void *b) { return static_cast<int>(I(a) - I(b)); }
// Orders by tens only, so that equal keys show where a merge puts them.
int by_tens(const void *a, const void *b) { return static_cast<int>(I(a) / 10 - I(b) / 10); }

}  // namespace

TEST(LList, AddingAndRemovingKeepsBothEndsRight) {
    LList *l = llist_new();
    EXPECT_EQ(contents(l), Ints{});
    llist_push_front(l, P(2));
    EXPECT_EQ(llist_first(l), llist_last(l));
    llist_push_front(l, P(1));
    llist_push_back(l, P(4));
    llist_insert_after(l, nth(l, 1), P(3));       // in the middle
    llist_insert_after(l, llist_last(l), P(5));   // after the last
    llist_insert_before(l, llist_first(l), P(0));  // before the first
    EXPECT_EQ(contents(l), (Ints{0, 1, 2, 3, 4, 5}));

    EXPECT_EQ(I(llist_remove(l, llist_first(l))), 0);
    EXPECT_EQ(I(llist_remove(l, llist_last(l))), 5);
    EXPECT_EQ(I(llist_remove(l, nth(l, 1))), 2);
    EXPECT_EQ(contents(l), (Ints{1, 3, 4}));
    llist_set_data(llist_first(l), P(9));
    EXPECT_EQ(I(llist_data(llist_first(l))), 9);
    llist_clear(l);
    EXPECT_EQ(contents(l), Ints{});
    llist_free(l);

    LList *one = make({7});
    EXPECT_EQ(I(llist_remove(one, llist_first(one))), 7);
    EXPECT_EQ(contents(one), Ints{});
    llist_push_back(one, P(8));
    EXPECT_EQ(contents(one), Ints{8});
    llist_free(one);
}

TEST(LList, JoiningAndSplitting) {
    struct Case {
        Ints list, other, prepended, appended;
    } cases[] = {
        {{1, 2}, {3, 4}, {3, 4, 1, 2}, {1, 2, 3, 4}},
        {{1, 2}, {}, {1, 2}, {1, 2}},
        {{}, {3, 4}, {3, 4}, {3, 4}},
        {{}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        LList *l = make(c.list);
        llist_prepend_list(l, make(c.other));
        EXPECT_EQ(contents(l), c.prepended);
        llist_free(l);
        l = make(c.list);
        llist_append_list(l, make(c.other));
        EXPECT_EQ(contents(l), c.appended);
        llist_free(l);
    }

    LList *l = make({1, 2, 3, 4, 5});
    LList *head = llist_split_before(l, nth(l, 2));
    EXPECT_EQ(contents(head), (Ints{1, 2}));
    EXPECT_EQ(contents(l), (Ints{3, 4, 5}));
    LList *tail = llist_split_after(l, llist_first(l));
    EXPECT_EQ(contents(tail), (Ints{4, 5}));
    EXPECT_EQ(contents(l), Ints{3});
    LList *none = llist_split_before(l, llist_first(l));
    LList *none2 = llist_split_after(l, llist_last(l));
    EXPECT_EQ(contents(none), Ints{});
    EXPECT_EQ(contents(none2), Ints{});
    EXPECT_EQ(contents(l), Ints{3});
    for (LList *x : {l, head, tail, none, none2}) llist_free(x);

    LList *orig = make({1, 2, 3});
    LList *copy = llist_copy(orig);
    llist_remove(orig, llist_first(orig));
    EXPECT_EQ(contents(copy), (Ints{1, 2, 3}));
    llist_free(orig);
    llist_free(copy);
}

TEST(LList, WalksStopAtTheFirstNonzeroResult) {
    LList *l = make({1, 2, 3, 4});
    Ints seen;
    EXPECT_EQ(llist_for_each(l, &seen, stop_at_three), 33);
    EXPECT_EQ(seen, (Ints{1, 2, 3}));
    seen.clear();
    EXPECT_EQ(llist_for_each_reverse(l, &seen, record), 0);
    EXPECT_EQ(seen, (Ints{4, 3, 2, 1}));
    seen.clear();
    llist_walk_forward_from(l, nth(l, 2), &seen, record);
    llist_walk_backward_from(l, nth(l, 1), &seen, record);
    EXPECT_EQ(seen, (Ints{3, 4, 2, 1}));
    LList *empty = llist_new();
    EXPECT_EQ(llist_for_each(empty, &seen, stop_at_three), 0);
    llist_free(empty);
    llist_free(l);
}

TEST(LList, WalkWrapsAroundUntilTheEndNode) {
    LList *l = make({1, 2, 3, 4});
    struct Case {
        int start, end;
        unsigned flags;
        Ints seen;
    } cases[] = {
        {3, 0, 0, {4, 1}},
        {1, 0, 0, {2, 3, 4, 1}},
        {0, 3, LLIST_WALK_BACKWARD, {1, 4}},
        {2, 2, 0, {3}},
    };
    for (const Case &c : cases) {
        Ints seen;
        EXPECT_EQ(llist_walk(l, nth(l, c.start), nth(l, c.end), &seen, record, c.flags), 0);
        EXPECT_EQ(seen, c.seen) << c.start << "->" << c.end;
    }
    // Nodes instead of data; a nonzero result stops the walk.
    std::vector<LListNode *> nodes;
    llist_walk(l, nth(l, 2), nth(l, 1), &nodes,
               [](void *arg, void *node) {
                   static_cast<std::vector<LListNode *> *>(arg)->push_back(static_cast<LListNode *>(node));
                   return 0;
               },
               LLIST_WALK_NODES);
    EXPECT_EQ(nodes, (std::vector<LListNode *>{nth(l, 2), nth(l, 3), nth(l, 0), nth(l, 1)}));
    Ints seen;
    EXPECT_EQ(llist_walk(l, nth(l, 0), nth(l, 3), &seen, stop_at_three, 0), 33);
    EXPECT_EQ(seen, (Ints{1, 2, 3}));
    // An end node that is not in the list: one lap, no more.
    LList *other = make({9});
    seen.clear();
    llist_walk(l, nth(l, 1), llist_first(other), &seen, record, 0);
    EXPECT_EQ(seen, (Ints{2, 3, 4, 1}));
    llist_free(other);
    llist_free(l);
}

TEST(LList, SortAndMergeSorted) {
    LList *l = make({5, 3, 9, 1, 3});
    llist_sort(l, by_value);
    EXPECT_EQ(contents(l), (Ints{1, 3, 3, 5, 9}));
    Vector *v = llist_to_vector(l);
    EXPECT_EQ(vec_size(v), 5u);
    EXPECT_EQ(I(vec_get(v, 4)), 9);
    vec_free(v);
    llist_free(l);

    // Each datum goes before the first node that compares greater, so after
    // the equal ones; the other list is kept; what is left goes at the end.
    LList *sorted = make({10, 20, 30});
    LList *other = make({5, 21, 22, 40, 41});
    llist_merge_sorted(sorted, other, by_tens);
    EXPECT_EQ(contents(sorted), (Ints{5, 10, 20, 21, 22, 30, 40, 41}));
    EXPECT_EQ(contents(other), (Ints{5, 21, 22, 40, 41}));
    LList *empty = llist_new();
    llist_merge_sorted(empty, other, by_tens);
    EXPECT_EQ(contents(empty), (Ints{5, 21, 22, 40, 41}));
    for (LList *x : {sorted, other, empty}) llist_free(x);
}
