// The program-wide call graph and the compiled stack.
//
// Functions keep their arguments and autos in one frame psect. The modules
// pass their calls in FNINFO records, the frame configuration in FNCONF and
// groups of functions that must share an argument offset in FNGROUP. Pass 0
// builds the graph; the end of pass 1, before placement, lays out every
// argument block and auto block so that blocks of functions that can be
// active together never overlap, defines the frame symbols, sizes the frame
// psect and prints the graph into the map. With -R the graph is written
// back out for the final link instead.
//
// Every function has two nodes: its argument node, whose first child is its
// auto node. A call makes the callee's argument node a child of the caller's
// auto node (or of its argument node for an argument-block call); children
// of one node overlay each other just above it.
#pragma once

#include <cstdint>
#include <vector>

struct LinkSymbol;

// Node flags.
constexpr uint16_t CG_ARG = 0x1;          // argument node
constexpr uint16_t CG_ON_PATH = 0x2;      // on the current path
constexpr uint16_t CG_SHOWN = 0x4;        // shown in a recursion report
constexpr uint16_t CG_SET = 0x8;          // function-pointer set node
constexpr uint16_t CG_ROOTS = 0x10;       // the root list
constexpr uint16_t CG_REACHED = 0x20;     // reached from a root
constexpr uint16_t CG_FRAME_DONE = 0x40;  // frame symbol made
constexpr uint16_t CG_IGNORED = 0x100;    // zero-size recursion
constexpr uint16_t CG_DEEPEST = 0x200;    // ends a deepest path
constexpr uint16_t CG_WALKING = 0x400;    // walking children
constexpr uint16_t CG_PRINTED = 0x800;    // printed once (short form)

struct CallNode {
    LinkSymbol *func = nullptr;           // none for set nodes and the root list
    std::vector<CallNode *> children;
    CallNode *parent = nullptr;           // set while walking
    uint16_t flags = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
    uint32_t end = 0;                     // the largest end below it
    uint16_t set = 0;                     // set nodes: the set number
    uint16_t root_index = 0;              // the root it was last reached from

    // Bookkeeping of one walk.
    uint32_t visit = 0;                   // number of the walk that entered it
    uint32_t walk_end = 0;
    std::vector<CallNode *> walk_out;     // children that the walk lays out
};

// What a function symbol holds (its `call_data`); `call_node` is its
// argument node.
struct FuncGraph {
    CallNode *arg = nullptr;
    CallNode *autos = nullptr;
    std::vector<uint16_t> roots;          // FI_LEVELROOT: the roots it belongs to
    bool has_roots = false;
};

// Back to an empty graph (before pass 0).
void callgraph_reset();

// Record handlers of pass 0.
void fninfo_record();
void fnconf_record();
void fngroup_record();

// The end of pass 1, before placement: frame layout, frame symbols and the
// call graph in the map; with -R the graph written back out. True when the
// frame psect grew.
bool callgraph_end_of_pass1();

// A function's graph, or none (tests and the map).
const FuncGraph *callgraph_function(const LinkSymbol *func);
