// Expression nodes and the node pool. Freed nodes go onto a free list and
// are reused; their register sets, once made, stay with the record.
#pragma once

#include <cstdint>
#include <vector>

#include "set.h"
#include "vector.h"

struct TypeNode;
struct Symbol;

struct ExprNode {
    // The fields every walk reads come first, so that visiting a node
    // touches one cache line: the walkers, copies and rebuilds of every
    // preparation round go over each node many times.
    uint32_t op = 0;  // OperatorCode
    uint32_t flags = 0;
    ExprNode *left = nullptr;
    ExprNode *right = nullptr;
    Vector *children = nullptr;
    TypeNode *type = nullptr;  // on the free list: the next free node
    Symbol *sym = nullptr;
    int32_t value = 0;
    int32_t level = 0;
    void *targets = nullptr;  // PointerInfo
    // Then what copies and the matcher read.
    Symbol *callee = nullptr;
    uint32_t height = 0;
    uint32_t label = 0;
    uint32_t id = 0;
    int32_t ruleCount = 0;
    int32_t goal = 0;
    uint32_t srcLine = 0;
    const char *srcFile = nullptr;
    const char *comment = nullptr;
    double fvalue = 0;
    const char *text = nullptr;
    Symbol *bitfield = nullptr;
    ExprNode *partner = nullptr;
    // The matcher's register sets (made when the matcher first needs them)
    // and its choices by level.
    IntSet *usedRegs = nullptr;
    IntSet *resultRegs = nullptr;
    IntSet *reservedRegs = nullptr;
    IntSet *leafRegs = nullptr;
    int16_t ruleNums[9] = {};
    int32_t ruleRegs[9] = {};
    int32_t ruleOperandRegs[9] = {};
    int32_t ruleScratchRegs[9] = {};
};

enum : uint32_t {
    NF_LIVE = 0x2000,
    // A return statement turned into an assignment to the function's
    // parameter area.
    NF_RETURN_ASSIGN = 0x200000,
};

ExprNode *newNode();
ExprNode *newOpNode0(uint32_t op);  // a node of an operator, no children
ExprNode *newConst(int32_t value);
ExprNode *newTypeNode(TypeNode *t);
ExprNode *newIdNode(Symbol *sym);
// A register leaf holding a variable's value: typed as the variable, no symbol.
ExprNode *newRegNode(Symbol *sym, unsigned reg);
ExprNode *copyNode(const ExprNode *n);
ExprNode *copyTree(const ExprNode *n);
void freeNode(ExprNode *n);
// Frees a node whose operands were moved elsewhere (they stay alive).
void dropNode(ExprNode *n);
void freeTree(ExprNode *n);
// Returns every record of the free list to the allocator.
void nodePoolFree();
// Rebuilds one tree from a node sequence in prefix order (the entries stay
// the caller's); nullptr for an empty or broken sequence.
ExprNode *seqToTree(Vector *seq);
// The same, where each entry listed in `whole` still holds its operands and
// stands for its whole subtree, taken over as it is (copied, not typed
// again); the entries of that subtree that follow it are passed over.
ExprNode *seqToTree(Vector *seq, const std::vector<const ExprNode *> &whole);
// Frees every node of a sequence and the vector.
void seqFree(Vector *seq);
// The number of records on the free list (tests).
unsigned nodeFreeCount();
// Resets the pool state (tests, start of a run).
void nodePoolReset();
