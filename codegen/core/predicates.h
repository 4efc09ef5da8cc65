// Rule predicates: the tests a code rule makes of a node beyond its tree
// pattern (sizes, classes, constants, placement, callee kinds). Defined by
// the back end (backend/predicates.cpp); declared with the core, which fills
// in their hook table and asks them.
#pragma once

#include <cstdint>

struct ExprNode;
struct Symbol;

// Facts the predicates read from records owned elsewhere (regions, frame
// symbols, pointer targets, tree comparisons). A fact without its hook reads
// as unknown: the predicate that needs it is false.
struct RegionFacts {
    bool exists = false;
    int bank = -3;
    int space = 1;
    unsigned flags = 0;    // 0x4 SFR, 0x10 linear
    const char *name = "";
};
struct PredicateHooks {
    RegionFacts (*symRegion)(const Symbol *) = nullptr;
    uint32_t (*symAddress)(const Symbol *) = nullptr;
    int32_t (*symOffset)(const Symbol *) = nullptr;       // the 16-bit offset field
    unsigned (*symRegister)(const Symbol *) = nullptr;    // register of a variable kept in one
    const Symbol *(*funcParamSym)(const Symbol *func) = nullptr;
    unsigned (*bitOffset)(const Symbol *member) = nullptr;
    unsigned (*bitWidth)(const Symbol *member) = nullptr;
    // Pointer-target record of a node: its class flags (false when it has none).
    bool (*targetFlags)(const ExprNode *, uint32_t &flags) = nullptr;
    const Symbol *(*targetSymbol)(const ExprNode *) = nullptr;   // one target symbol of the record
    const char *(*addrOfName)(const ExprNode *) = nullptr;       // assembly name of the designated object
    bool (*operandsOverlap)(const ExprNode *) = nullptr;
    bool (*treeEqual)(const ExprNode *, const ExprNode *) = nullptr;
    bool (*nodeEffects)(const ExprNode *) = nullptr;
    const Symbol *curFunc = nullptr;
    // The destination of the assignment statement being matched (null when
    // the statement is no assignment): STORED holds there.
    const ExprNode *storeTarget = nullptr;
    bool pointGraphCompleted = false;
    int family = 0;
};
PredicateHooks &predicateHooks();

constexpr unsigned kPredicateLast = 139;
// The predicate "the object is in program memory" (ISCODE of the rules).
constexpr unsigned kPredIsCode = 60;

// Nonzero when predicate id holds at the node; message 689 for id 0 or above kPredicateLast.
int evalPredicate(const ExprNode *node, unsigned id);
// True when constant data fit the one-byte string-table pointers.
bool smallConstData();
