// The whole-program phase of genmar: the per-function record, the interrupt
// levels, the driver that compiles, allocates and writes the whole program,
// and the run state that the phase keeps between its steps.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "callgraph.h"
#include "funcsyms.h"
#include "set.h"
#include "vector.h"
#include "wholeprog_calls.h"

struct ExprNode;
class NodeSeq;
struct Symbol;
struct TypeNode;
struct MemoryRegion;
struct PointerInfo;
struct FlowBlock;
struct CallGraphNode;

// One function body (and one per level copy).
struct FuncInfo {
    Vector *webs = nullptr;          // register-candidate webs (stay empty)
    Vector *finishedWebs = nullptr;
    Vector *trackedVars = nullptr;   // Symbol*: variables the flow blocks track
    std::map<uint32_t, FlowBlock *> labelAliases;  // block number -> identical earlier block
    std::map<uint32_t, FlowBlock *> labelBlocks;   // label number -> block it starts
    std::set<std::tuple<uintptr_t, uintptr_t, uintptr_t>> allocFailures;
    std::vector<FlowBlock *> blocks;  // flow blocks in order
    FlowBlock *curBlock = nullptr;
    IntSet *usedRegs = nullptr;
    IntSet *clobberedRegs = nullptr;
    Symbol *func = nullptr;
    uint32_t blockCounter = 0;
    uint16_t levelMask = 0;
    uint16_t declLevelMask = 1;
    uint16_t pragmaLevelMask = 1;    // the levels the interrupt-level pragma named for it
    Vector *statements = nullptr;    // ExprNode* trees of the current round
    ExprNode *headStatement = nullptr;
    // Once the function is compiled, its statements are those of its blocks
    // (which own them) with the labels and jumps between the blocks (these
    // are the statements' own).
    bool statementsInBlocks = false;
    std::vector<ExprNode *> blockLinks;
    // The statements as read, as node sequences (a level copy shares its
    // function's); the preparation rounds build the statements from them.
    std::vector<std::shared_ptr<const NodeSeq>> nodeSeqs;
    uint32_t entryBankKnown = 0, entryBankValues = 0;
    bool blockOpen = false;
};

// The functions of one interrupt level.
struct IntLevel {
    std::vector<Symbol *> functions;
    uint32_t level = 0;
    const char *name = nullptr;  // "i%d", interned
    uint32_t stackNeed = 0, stackDepth = 0;
};

// Run state of the phase; one per program.
struct WppState {
    std::vector<Symbol *> allFuncs;    // functions with a body, reading order, level copies appended
    std::vector<Symbol *> externals;   // called, no body
    std::vector<IntLevel *> intLevels; // in order of creation
    std::vector<std::unique_ptr<IntLevel>> levelStore;
    std::vector<std::unique_ptr<FuncInfo>> infoStore;
    std::vector<MemoryRegion *> autoSpaces;
    std::vector<Symbol *> allocQueue;
    bool haveAllocQueue = false;
    std::vector<Symbol *> redoList;
    // The class of each pointer record as the functions compiled so far saw it.
    std::map<const PointerInfo *, uint32_t> pointerClasses;
    std::vector<Symbol *> frameList;   // frame objects for the listing
    // A module compiled without _main (a library module): its global
    // functions with a body, each a main-line root that other modules call.
    std::vector<Symbol *> libraryRoots;
    // Functions of this program passed to function pointer parameters of
    // functions in other modules.
    std::vector<Symbol *> passedOut;
    int phase = 0;
    int passCount = 0;
    bool frameRedirect = false;
    bool initDataFlag = false;
    bool funcPassActive = false;
    bool bankStateChanged = false;
    uint32_t frameUseTotal = 0;
    uint32_t summaryStack = 0;
    uint32_t stackSize = 0;            // the STACK region's figure: hardware levels
    // The compiled-stack layout of the interrupt levels, made afresh by each
    // layout: the hardware stack levels they take, the ends of the frames
    // they placed (main's frames start above them), and the functions they
    // placed. One of those that main reaches too has no copy of its own (the
    // interrupt-level pragma names both levels for it): it keeps the frame
    // its level gave it, below the frames of main's tree, none of which it
    // may overlap, as the interrupt can come while any of them is active.
    uint32_t levelStackTotal = 0;
    std::vector<FrameSlot> levelFrameEnds;
    std::set<const Symbol *> placedAtLevel;
};
WppState &wpp();
void wpp_reset();

// The roots of the main line: the library roots of a module without _main,
// else _main (null when there is none).
std::vector<Symbol *> mainLineRoots();
// isLibraryRoot, libraryModuleHash, symForLevel, regionHasRoom, symNoteUse,
// symLabelOf and callBoundary: wholeprog_calls.h (the core calls them).

// Installs genProgram, newFunc and addStatement in gen.phases.
void installWholeProgramPhase();
// Installs the facts of symbols, regions and pointer records in the hook
// tables of the instruction selection, the emission and the entry code.
void installPhaseHooks();
// The function whose code is being covered or written.
void setHookFunction(Symbol *func);

void genProgram();
// An empty body record for `func`, owned by the phase (its sets and lists made).
FuncInfo *newFuncInfo(Symbol *func);
FuncInfo *new_func(Symbol *func);
void addStatement(FuncInfo *info, Vector *seq);
void funcAddExpr(ExprNode *tree);
// Frees the statements of a body (of a compiled one, only what its blocks
// do not hold) and leaves it none.
void freeFuncStatements(FuncInfo *fi);
void targetsNoteUse(PointerInfo *targets, int n);

// Puts into the redo list the functions a symbol's change can affect.
void addDependents(std::vector<Symbol *> &redo, Symbol *sym);
// The same with the set of what the list holds kept beside it, for a run of
// symbols added one after another.
void addDependents(std::vector<Symbol *> &redo, std::unordered_set<Symbol *> &inRedo, Symbol *sym);
// Joins the allocation queue (once).
void queueForAlloc(Symbol *sym);
