// Symbols the code generator makes of its own: the two frame symbols of a
// function ("?name" for the parameter area, "??name" for the auto area), the
// "sp_" value companion of a function or pointer, parameter symbols of
// function pointers and of functions whose parameters have no names,
// temporaries, string-constant and absolute-address symbols, the symbol a
// call calls, parameter layout, and the names of colliding file-level statics.
// Label numbers (`mapLabel`, `newLabel`) are declared in genmar.h.
#pragma once

#include <cstdint>

#include "symtypes.h"

struct ExprNode;
struct Symbol;
struct TypeNode;

// A zeroed compiler-made symbol at the current source position.
Symbol *newMadeSym();

// An absolute byte array of `count` "uc" at `address` (qualified with `qual`).
Symbol *newAbsArray(const char *name, uint32_t qual, uint32_t count, uint32_t address);

// The frame symbols of a function or function pointer, made once.
void funcFrameSyms(Symbol *func);
Symbol *funcParamSym(Symbol *func);  // "?name"
Symbol *funcAutoSym(Symbol *func);   // "??name"
// The frame symbols of a function already made are named again after the
// function's new assembly name (a file-level static renamed).
void funcFrameSymsRenamed(Symbol *func);
// The "sp_" companion of a symbol, made on first use.
Symbol *valueSym(Symbol *sym);
// The parameter symbols of a function pointer, made once.
void funcPtrParamSyms(Symbol *sym);
// Lays out the parameters of a function; the bytes of those passed in memory.
// The function's register set starts afresh with its parameters' registers.
uint32_t layoutParams(Symbol *func);
// Lays the parameters of a compiled function out again at a new place of its
// frame: its register set keeps the registers its code uses (which an
// interrupt function's entry saves and its callers take over).
uint32_t relayoutParams(Symbol *func);
void makeUnnamedParams(Symbol *func);
// Switches a function to the reentrant (stack) model and lays it out again.
void makeReentrant(Symbol *func);

// A temporary of the current function (gen.curFunc), of the given type.
Symbol *newTempVar(TypeNode *type);
// A temporary of function `func` of the node's type; `listed` also puts it on
// the function's temporary list.
Symbol *newTempVar(Symbol *func, ExprNode *node, bool listed);
// An automatic variable of `func` (a temporary included) that no frame
// placement has counted yet (not marked in use).
bool isUnplacedAuto(Symbol *func, const Symbol *sym);

Symbol *strLabelSym(uint32_t label);
Symbol *absFuncSym(uint32_t address, TypeNode *type);
Symbol *absTargetSym(uint32_t address, TypeNode *type, TypeNode *sizeType, int flag);
Symbol *callTargetSym(ExprNode *call);
// A call through a pointer that the completed pointer graph gives no
// function, only null (never in a library module, whose pointers with no
// target of their own are the program's: callTargetSym).
bool callsNullOnly(const ExprNode *call);

// The collision-free assembly name of a file-level symbol.
const char *localStaticName(Symbol *sym);
// The static-name table: the symbol entered under an assembly name, and
// entering one (false when the name is present).
Symbol *staticNameLookup(const char *asmName);
bool staticNameEnter(const char *asmName, Symbol *sym);

void useSymbolPosition(Symbol *sym);

// Forgets the tables of this module (start of a run, tests).
void funcsyms_reset();
