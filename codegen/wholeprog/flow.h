// Flow blocks of a function: straight-line runs of covered statements, the
// per-block record of each tracked variable's uses (`LiveRange`), and the
// flow state of one function that the compilation and emission passes share.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "coversplit.h"
#include "regmodel.h"

struct ExprNode;
struct Symbol;
struct FuncFlow;
struct PointerInfo;

// LiveRange block flags.
enum : uint32_t {
    LR_DEAD_ENTRY = 0x1,
    LR_CONST_ENTRY = 0x2,
    LR_READ = 0x10,
    LR_FULL_WRITE = 0x20,
    LR_CANDIDATE = 0x40,
    LR_MAYBE_WRITE = 0x80,
    LR_FIRST_PRED = 0x100,
};
// LiveRange flow flags.
enum : uint32_t { LR_DEAD_EXIT = 0x1, LR_CONST_EXIT = 0x2 };

constexpr int16_t kNoIndexLow = -1;       // first use / first write not seen
constexpr int16_t kNoIndexHigh = 0x7fff;  // last use / last write not seen

// One tracked variable in one block.
struct LiveRange {
    Symbol *var = nullptr;
    uint32_t slot = 0;  // the variable's slot in its function (FuncFlow::rangeSlots)
    int32_t entryConst = 0;
    int32_t exitConst = 0;
    uint16_t uses = 0;
    int16_t firstUse = kNoIndexLow, lastUse = kNoIndexHigh;
    int16_t firstWrite = kNoIndexLow, lastWrite = kNoIndexHigh;
    uint32_t cls = 0;  // storage class, parameter taken as auto
    uint32_t blockFlags = 0;
    uint32_t flowFlags = 0;
};

struct FlowBlock {
    std::vector<ExprNode *> stmts;
    std::vector<FlowBlock *> succs;  // by creation index
    std::vector<FlowBlock *> preds;  // by creation index
    FlowBlock *successor = nullptr;  // follows when the last statement does not jump elsewhere
    std::vector<LiveRange *> ranges;
    // The block's range of each variable, by the variable's slot in the
    // function (absent: no range).
    std::vector<std::unique_ptr<LiveRange>> rangeSlots;
    std::vector<FlowBlock *> edges;  // flow-graph edges out of the block, in insertion order
    FlowBlock *alias = nullptr;      // an identical earlier block that stands for this one
    // Bank-select bits at entry, set by the block, at exit; bits left unchanged.
    uint32_t entryKnown = 0, entryValues = 0;
    uint32_t ownKnown = 0, ownValues = 0;
    uint32_t exitKnown = 0, exitValues = 0;
    uint32_t unchanged = 0;
    RegisterSet *regs = nullptr;  // registers the statements change
    FuncFlow *owner = nullptr;
    uint32_t index = 0;           // creation index
    // The number of the block among all blocks made in the run: a block's
    // memory may serve a later block once it is gone.
    uint64_t serial = 0;
    uint32_t label = 0;
    int32_t stmtIndex = 0;        // statement being scanned
    uint32_t line = 0;
    const char *file = nullptr;
    const char *comment = nullptr;      // of the label that starts the block
    const char *jumpComment = nullptr;  // of the jump removed from its end
    uint32_t jumpOp = 0;                // that jump's operator
    uint32_t lastLine = 0;

    LiveRange *range(Symbol *var) const;
    // The range of the variable in the given slot of the function.
    LiveRange *rangeAt(uint32_t slot) const {
        return slot < rangeSlots.size() ? rangeSlots[slot].get() : nullptr;
    }
};

