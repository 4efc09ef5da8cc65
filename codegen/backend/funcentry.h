// The fixed pieces of code around every function: the entry (free stack
// levels, used registers, absolute-address equate, interrupt context save,
// the store of an argument that arrives in W, the Qel12 jump stub), the
// return (interrupt context restore, jump-table return), the hardware-stack
// check, and the start-up psect that runs the RAM clear and initialise code
// and jumps to main.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "banksel.h"

struct Symbol;

// Register numbers the context code names.
constexpr unsigned kRegWreg = 1, kRegBtemp1 = 9, kRegPc = 16, kRegPclath = 17, kRegStatus = 18, kRegFsr0 = 27;

// Hardware-stack results of one function.
struct HwStackMarks {
    bool jumpTableReturn = false;
    unsigned jumpReturnLevel = 0;
    unsigned ownLevels = 0;
};

// Run state of the entry, return and start-up code.
struct EntryState {
    int frameBank = kBankAssembler;     // bank of the current function's auto area
    int contextSaveBytes = 0;           // registers saved so far by the interrupt entry
    bool levelCallMade = false;         // set by the template escapes: btemp+1 is part of the context
    Symbol *lastInterruptFunc = nullptr;
    std::vector<Symbol *> fpFuncs;      // functions called through pointers, by serial
    bool haveFpFuncs = false;
    bool clearRamCalled = false;
    std::map<const Symbol *, HwStackMarks> marks;
    std::vector<Symbol *> newJumpReturns;  // marked since the layout pass took them last
    std::map<const Symbol *, unsigned> hwLevels;  // levels a call of the function occupies
    unsigned interruptLevels = 0;                 // the most that an interrupt occupies
    bool keptTooDeep = false;              // a function another module calls kept a level it lacks
    std::map<const Symbol *, int> savedContext;  // context bytes an interrupt function saves
    // Qel14 interrupt functions whose body was measured (dry runs): true
    // when some run of the body jumped, called or touched PCLATH.
    std::map<const Symbol *, bool> bodyNeedsPclath;
    // Psect equates of objects in linear memory: [0] data, [1] bss.
    std::vector<std::pair<std::string, uint32_t>> absPsectEquates[2];
};
EntryState &entrystate();
void entrystate_reset();

// True for a function whose type carries the interrupt qualifier.
bool isInterruptFunc(const Symbol *func);
void emitFuncEntry(Symbol *func);
// Hands the function-pointer functions and the linear-memory psect equates
// gathered here to the end of the assembly file (then forgets them);
// allFuncs are the functions with a body (those whose address is taken but
// that nothing reaches keep their entry of the table).
struct AsmEnd;
void entryFillAsmEnd(AsmEnd &end, const std::vector<Symbol *> &allFuncs);
void emitFuncReturn(Symbol *func);
// A Qel14 interrupt function whose body (in every measuring run) neither
// jumps nor calls nor touches PCLATH: its code follows the context save at
// the vector, and PCLATH is neither saved nor changed.
bool interruptFallsThrough(const Symbol *func);
// Brackets the body of a function (after its entry code, before its
// return): an interrupt function's body is watched for what needs PCLATH.
void watchInterruptBody(Symbol *func, bool on);
void saveContextReg(unsigned reg, Symbol *func);
void restoreContextReg(unsigned reg, Symbol *func);
void checkHwStack(Symbol *func);
// The return-stack levels that a call of a function occupies on the chip
// (calls that return through jump tables take none), after checkHwStack;
// an interrupt function's figure is what the main line must leave free.
void noteHwStackLevels(Symbol *func, const std::vector<Symbol *> &callees);
void resetHwStackLevels();
HwStackMarks hwStackMarks(const Symbol *func);
int savedContextBytes(const Symbol *func);

// The start-up psect around the clear and initialise code (emitStartInit,
// emitEndInit, emitLibraryInitEnd, emitClearRam, emitInitRam) and
// forgetAbsPsectEquates: backend_calls.h (the core's data emission calls them).
