// Expression nodes and the node pool. Freed nodes go onto a free list and
// are reused. What the code-rule matcher writes at a node (its labels) lives
// in a record of its own, made when the matcher first labels the node and
// given back to a pool of its own when the node is freed: most nodes (the
// sequences as read, the trees of the preparation rounds) never reach the
// matcher and carry none.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "set.h"
#include "vector.h"

struct TypeNode;
struct Symbol;
struct NodeLabels;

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
    NodeLabels *labels = nullptr;  // the matcher's, or null
};

// The matcher's labels of a node: its rule by level with that level's
// result, operand and scratch registers, and its register sets (made when
// the matcher first needs them; a record keeps them from one node to the
// next, emptied).
struct NodeLabels {
    IntSet *usedRegs = nullptr;
    IntSet *resultRegs = nullptr;
    IntSet *reservedRegs = nullptr;
    IntSet *leafRegs = nullptr;
    int16_t ruleNums[9] = {};
    int32_t ruleRegs[9] = {};
    int32_t ruleOperandRegs[9] = {};
    int32_t ruleScratchRegs[9] = {};
};

// The node's labels, made (all levels zero, sets empty) when it has none.
NodeLabels &nodeLabels(ExprNode *n);
// A level's entries of a node's labels: 0 for a node without labels.
inline int16_t ruleNumAt(const ExprNode *n, int level) { return n->labels ? n->labels->ruleNums[level] : 0; }
inline int32_t ruleRegAt(const ExprNode *n, int level) { return n->labels ? n->labels->ruleRegs[level] : 0; }
inline int32_t ruleOperandRegAt(const ExprNode *n, int level) {
    return n->labels ? n->labels->ruleOperandRegs[level] : 0;
}
inline int32_t ruleScratchRegAt(const ExprNode *n, int level) {
    return n->labels ? n->labels->ruleScratchRegs[level] : 0;
}
// The registers the node's code uses (the matcher's set), or null.
inline IntSet *nodeUsedRegs(const ExprNode *n) { return n->labels ? n->labels->usedRegs : nullptr; }
inline IntSet *nodeResultRegs(const ExprNode *n) { return n->labels ? n->labels->resultRegs : nullptr; }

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
// Gives the labels of every node of a tree back to the pool: the matcher
// labels a statement afresh whenever it covers or writes it, so a tree whose
// code is settled for now need not keep them.
void releaseTreeLabels(ExprNode *n);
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

// A statement's nodes in prefix order (each node, then its left and right
// operands), kept compactly for the rounds that build the statement again:
// an entry holds only the fields its node sets, and a source position only
// where it differs from the entry before; numbers in as few bytes as they
// need, shared pointers by their number in a table of the run. About a
// tenth of the node records it stands for.
class NodeSeq {
public:
    // The nodes of a tree; the tree stays the caller's.
    explicit NodeSeq(const ExprNode *tree);
    size_t size() const { return count_; }
    // The first entry's operator and its in-line assembly text (null unless
    // it is assembly); 0 and null for an empty sequence.
    uint32_t rootOp() const { return rootOp_; }
    const char *rootAsmText() const { return rootAsm_; }
    // The first comment among the entries, or null.
    const char *firstComment() const;
    // The tree built again from fresh nodes, typed by their constructors as
    // seqToTree builds it; nullptr for an empty or broken sequence.
    ExprNode *toTree() const;

    // Reads the entries in order, each as a node without operands.
    class Reader {
    public:
        explicit Reader(const NodeSeq &seq) : seq_(seq) {}
        // The next entry (valid until the next call), or null at the end.
        const ExprNode *next();

    private:
        const NodeSeq &seq_;
        size_t pos_ = 0;
        size_t index_ = 0;
        ExprNode node_{};
    };

private:
    std::vector<uint8_t> bytes_;
    uint32_t count_ = 0;
    uint32_t rootOp_ = 0;
    const char *rootAsm_ = nullptr;
};
// The number of records on the free list (tests).
unsigned nodeFreeCount();
// The number of node records the slabs hold (tests, measurements).
unsigned nodeRecordsHeld();
// The number of label records made and of those in use (tests, measurements).
unsigned nodeLabelsMade();
unsigned nodeLabelsInUse();
// Resets the pool state (tests, start of a run).
void nodePoolReset();
