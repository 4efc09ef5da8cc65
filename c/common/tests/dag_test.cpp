#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "dag.h"

namespace {

std::vector<DagNode *> nodes_of(Vector *v) {
    std::vector<DagNode *> out;
    for (unsigned i = 0; i < v->count; ++i) out.push_back(static_cast<DagNode *>(v->items[i]));
    vec_free(v);
    return out;
}

bool on_cycle(const DagNode *n) { return (n->mark & kDagOnCycle) != 0; }

// The plain walk: only the current path is remembered, so every path is
// walked again. Exponential, used on small graphs only. Without cycles its
// depths are the longest paths; with cycles its marks are still the nodes
// that lie on one.
struct ReferenceSort {
    uint32_t mask;
    std::map<DagNode *, unsigned> depth;
    std::set<DagNode *> path, marked;

    bool follows(const DagEdge *e) const { return (e->label & mask) == mask; }
    DagEdge *edge(DagNode *n, unsigned i) { return static_cast<DagEdge *>(n->edges->items[i]); }

    void walk(DagNode *n) {
        depth.emplace(n, 0);
        path.insert(n);
        for (unsigned i = 0; i < n->edges->count; ++i) {
            DagEdge *e = edge(n, i);
            if (!follows(e) || path.count(e->to)) continue;
            walk(e->to);
            if (depth[e->to] >= depth[n]) depth[n] = depth[e->to] + 1;
        }
        path.erase(n);
    }
    bool mark(DagNode *n) {
        if (path.count(n)) {
            marked.insert(n);
            return true;
        }
        path.insert(n);
        bool r = false;
        for (unsigned i = 0; i < n->edges->count; ++i)
            if (follows(edge(n, i)) && mark(edge(n, i)->to)) r = true;
        path.erase(n);
        return r;
    }
    std::vector<DagNode *> run(DagNode *start, int mode) {
        walk(start);
        std::vector<DagNode *> order;
        for (auto &[n, d] : depth) order.push_back(n);
        std::sort(order.begin(), order.end(), [&](DagNode *a, DagNode *b) {
            if (depth[a] != depth[b]) return mode == 1 ? depth[a] > depth[b] : depth[a] < depth[b];
            return mode == 1 ? a->id > b->id : a->id < b->id;
        });
        for (DagNode *n : order) {
            path.insert(n);
            for (unsigned i = 0; i < n->edges->count; ++i)
                if (follows(edge(n, i))) mark(edge(n, i)->to);
            path.erase(n);
        }
        return order;
    }
};

}  // namespace

TEST(Dag, SortMatchesThePathWalkOnRandomGraphs) {
    std::mt19937 rng(2024);
    int cyclic = 0;
    for (int graph = 0; graph < 300; ++graph) {
        DagUniverse *u = dag_new();
        std::vector<DagNode *> n;
        const int count = 3 + rng() % 6;
        for (int i = 0; i < count; ++i) n.push_back(dag_node_new(u, nullptr));
        for (int e = rng() % (2 * count); e > 0; --e)
            dag_add_edge(n[rng() % count], n[rng() % count], rng() % 2, 1 + rng() % 3);
        for (uint32_t mask : {0u, 1u, 2u, 3u}) {
            for (int mode : {1, 2}) {
                DagNode *start = n[rng() % count];
                ReferenceSort ref{mask, {}, {}, {}};
                std::vector<DagNode *> want = ref.run(start, mode);
                std::vector<DagNode *> got = nodes_of(dag_sort(start, mode, mask));
                std::set<DagNode *> reached(got.begin(), got.end());
                ASSERT_EQ(reached, std::set<DagNode *>(want.begin(), want.end())) << "graph " << graph;
                if (ref.marked.empty()) {
                    ASSERT_EQ(got, want) << "graph " << graph << " mask " << mask;
                    for (DagNode *x : got) ASSERT_EQ(x->depth, ref.depth[x]) << "graph " << graph;
                } else {
                    ++cyclic;
                }
                for (DagNode *x : n) {
                    ASSERT_EQ(on_cycle(x), ref.marked.count(x) != 0) << "graph " << graph;
                    ASSERT_EQ(x->walk, 0u);
                }
                for (DagNode *x : n) ASSERT_EQ(dag_reaches(start, x, mask), ref.depth.count(x) ? 1 : 0);
            }
        }
        dag_free(u);
    }
    EXPECT_GT(cyclic, 100);  // the marks were checked on cyclic graphs too
}

