// Per-function compilation: the flow blocks of a function, the optimisation
// rounds over them (jump threading, unreachable and identical blocks,
// liveness and constants, dead stores), the registers each block needs, and
// a dry run of the function's code that measures it.
#pragma once

#include <cstdint>
#include <vector>

struct ExprNode;
struct FuncFlow;
struct Symbol;

void compileFunction(Symbol *func);

// Preparation rounds and use marks.
void prepareFunctions(std::vector<Symbol *> &funcs, bool early);
bool makeLevelCopies(std::vector<Symbol *> &funcs);
void noteFrameUses(std::vector<Symbol *> &funcs);
bool scanMainStart(Symbol *func);
// A tree-walk callback; ctx is the context function or nullptr.
ExprNode *markWrites(void *ctx, ExprNode *node, bool conditional, bool second, bool valueUsed);
bool dropUnusedObjects(std::vector<Symbol *> &list, bool remove);
// Forgets the temporaries kept between preparation rounds (start of a run).
void prepare_reset();

// Successors from the blocks' last statements, the optimisation rounds until
// nothing changes, and the removal of dead stores.
void optimiseFlow(FuncFlow &flow);
bool mergeBlocks(FuncFlow &flow);
bool propagateConstants(FuncFlow &flow);
bool substituteConst(ExprNode *tree, Symbol *var, int32_t value);
void removeDeadStores(FuncFlow &flow);
// One sweep of the liveness and constant analysis; true when it changed a flag.
bool flowSweep(FuncFlow &flow);

// Generates a function's code from its flow blocks (mode 0 final, else a
// dry run), and settles the bank state over its blocks (funcemit.cpp).
struct FuncInfo;
void genFunctionCode(FuncInfo *info, int mode);
void settleBankState(FuncInfo *info);

