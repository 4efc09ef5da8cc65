// Function code generation and emission, and the reports of the
// whole-program phase.
#pragma once

#include <cstdint>

#include "sdbwriter.h"

struct FuncInfo;
struct Symbol;

// Mode 0 writes the code; any other mode is a dry run that only measures.
void genFunctionCode(FuncInfo *info, int mode);
void settleBankState(FuncInfo *info);
// The same for a function symbol (the hooks of the per-function compilation).
void genFunctionCodeFor(Symbol *func, int mode);
void settleBankStateFor(Symbol *func);
// Call-graph walk callbacks of the final emission.
void emitFrameOffsets(Symbol *func, int depth);
void emitFunction(Symbol *func, int depth);

// The listing of frame objects, the stack reservation and the summary
// comment blocks that precede the functions' code.
void emitSummaries();
// The "Function Information" section of the HTML information file.
void emitFunctionInfoHtml();

// Services of the core that the emission calls.
const char *symLabelOf(const Symbol *sym);
