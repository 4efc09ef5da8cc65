// Per-function compilation: the flow blocks of a function, the optimisation
// rounds over them (jump threading, unreachable and identical blocks,
// liveness and constants, dead stores), the registers each block needs, and
// a dry run of the function's code that measures it.
#pragma once

#include <cstdint>

struct ExprNode;
struct FuncFlow;
struct Symbol;

void compileFunction(Symbol *func);

bool mergeBlocks(FuncFlow &flow);
bool propagateConstants(FuncFlow &flow);
bool substituteConst(ExprNode *tree, Symbol *var, int32_t value);
void removeDeadStores(FuncFlow &flow);
// One sweep of the liveness and constant analysis; true when it changed a flag.
bool flowSweep(FuncFlow &flow);

// The code generation that follows the passes. The emission phase installs
// its own; the default generates every block's statements in a dry run.
struct CompileHooks {
    void (*genFunctionCode)(Symbol *func, int mode) = nullptr;
    void (*settleBankState)(Symbol *func) = nullptr;
    // Registers used by the functions a function pointer may call.
    void (*pointerTargetRegs)(Symbol *pointer) = nullptr;
};
CompileHooks &compileHooks();

// Figures of the last compilation of a function.
struct CompileFigures {
    uint32_t stackIncrement = 0;
    uint32_t tempSize = 0;
};
CompileFigures &compileFigures(Symbol *func);

#include <vector>

// Preparation rounds and use marks.
void prepareFunctions(std::vector<Symbol *> &funcs, bool early);
bool makeLevelCopies(std::vector<Symbol *> &funcs);
void noteFrameUses(std::vector<Symbol *> &funcs);
bool scanMainStart(Symbol *func);
// A tree-walk callback; ctx is the context function or nullptr.
ExprNode *markWrites(void *ctx, ExprNode *node, bool conditional, bool second, bool valueUsed);
bool dropUnusedObjects(std::vector<Symbol *> &list, bool remove);
