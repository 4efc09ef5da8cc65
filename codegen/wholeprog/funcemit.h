// Function code generation and emission, and the reports of the
// whole-program phase.
#pragma once

#include <cstdint>

#include "sdbwriter.h"
#include "wholeprog_calls.h"

struct FuncInfo;
struct Symbol;

// Mode 0 writes the code; any other mode is a dry run that only measures.
void genFunctionCode(FuncInfo *info, int mode);
void settleBankState(FuncInfo *info);
// The same for a function symbol (the hooks of the per-function compilation).
void genFunctionCodeFor(Symbol *func, int mode);
void settleBankStateFor(Symbol *func);
// Takes what the last measuring run of func's code did (its blocks' and its
// own bank states, the entry states it gave its callees) when that run
// started from the states func would start from now; false when it did not.
bool bankRunReplay(Symbol *func);
// Drops the measuring runs recorded so far.
void bankRunsForget();
// Drops the runs of single blocks recorded so far (a block's statements are
// not run again while they would start from the state of their last run).
void blockRunsForget();
// Call-graph walk callbacks of the final emission.
void emitFrameOffsets(Symbol *func, int depth);
void emitFunction(Symbol *func, int depth);

// The listing of frame objects, the stack reservation and the summary
// comment blocks that precede the functions' code.
void emitSummaries();
// The "Function Information" section of the HTML information file.
void emitFunctionInfoHtml();

