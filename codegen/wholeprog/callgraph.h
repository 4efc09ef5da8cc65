// The whole-program call graph: one node per function and per function
// pointer that takes part in calls, call edges (caller to callee, pointer to
// target) and ARG edges (a function whose parameters are being stored to a
// function called while its arguments are evaluated); the interrupt levels;
// the level walks; and the compiled stack, which lays out the frames of
// functions that are never active at the same time over the same memory.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "set.h"
#include "wholeprog_calls.h"

struct Symbol;
struct MemoryRegion;
struct ExprNode;
struct PointerInfo;

// Edge labels.
enum : uint8_t { CG_CALL = 1, CG_ARG = 2 };
// Node kinds and marks.
enum : uint16_t {
    CGN_VISITED = 1,
    CGN_POINTER = 2,
    CGN_FUNCTION = 4,
    CGN_ON_CYCLE = 0x10,
    CGN_COMPILED = 0x20,
    CGN_RESULT_USED = 0x80,
};
// Walk flags: kind bits (4 functions, 2 pointers), 0x10 leaves first.
enum : unsigned { WALK_LEAVES_FIRST = 0x10 };

struct CallGraphNode;
struct CallEdge {
    CallGraphNode *to = nullptr;
    uint8_t label = CG_CALL;
};

// One auto-space region of a function's frame.
struct FrameSlot {
    MemoryRegion *region = nullptr;
    uint32_t offset = 0;
    uint32_t temporaries = 0;
    uint32_t parameters = 0;
    uint32_t autos = 0;
    uint32_t end() const { return offset + parameters + temporaries + autos; }
};

struct CallGraphNode {
    Symbol *symbol = nullptr;
    uint32_t id = 0;                 // creation order
    std::vector<CallEdge> out;
    uint16_t flags = 0;
    uint32_t depth = 0;              // longest call path below (set by a sort)
    uint32_t references = 0;
    std::vector<FrameSlot> frameSlots;
    IntSet *reachSet = nullptr;      // Symbol*, cmpSymbols order
    IntSet *argSet = nullptr;
};

// callGraphNode, callGraphHasEdges: wholeprog_calls.h (the core calls them).
Symbol *intLevelAdd(Symbol *func);
// A call through a pointer reaches a function by its one entry of the
// function-pointer table, the function of the lowest of its levels (`mask`):
// true (message 692, once a function) when a caller of a higher level may
// call f through a pointer, as the last build of the graph found them.
bool calledThroughPointerAtLevels(const Symbol *f, uint32_t mask);
// A function of another module (an object library's, a separately built
// module's, an assembly routine) keeps its one frame there, so no copy of it
// can serve a second level: true (message 692, once a function) when the
// last level walk found it called at more than one level.
bool externalAtLevels(const Symbol *f);
bool addCallEdge(Symbol *caller, Symbol *callee, bool nested);
// Adds an edge (no duplicate of the same target and label); true when new.
bool cgAddEdge(CallGraphNode *from, CallGraphNode *to, uint8_t label);
bool buildCallGraph();
// b is among the functions a reaches over calls, as the last call graph found.
bool callGraphReaches(Symbol *a, Symbol *b);
// Every node, in creation order.
const std::vector<CallGraphNode *> &callGraphNodes();

// The nodes reachable from a node over edges whose label holds `mask`
// (0: any edge), with their depths set; deepest first when `deepestFirst`,
// else shallowest first; ties by id. Nodes on a cycle get CGN_ON_CYCLE.
std::vector<CallGraphNode *> cgSort(CallGraphNode *from, unsigned mask, bool deepestFirst);

// The functions a call node may enter: the named callee, or every possible
// target of a call through a pointer.
std::vector<Symbol *> callTargets(ExprNode *call);

// Walks (see callgraph.cpp): the callback gets the level copy and a depth.
using CgWalkFn = void (*)(Symbol *func, int depth);
extern bool cgFirstNode;
void walkCallGraph(CgWalkFn fn, unsigned flags, unsigned mask);
void walkFromRoot(Symbol *root, CgWalkFn fn, int base, unsigned flags, unsigned mask);
void clearLevelMask(Symbol *func, int depth);
void setLevelMask(Symbol *func, int depth);

// The compiled stack.
void allocCompiledStacks();
int cmpDepthOrder(const CallGraphNode *a, const CallGraphNode *b);
int cmpFuncDepth(Symbol *a, Symbol *b);
int cmpSymbols(const void *a, const void *b);
// Ends of slots; the base list of the compiled stack.
void clearFrameBase();

// What the call graph reads of the pointer-target records: every record of
// the program, the possible targets of one, and the symbol it describes.
std::vector<PointerInfo *> allPointerInfos();
std::vector<Symbol *> pointerTargetSyms(PointerInfo *info);
Symbol *pointerInfoSym(PointerInfo *info);
// The pair of related functions that the last ARG-edge search found.
std::pair<Symbol *, Symbol *> relatedCallPair();
void callgraph_reset();