// The flow state of one function.
struct FuncFlow {
    Symbol *func = nullptr;
    // The function's statement trees as prepared for this pass (the first is
    // the head statement); buildFlowBlocks takes them over, leaving null.
    std::vector<ExprNode *> statements;
    // Owns every block made since the blocks were last built.
    std::vector<std::unique_ptr<FlowBlock>> store;
    std::vector<FlowBlock *> blocks;                // in order
    FlowBlock *cur = nullptr;
    bool open = false;
    RegisterSet *clobbered = nullptr;
    std::vector<Symbol *> tracked;
    std::vector<Symbol *> excluded;  // locals whose address is taken: never tracked
    std::map<uint32_t, FlowBlock *> labelBlock;
    // Register searches that failed: (block, candidate set, variable).
    std::set<std::tuple<FlowBlock *, RegisterSet *, Symbol *>> allocFailures;
    uint32_t entryKnown = 0, entryValues = 0;  // bank bits at the function's entry
    uint32_t endLine = 0;
    uint32_t blocksClosed = 0;
    FlowBlock *firstMade = nullptr;  // the first block created
    SplitTemps splitTemps;           // temporaries of statements split to be covered
    // Reads and writes through a pointer record in the flow walk: the first
    // notes a use of each target; the later ones add to the targets' use
    // counts in one step at the end of the walk (a pointer may reach
    // thousands of objects) and give a range in their block to the targets
    // that are tracked. Kept while the record's targets stay as they were.
    struct TargetReads {
        bool valid = false;
        std::size_t count = 0;
        uint32_t first = 0, last = 0;  // serials of the first and last target
        std::vector<Symbol *> syms;    // the targets' variables, in order
        std::vector<Symbol *> trackedSyms;
        std::size_t trackedCount = 0;  // the size of `tracked` they were found at
        uint32_t reads = 0;            // uses not yet added to the use counts
    };
    std::unordered_map<const PointerInfo *, TargetReads> targetReads;
    // Variables given a range in some block, and for the rescan, the targets
    // of a record among them (while neither changes).
    std::unordered_set<Symbol *> rangedVars;
    // A slot per variable that ever had a range in one of the function's
    // blocks, given in order and kept for the life of the flow state: the
    // ranges of a variable in two blocks share its slot.
    std::unordered_map<Symbol *, uint32_t> rangeSlots;
    struct TargetRanges {
        std::size_t rangedCount = 0;
        std::size_t count = 0;
        uint32_t first = 0, last = 0;
        std::vector<Symbol *> syms;
    };
    std::unordered_map<const PointerInfo *, TargetRanges> targetRanges;
};

// The flow state of a function, made on first use.
FuncFlow &funcFlow(Symbol *func);
// Forgets every function's flow state (start of a run, tests).
void flow_reset();

// The block a label leads to: the label-block table, then the aliases.
FlowBlock *resolveLabel(FuncFlow &flow, uint32_t label);

void buildFlowBlocks(FuncFlow &flow);
// Every block of the function and their statements go, once its code is
// written for the last time; empty node slabs go back to the allocator when
// that frees many records.
void releaseFlowBlocks(FuncFlow &flow);
// Gives every block a live range for every tracked variable.
void rebuildRanges(FuncFlow &flow);
void closeBlock(FuncFlow &flow);
void freeBlock(FlowBlock *block);
// Records an access of `var` in the block: `writer` is the node that writes
// it (nullptr for a read), `maybe` marks a possible (partial) write.
void noteVarUse(FlowBlock *block, Symbol *var, ExprNode *writer, bool maybe);
void rescanVarUse(FlowBlock *block, Symbol *var, ExprNode *writer, bool maybe);
// The same for a range of the block.
void rescanRange(FlowBlock *block, LiveRange *range, ExprNode *writer, bool maybe);
// Walks a statement of a block with the rescan.
void rescanStatement(FlowBlock *block, ExprNode *stmt);
void noteUser(Symbol *sym, Symbol *func);
bool isTrackedCandidate(Symbol *sym);
bool coverStatement(FuncFlow &flow, ExprNode *stmt, const std::vector<Symbol *> *params, FlowBlock *block);
bool computeBlockRegs(FlowBlock *block);
ExprNode *markCallPath(ExprNode *node);

// Registers a covered statement changes.
RegisterSet *stmtChangedRegs(ExprNode *stmt);
