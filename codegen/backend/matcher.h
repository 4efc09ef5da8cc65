// The tree-pattern matcher: labels a tree with the rules that cover it and
// the registers that hold each rule's value, under register constraints
// (available, reserved and preferred sets). The first rule of a candidate
// list that passes all checks wins.
#pragma once

#include <cstdint>

#include "backend_calls.h"
#include "regmodel.h"
#include "ruletables.h"

struct ExprNode;
struct Symbol;

// What the matcher reads from the rest of the code generator.
struct MatchContext {
    const ruletab::RuleTables *tables = &ruletab::kRuleTables;
    uint32_t mFlags = 4;
    // Registers used by a called function (null: all available registers).
    RegisterSet *(*calleeRegs)(const ExprNode *call) = nullptr;
    // Register of a variable kept in a register (0 when none).
    unsigned (*symRegister)(const Symbol *) = nullptr;
    // Writes a labelled statement.
    void (*emitStatement)(ExprNode *tree) = nullptr;
    bool callRegsFailed = false;
    unsigned matchDepth = 0;
};
MatchContext &matchcontext();

// tryMatch and genStatement: backend_calls.h (the core calls them).
// True when a rule that the matcher chose for the statement's own node
// writes no code but stands for a fault ("#error" text): the statement is
// then not covered.
bool coveredByErrorRule(const ExprNode *stmt);
int matchNode(ExprNode *node, unsigned goal, RegisterSet *available, RegisterSet *reserved, RegisterSet *preferred);
unsigned operandReg(ExprNode *node);
// The operand register of a node at rule level n (1 to its rule count).
unsigned operandRegLevel(ExprNode *node, int n);
// Adds the registers of the function a call node calls.
ExprNode *addCallRegs(RegisterSet *set, ExprNode *node);
