// Function, parameter, auto and compiler-made symbols.
#pragma once

#include <cstdint>

struct Symbol;
struct TypeNode;

Symbol *newTempVar(TypeNode *type);
uint32_t layoutParams(Symbol *func);
Symbol *funcParamSym(Symbol *func);  // "?name"
Symbol *funcAutoSym(Symbol *func);   // "??name"
Symbol *valueSym(Symbol *sym);       // "sp_" companion
void makeReentrant(Symbol *func);
