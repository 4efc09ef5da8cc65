// Per-function compilation.
#pragma once

struct Symbol;

void compileFunction(Symbol *func);

#include <vector>

struct ExprNode;

// Preparation rounds and use marks.
void prepareFunctions(std::vector<Symbol *> &funcs, bool early);
bool makeLevelCopies(std::vector<Symbol *> &funcs);
void noteFrameUses(std::vector<Symbol *> &funcs);
bool scanMainStart(Symbol *func);
// A tree-walk callback; ctx is the context function or nullptr.
ExprNode *markWrites(void *ctx, ExprNode *node, bool conditional, bool second, bool valueUsed);
bool dropUnusedObjects(std::vector<Symbol *> &list, bool remove);
