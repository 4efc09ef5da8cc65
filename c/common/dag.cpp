#include "dag.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "alert.h"
#include "alloc.h"

namespace {
unsigned g_next_id = 0;

bool follows(const DagEdge *e, uint32_t mask) { return (e->label & mask) == mask; }

DagEdge *edge_at(const DagNode *n, unsigned i) { return static_cast<DagEdge *>(n->edges->items[i]); }

DagNode *slot_node(const void *slot) {
    DagNode *n;
    std::memcpy(&n, slot, sizeof n);
    return n;
}

void drop_reach_sets(DagUniverse *u) {
    for (unsigned i = 0; i < u->nodes->count; ++i) {
        auto *n = static_cast<DagNode *>(u->nodes->items[i]);
        set_free(n->reach);
        n->reach = nullptr;
    }
}

// The walks of one operation. The nodes of the walk's path are flagged, and
// edges that lead back onto the path are not followed. Each node is walked
// once per operation, the first time it is reached; a later edge to it uses
// its depth as it stands. Below nodes that reach no cycle this is exactly the
// longest-path depth that walking every path again would give, and it keeps
// a graph with many paths through shared nodes linear.
class Walk {
public:
    explicit Walk(uint32_t mask) : mask_(mask) {}

    void depth(IntSet *set, DagNode *n) {
        walked_.insert(n);
        set_add(set, reinterpret_cast<uintptr_t>(n));
        n->walk |= kDagOnPath;
        for (unsigned i = 0; i < n->edges->count; ++i) {
            DagEdge *e = edge_at(n, i);
            DagNode *t = e->to;
            if (!follows(e, mask_) || (t->walk & kDagOnPath)) continue;
            if (!walked_.count(t)) depth(set, t);
            if (t->depth >= n->depth) n->depth = t->depth + 1;
        }
        n->walk &= ~kDagOnPath;
    }

    // Marks every node below `start` that lies on a cycle: a node of a
    // strongly connected component of two or more nodes, or one with an edge
    // to itself (components found as Tarjan does).
    void mark_cycles(DagNode *start) { visit(start); }

private:
    struct Info {
        unsigned index, low;
        bool on_stack;
    };

    void visit(DagNode *v) {
        info_[v] = {counter_, counter_, true};
        ++counter_;
        stack_.push_back(v);
        for (unsigned i = 0; i < v->edges->count; ++i) {
            DagEdge *e = edge_at(v, i);
            if (!follows(e, mask_)) continue;
            auto it = info_.find(e->to);
            if (it == info_.end()) {
                visit(e->to);
                info_[v].low = std::min(info_[v].low, info_[e->to].low);
            } else if (it->second.on_stack) {
                info_[v].low = std::min(info_[v].low, it->second.index);
            }
        }
        if (info_[v].low != info_[v].index) return;
        std::vector<DagNode *> component;
        DagNode *w;
        do {
            w = stack_.back();
            stack_.pop_back();
            info_[w].on_stack = false;
            component.push_back(w);
        } while (w != v);
        bool cycle = component.size() > 1;
        for (unsigned i = 0; i < v->edges->count && !cycle; ++i)
            if (follows(edge_at(v, i), mask_) && edge_at(v, i)->to == v) cycle = true;
        if (cycle)
            for (DagNode *m : component) m->mark |= kDagOnCycle;
    }

    uint32_t mask_;
    std::unordered_set<const DagNode *> walked_;
    unsigned counter_ = 0;
    std::unordered_map<const DagNode *, Info> info_;
    std::vector<DagNode *> stack_;
};

void free_edges(DagNode *n) {
    for (unsigned i = 0; i < n->edges->count; ++i) std::free(n->edges->items[i]);
    vec_clear(n->edges);
}
}  // namespace

DagUniverse *dag_new() {
    auto *u = alloc_new<DagUniverse>();
    u->nodes = vec_new();
    return u;
}

DagNode *dag_node_new(DagUniverse *u, void *data) {
    auto *n = alloc_new<DagNode>();
    n->data = data;
    n->edges = vec_new();
    n->universe = u;
    n->id = ++g_next_id;
    vec_push(u->nodes, n);
    return n;
}

void dag_node_free(DagNode *n) {
    if (!n) return;
    vec_remove(n->universe->nodes, n);
    free_edges(n);
    vec_free(n->edges);
    set_free(n->reach);
    std::free(n);
}

int dag_add_edge(DagNode *from, DagNode *to, uint32_t key, uint32_t label) {
    for (unsigned i = from->edges->count; i-- > 0;) {
        DagEdge *e = edge_at(from, i);
        if (e->to == to && e->label == label && e->key == key) return 0;
    }
    if (from->universe != to->universe) alert_print("attempt to mix DAG universes");
    auto *e = alloc_new<DagEdge>();
    e->to = to;
    e->from = from;
    e->label = label;
    e->key = key;
    vec_push(from->edges, e);
    ++to->in_degree;
    drop_reach_sets(from->universe);
    if (to->universe != from->universe) drop_reach_sets(to->universe);
    return 1;
}

void dag_clear(DagUniverse *u) {
    for (unsigned i = 0; i < u->nodes->count; ++i) {
        auto *n = static_cast<DagNode *>(u->nodes->items[i]);
        free_edges(n);
        n->in_degree = 0;
    }
    drop_reach_sets(u);
}

void dag_free(DagUniverse *u) {
    if (!u) return;
    dag_clear(u);
    for (unsigned i = 0; i < u->nodes->count; ++i) {
        auto *n = static_cast<DagNode *>(u->nodes->items[i]);
        vec_free(n->edges);
        std::free(n);
    }
    vec_free(u->nodes);
    std::free(u);
}

Vector *dag_sort(DagNode *start, int mode, uint32_t mask) {
    Vector *all = start->universe->nodes;
    for (unsigned i = 0; i < all->count; ++i) {
        auto *n = static_cast<DagNode *>(all->items[i]);
        n->mark &= ~kDagOnCycle;
        n->depth = 0;
        n->walk = 0;
    }
    IntSet *set = set_new(mode == 1 ? dag_cmp_depth_desc : dag_cmp_depth_asc);
    Walk walk(mask);
    walk.depth(set, start);
    Vector *result = set_members(set);
    set_free(set);
    walk.mark_cycles(start);
    return result;
}

Vector *dag_successors(const DagNode *n, uint32_t mask) {
    Vector *v = vec_new();
    for (unsigned i = 0; i < n->edges->count; ++i) {
        DagEdge *e = edge_at(n, i);
        if (follows(e, mask)) vec_push(v, e->to);
    }
    return v;
}

int dag_reaches(DagNode *from, DagNode *to, uint32_t mask) {
    if (!from->reach || from->reach_mask != mask) {
        set_free(from->reach);
        from->reach = set_new(nullptr);
        from->reach_mask = mask;
        Walk walk(mask);
        walk.depth(from->reach, from);
    }
    return set_member(from->reach, reinterpret_cast<uintptr_t>(to));
}

int dag_cmp_depth_desc(const void *a, const void *b) {
    const DagNode *x = slot_node(a), *y = slot_node(b);
    if (x->depth != y->depth) return x->depth > y->depth ? -1 : 1;
    if (x->id != y->id) return x->id > y->id ? -1 : 1;
    return 0;
}

int dag_cmp_depth_asc(const void *a, const void *b) {
    const DagNode *x = slot_node(a), *y = slot_node(b);
    if (x->depth != y->depth) return x->depth < y->depth ? -1 : 1;
    if (x->id != y->id) return x->id < y->id ? -1 : 1;
    return 0;
}