// A ladder of diamonds has 2^k paths; the walk must not follow each of them.
TEST(Dag, ManyPathsThroughSharedNodesStayFast) {
    DagUniverse *u = dag_new();
    DagNode *top = dag_node_new(u, nullptr), *at = top;
    for (int k = 0; k < 64; ++k) {
        DagNode *l = dag_node_new(u, nullptr), *r = dag_node_new(u, nullptr), *join = dag_node_new(u, nullptr);
        dag_add_edge(at, l, 0, 0);
        dag_add_edge(at, r, 0, 0);
        dag_add_edge(l, join, 0, 0);
        dag_add_edge(r, join, 0, 0);
        at = join;
    }
    // A cycle hanging off the bottom keeps the cycle marking honest.
    DagNode *c1 = dag_node_new(u, nullptr), *c2 = dag_node_new(u, nullptr);
    dag_add_edge(at, c1, 0, 0);
    dag_add_edge(c1, c2, 0, 0);
    dag_add_edge(c2, c1, 0, 0);
    auto t0 = std::chrono::steady_clock::now();
    std::vector<DagNode *> order = nodes_of(dag_sort(top, 1, 0));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    ASSERT_EQ(order.size(), 1u + 64 * 3 + 2);
    EXPECT_EQ(order.front(), top);
    EXPECT_EQ(top->depth, 64u * 2 + 2);
    EXPECT_TRUE(on_cycle(c1));
    EXPECT_TRUE(on_cycle(c2));
    EXPECT_FALSE(on_cycle(at));
    dag_free(u);
}

TEST(Dag, EdgesAreUniqueByTargetLabelAndKey) {
    DagUniverse *u = dag_new();
    DagNode *a = dag_node_new(u, nullptr), *b = dag_node_new(u, nullptr), *c = dag_node_new(u, nullptr);
    EXPECT_EQ(a->id + 1, b->id);
    EXPECT_EQ(dag_add_edge(a, b, 1, 1), 1);
    EXPECT_EQ(dag_add_edge(a, b, 1, 1), 0);
    EXPECT_EQ(b->in_degree, 1u);
    EXPECT_EQ(dag_add_edge(a, b, 2, 1), 1);  // another key
    EXPECT_EQ(dag_add_edge(a, c, 1, 2), 1);
    EXPECT_EQ(nodes_of(dag_successors(a, 0)), (std::vector<DagNode *>{b, b, c}));
    EXPECT_EQ(nodes_of(dag_successors(a, 2)), (std::vector<DagNode *>{c}));
    EXPECT_EQ(nodes_of(dag_sort(a, 2, 1)), (std::vector<DagNode *>{b, a}));

    // The cached reach set follows new edges and another mask.
    EXPECT_EQ(dag_reaches(b, c, 0), 0);
    dag_add_edge(b, c, 0, 4);
    EXPECT_EQ(dag_reaches(b, c, 0), 1);
    EXPECT_EQ(dag_reaches(b, c, 1), 0);

    dag_clear(u);
    EXPECT_EQ(b->in_degree, 0u);
    EXPECT_EQ(vec_size(a->edges), 0u);
    EXPECT_EQ(dag_reaches(a, b, 0), 0);
    dag_node_free(c);
    EXPECT_EQ(vec_size(u->nodes), 2u);
    dag_free(u);
}

TEST(Dag, DepthOrderAndCycles) {
    DagUniverse *u = dag_new();
    DagNode *a = dag_node_new(u, nullptr), *b = dag_node_new(u, nullptr), *c = dag_node_new(u, nullptr);
    dag_add_edge(a, b, 0, 0);
    dag_add_edge(b, c, 0, 0);
    EXPECT_EQ(nodes_of(dag_sort(a, 1, 0)), (std::vector<DagNode *>{a, b, c}));
    EXPECT_EQ(a->depth, 2u);
    EXPECT_EQ(nodes_of(dag_sort(a, 0, 0)), (std::vector<DagNode *>{c, b, a}));
    EXPECT_FALSE(on_cycle(a) || on_cycle(b) || on_cycle(c));

    DagUniverse *v = dag_new();
    DagNode *x = dag_node_new(v, nullptr), *y = dag_node_new(v, nullptr), *z = dag_node_new(v, nullptr);
    dag_add_edge(x, y, 0, 0);
    dag_add_edge(y, x, 0, 0);
    dag_add_edge(x, z, 0, 0);
    EXPECT_EQ(nodes_of(dag_sort(x, 1, 0)), (std::vector<DagNode *>{x, z, y}));  // equal depths: id descending
    EXPECT_EQ(x->depth, 1u);
    EXPECT_EQ(y->depth, 0u);
    EXPECT_TRUE(on_cycle(x) && on_cycle(y));
    EXPECT_FALSE(on_cycle(z));

    // Marks of an earlier sort do not stay.
    vec_free(dag_sort(z, 1, 0));
    EXPECT_FALSE(on_cycle(x) || on_cycle(y));
    dag_free(u);
    dag_free(v);
}

TEST(Dag, MixingUniversesIsReported) {
    DagUniverse *u = dag_new(), *v = dag_new();
    DagNode *a = dag_node_new(u, nullptr), *b = dag_node_new(v, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dag_add_edge(a, b, 0, 0), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("attempt to mix DAG universes"), std::string::npos);
    dag_free(u);
    dag_free(v);
}
