// Pointer-target records and the pointer-flow analysis.
#pragma once

#include <cstdint>
#include <vector>

struct Symbol;
struct TypeNode;
struct PointerInfo;
struct PointerFlow;

PointerInfo *symPointerInfo(Symbol *sym);
void addPointerFlow(PointerInfo *from, PointerInfo *to);
bool pointerAnalysis();
void prunePointerTargets();
std::vector<Symbol *> resizePointers();
Symbol *baseObject(TypeNode *pointedTo);
