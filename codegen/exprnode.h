// Expression nodes and the node pool. Freed nodes go onto a free list and
// are reused; their register sets stay with the record.
#pragma once

#include <cstdint>
#include <vector>

#include "set.h"
#include "vector.h"

struct TypeNode;
struct Symbol;

struct ExprNode {
    uint32_t op = 0;  // OperatorCode
    int32_t goal = 0;
    int32_t ruleCount = 0;
    uint32_t flags = 0;
    int16_t ruleNums[9] = {};
    int32_t ruleRegs[9] = {};
    int32_t ruleOperandRegs[9] = {};
    int32_t ruleScratchRegs[9] = {};
    IntSet *usedRegs = nullptr;
    IntSet *resultRegs = nullptr;
    IntSet *reservedRegs = nullptr;
    IntSet *leafRegs = nullptr;
    TypeNode *type = nullptr;  // on the free list: the next free node
    uint32_t label = 0;
    uint32_t id = 0;
    uint32_t height = 0;
    int32_t value = 0;
    const char *srcFile = nullptr;
    uint32_t srcLine = 0;
    // From comment through sym: cleared by newNode.
    const char *comment = nullptr;
    Vector *children = nullptr;
    Symbol *callee = nullptr;
    void *targets = nullptr;  // PointerInfo
    int32_t level = 0;
    ExprNode *left = nullptr;
    ExprNode *right = nullptr;
    Symbol *sym = nullptr;
    // From fvalue through partner: cleared by newNode.
    double fvalue = 0;
    const char *text = nullptr;
    Symbol *bitfield = nullptr;
    ExprNode *partner = nullptr;
};

enum : uint32_t {
    NF_LIVE = 0x2000,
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
void freeTree(ExprNode *n);
// Returns every record of the free list to the allocator.
void nodePoolFree();
// Rebuilds one tree from a node sequence in prefix order (the entries stay
// the caller's); nullptr for an empty or broken sequence.
ExprNode *seqToTree(Vector *seq);
// Same, with the entries listed in `whole` taken as complete subtrees (their
// operands attached): each is copied with the types it has.
ExprNode *seqToTreeKeeping(Vector *seq, const std::vector<const ExprNode *> *whole);
// Frees every node of a sequence and the vector.
void seqFree(Vector *seq);
// The number of records on the free list (tests).
unsigned nodeFreeCount();
// Resets the pool state (tests, start of a run).
void nodePoolReset();
