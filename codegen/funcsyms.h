// Function, parameter, auto and compiler-made symbols.
#pragma once

struct Symbol;

Symbol *funcParamSym(Symbol *func);   // "?name"
Symbol *funcAutoSym(Symbol *func);    // "??name"
