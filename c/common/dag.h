// Dependency graph: a directed graph of user records with labelled edges.
//
// Nodes belong to a universe. A walk with mask m follows the edges whose
// label holds every bit of m (mask 0 follows every edge), so one graph can
// carry several relations. dag_sort lists the nodes reachable from a node by
// depth (the length of the longest path below a node, edges that lead back
// onto the path being walked not counted) and marks the nodes on cycles.
// A walk visits each node once, so graphs with many paths through shared
// nodes cost linear time.
#pragma once

#include <cstdint>

#include "set.h"
#include "vector.h"

constexpr unsigned kDagOnCycle = 0x8000;  // mark flags: the node lies on a cycle
constexpr unsigned kDagOnPath = 0x8000;   // walk flags: the node is on the running walk's path

struct DagUniverse {
    Vector *nodes;  // DagNode *, in creation order
};

struct DagNode {
    void *data;
    Vector *edges;  // outgoing DagEdge *, in the order they were added
    unsigned depth;
    unsigned mark;
    unsigned in_degree;
    DagUniverse *universe;
    unsigned walk;
    IntSet *reach;  // nodes reachable from this one, cached for reach_mask
    uint32_t reach_mask;
    unsigned id;  // from 1, one counter for every universe
};

struct DagEdge {
    DagNode *to;
    DagNode *from;
    uint32_t label;
    uint32_t key;
};

DagUniverse *dag_new();
DagNode *dag_node_new(DagUniverse *u, void *data);
// Edges that lead to the node must be gone first.
void dag_node_free(DagNode *n);
// 1 when the edge was added; 0 when `from` has an edge with the same target,
// label and key already.
int dag_add_edge(DagNode *from, DagNode *to, uint32_t key, uint32_t label);
void dag_clear(DagUniverse *u);
void dag_free(DagUniverse *u);

// The nodes reachable from `start` (itself included) under the mask, by depth:
// descending when mode is 1, else ascending; equal depths by id in the same
// direction. Every node on a cycle among them gets kDagOnCycle in its marks.
Vector *dag_sort(DagNode *start, int mode, uint32_t mask);
Vector *dag_successors(const DagNode *n, uint32_t mask);
int dag_reaches(DagNode *from, DagNode *to, uint32_t mask);
int dag_cmp_depth_desc(const void *a, const void *b);
int dag_cmp_depth_asc(const void *a, const void *b);
