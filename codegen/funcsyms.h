// Function, parameter, auto and compiler-made symbols.
#pragma once

#include <cstdint>

struct Symbol;
struct TypeNode;

Symbol *newTempVar(TypeNode *type);
uint32_t layoutParams(Symbol *func);
Symbol *funcParamSym(Symbol *func);
Symbol *funcAutoSym(Symbol *func);
Symbol *valueSym(Symbol *sym);
void makeReentrant(Symbol *func);
