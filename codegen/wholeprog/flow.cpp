// Flow blocks: statements covered one by one and cut into straight-line runs
// at labels, jumps and changes of the registers they clobber; the uses of
// every tracked variable per block.
#include "flow.h"

#include <algorithm>

#include "alert.h"
#include "exprnode.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "matcher.h"
#include "callgraph.h"
#include "opnode.h"
#include "osdep.h"
#include "pointers.h"
#include "simplify.h"
#include "symtypes.h"
#include "treewalk.h"
#include "vector.h"

namespace {

constexpr unsigned kMsgNoStatement = 759;
constexpr unsigned kMsgExpandFailed = 760;
constexpr unsigned kAllReg = 33;
constexpr unsigned kWalkRightNodeLeft = 0142;

std::unordered_map<Symbol *, std::unique_ptr<FuncFlow>> &flows() {
    static std::unordered_map<Symbol *, std::unique_ptr<FuncFlow>> all;
    return all;
}

bool isAssignOp(uint32_t op) {
    uint32_t props = ic_op_props(static_cast<int>(op));
    return (props & OPP_ARITY) == OPP_BINARY && (props & OPP_SIDE_EFFECT) && !(props & OPP_WALK_FLAG);
}

bool isArrayOrFunction(TypeNode *t) {
    TypeNode *u = typeUnqual(t);
    return u && (u->kind == TK_ARRAY || u->kind == TK_FUNCTION);
}

// The slots of the block's function; a block without one (none is made so)
// shares the slots of a flow state of its own.
std::unordered_map<Symbol *, uint32_t> &slotsOf(const FlowBlock *block) {
    static FuncFlow loose;
    return (block->owner ? *block->owner : loose).rangeSlots;
}

LiveRange *findOrMakeRange(FlowBlock *block, Symbol *var) {
    auto &slots = slotsOf(block);
    const uint32_t at = slots.try_emplace(var, static_cast<uint32_t>(slots.size())).first->second;
    if (at >= block->rangeSlots.size()) block->rangeSlots.resize(at + 1);
    auto &slot = block->rangeSlots[at];
    if (!slot) {
        if (block->owner) block->owner->rangedVars.insert(var);
        slot = std::make_unique<LiveRange>();
        slot->var = var;
        slot->slot = at;
        slot->cls = var->storage == 1 ? 2u : static_cast<uint32_t>(var->storage);
    }
    return slot.get();
}

bool isTracked(FuncFlow &flow, Symbol *var) {
    return std::find(flow.tracked.begin(), flow.tracked.end(), var) != flow.tracked.end();
}

// The part of a use that tracks the variable: it becomes tracked when it
// may be, and a tracked one gets a range in the block.
void trackVar(FuncFlow &flow, FlowBlock *block, Symbol *var) {
    if (!isTracked(flow, var)) {
        if (!isTrackedCandidate(var)) return;
        // Locals of other functions (a callee's parameters) are not ours.
        if ((var->storage == 1 || var->storage == 2) && var->owner != flow.func) return;
        if (std::find(flow.excluded.begin(), flow.excluded.end(), var) != flow.excluded.end()) return;
        flow.tracked.push_back(var);
    }
    findOrMakeRange(block, var);
}

// The variables whose address some statement takes: they may change behind
// any indirection, so they are never tracked.
bool addressTaken(ExprNode *node, void *ctx) {
    if (node->op == OP_ADDR && node->left && node->left->op == OP_ID && node->left->sym) {
        static_cast<std::vector<Symbol *> *>(ctx)->push_back(node->left->sym);
    }
    return false;
}

struct WalkCtx {
    FlowBlock *block;
    bool rescan;
};

void record(WalkCtx &w, Symbol *var, ExprNode *writer, bool maybe) {
    if (w.rescan) {
        rescanVarUse(w.block, var, writer, maybe);
    } else {
        noteVarUse(w.block, var, writer, maybe);
    }
}

// Records a use of every target of an indirection's operand, as far as its
// pointer record tells, straight from the record (a pointer may reach
// thousands of objects: no list of them per indirection). A use through a
// pointer with more than one target may be of another one.
template <class Seen>
bool sameTargets(const Seen &seen, const PointerInfo *info) {
    const PointerSet &t = info->targets;
    if (seen.count != t.size()) return false;
    return t.empty() || (seen.first == (*t.begin())->serial && seen.last == (*t.rbegin())->serial);
}

template <class Seen>
void takeTargets(Seen &seen, const PointerInfo *info) {
    const PointerSet &t = info->targets;
    seen.count = t.size();
    seen.first = t.empty() ? 0 : (*t.begin())->serial;
    seen.last = t.empty() ? 0 : (*t.rbegin())->serial;
}

// Adds the reads counted with a record to its targets' use counts.
void settleReads(FuncFlow::TargetReads &r) {
    if (r.reads != 0)
        for (Symbol *s : r.syms) s->useCount += r.reads;
    r.reads = 0;
}

// A read or write through a record in the flow walk. A further use of a
// record whose targets are unchanged notes nothing new but the use counts
// and the ranges of the tracked targets in its block: every other step of
// noteVarUse (the function as a user, whether the variable is tracked) was
// taken at the first and gives the same answer within the walk.
void noteTargets(FlowBlock *block, const PointerInfo *info, ExprNode *writer, bool maybe) {
    const PointerSet &targets = info->targets;
    if (!block || !block->owner) {
        for (const PointerInfo *t : targets)
            if (t->sym) noteVarUse(block, t->sym, writer, maybe);
        return;
    }
    FuncFlow &flow = *block->owner;
    FuncFlow::TargetReads &r = flow.targetReads[info];
    if (!r.valid || !sameTargets(r, info)) {
        settleReads(r);
        r.valid = true;
        takeTargets(r, info);
        r.syms.clear();
        for (const PointerInfo *t : targets)
            if (t->sym) {
                r.syms.push_back(t->sym);
                noteVarUse(block, t->sym, writer, maybe);
            }
        r.trackedCount = static_cast<std::size_t>(-1);
    } else {
        ++r.reads;
        if (r.trackedCount == flow.tracked.size()) {
            for (Symbol *s : r.trackedSyms) findOrMakeRange(block, s);
            return;
        }
        for (Symbol *s : r.syms) trackVar(flow, block, s);
    }
    r.trackedSyms.clear();
    for (Symbol *s : r.syms)
        if (isTracked(flow, s)) r.trackedSyms.push_back(s);
    r.trackedCount = flow.tracked.size();
}

// The rescan of a read or write through a record: only the targets that
// have a range have anything to update.
void rescanTargets(FlowBlock *block, const PointerInfo *info, ExprNode *writer, bool maybe) {
    if (!block || !block->owner) return;
    FuncFlow &flow = *block->owner;
    FuncFlow::TargetRanges &r = flow.targetRanges[info];
    if (r.rangedCount != flow.rangedVars.size() || !sameTargets(r, info)) {
        r.rangedCount = flow.rangedVars.size();
        takeTargets(r, info);
        r.syms.clear();
        for (const PointerInfo *t : info->targets)
            if (t->sym && flow.rangedVars.count(t->sym) != 0) r.syms.push_back(t->sym);
    }
    for (Symbol *s : r.syms)
        if (LiveRange *l = block->range(s)) rescanRange(block, l, writer, maybe);
}

void recordTargets(WalkCtx &w, ExprNode *pointer, ExprNode *writer, bool conditional) {
    if (!pointer || !pointer->targets) return;
    const PointerInfo *info = static_cast<PointerInfo *>(pointer->targets);
    int named = 0;
    for (const PointerInfo *t : info->targets)
        if (t->sym && ++named > 1) break;
    const bool maybe = named > 1 || conditional;
    if (w.rescan) rescanTargets(w.block, info, writer, maybe);
    else noteTargets(w.block, info, writer, maybe);
}

ExprNode *useWalk(void *ctx, ExprNode *node, bool conditional, bool, bool) {
    WalkCtx &w = *static_cast<WalkCtx *>(ctx);
    if (node->op == OP_ID) {
        if (node->sym) record(w, node->sym, nullptr, false);
        return node;
    }
    if (node->op == OP_DEREF && node->left) {
        recordTargets(w, node->left, nullptr, conditional);
        return node;
    }
    if (isAssignOp(node->op) && node->left) {
        ExprNode *l = node->left;
        if (l->op == OP_ID && l->sym) {
            record(w, l->sym, node, conditional);
            return nullptr;
        }
        if (l->op == OP_BITFIELD && l->left && l->left->op == OP_ID && l->left->sym) {
            record(w, l->left->sym, node, true);
            return nullptr;
        }
        if (l->op == OP_DEREF && l->left) {
            recordTargets(w, l->left, node, conditional);
        }
    }
    return node;
}

void walkUses(FlowBlock *block, ExprNode *stmt, bool rescan) {
    WalkCtx w{block, rescan};
    walkTree(kWalkRightNodeLeft, &w, stmt, useWalk, false, false, false);
}

FlowBlock *newBlock(FuncFlow &flow) {
    static uint64_t made = 0;
    flow.store.push_back(std::make_unique<FlowBlock>());
    FlowBlock *b = flow.store.back().get();
    b->serial = ++made;
    b->owner = &flow;
    if (!flow.firstMade) flow.firstMade = b;
    return b;
}

RegisterSet *allRegs() { return regSet(kAllReg); }

// The registers a statement changes joined into a set: a statement whose
// set the matcher never made changes none.
void joinStmtRegs(RegisterSet *&into, const ExprNode *stmt) {
    if (!stmt) return;
    if (!into) into = regset_new();
    if (RegisterSet *used = nodeUsedRegs(stmt)) set_union(into, used);
}

// The registers that are live across statements: parameters kept in their
// arrival registers.
RegisterSet *&liveRegs() {
    static RegisterSet *live = nullptr;
    return live;
}

}  // namespace

LiveRange *FlowBlock::range(Symbol *var) const {
    const auto &slots = slotsOf(this);
    auto it = slots.find(var);
    return it == slots.end() ? nullptr : rangeAt(it->second);
}

FuncFlow &funcFlow(Symbol *func) {
    auto &slot = flows()[func];
    if (!slot) {
        slot = std::make_unique<FuncFlow>();
        slot->func = func;
    }
    return *slot;
}

void flow_reset() {
    // A new run: the node pool may have been reset already, so the trees
    // are dropped with the records rather than given back.
    flows().clear();
    liveRegs() = nullptr;
}

FlowBlock *resolveLabel(FuncFlow &flow, uint32_t label) {
    auto it = flow.labelBlock.find(label);
    if (it == flow.labelBlock.end()) return nullptr;
    FlowBlock *b = it->second;
    for (int guard = 0; b && b->alias && guard < 100000; ++guard) b = b->alias;
    return b;
}

RegisterSet *stmtChangedRegs(ExprNode *stmt) { return stmt ? nodeUsedRegs(stmt) : nullptr; }

void freeBlock(FlowBlock *block) {
    if (!block) return;
    for (ExprNode *s : block->stmts) freeTree(s);
    block->stmts.clear();
    block->ranges.clear();
    block->rangeSlots.clear();
    block->succs.clear();
    block->preds.clear();
    block->edges.clear();
    if (block->regs) {
        set_free(block->regs);
        block->regs = nullptr;
    }
}

bool isTrackedCandidate(Symbol *sym) {
    if (!sym || isArrayOrFunction(sym->type)) return false;
    if (sym->flags & (SF_ABSOLUTE | SF_NO_PREFIX)) return false;
    if ((sym->locFlags & 0x10) || volatileType(sym->type)) return false;
    if (sym->storage == 1 || sym->storage == 2) return true;
    // A global only once the pointer analysis tells which pointers reach it.
    return (sym->storage == 4 || sym->storage == 5) && sym->users.size() == 1 && gen.pointGraphCompleted &&
           !(sym->locFlags & 0x100);
}

void noteUser(Symbol *sym, Symbol *func) {
    if (!sym || !func) return;
    // The uses of a variable come function by function: the last user is
    // the one asked about nearly always.
    if (!sym->users.empty() && sym->users.back() == func) return;
    if (std::find(sym->users.begin(), sym->users.end(), func) != sym->users.end()) return;
    sym->users.push_back(func);
    if (std::find(sym->dependents.begin(), sym->dependents.end(), func) == sym->dependents.end())
        sym->dependents.push_back(func);
}

void noteVarUse(FlowBlock *block, Symbol *var, ExprNode *, bool) {
    ++var->useCount;
    if (!block || !block->owner) return;
    FuncFlow &flow = *block->owner;
    noteUser(var, flow.func);
    trackVar(flow, block, var);
}

void rescanVarUse(FlowBlock *block, Symbol *var, ExprNode *writer, bool maybe) {
    LiveRange *l = block ? block->range(var) : nullptr;
    if (l) rescanRange(block, l, writer, maybe);
}

void rescanRange(FlowBlock *block, LiveRange *l, ExprNode *writer, bool maybe) {
    Symbol *var = l->var;
    int16_t at = static_cast<int16_t>(block->stmtIndex);
    // A write narrower than the variable leaves the rest of it alive.
    if (writer && nodeSize(writer) != typeSize(var->type)) maybe = true;
    if (l->uses++ == 0) {
        l->firstUse = at;
        if (!maybe && writer && writer->op == OP_ASSIGN) l->blockFlags |= LR_DEAD_ENTRY;
    }
    l->lastUse = at;
    if (!writer) {
        l->blockFlags |= LR_READ;
        return;
    }
    l->lastWrite = l->lastUse;
    if (maybe) {
        if (!(l->blockFlags & LR_MAYBE_WRITE)) {
            l->firstWrite = at;
            l->blockFlags |= LR_MAYBE_WRITE;
            l->blockFlags &= ~LR_FULL_WRITE;
        }
    } else {
        if (!(l->blockFlags & LR_FULL_WRITE)) {
            l->firstWrite = at;
            l->blockFlags |= LR_FULL_WRITE;
        }
        TypeNode *t = typeUnqual(var->type);
        if (writer->op == OP_ASSIGN && writer->left && writer->left->op == OP_ID && writer->right &&
            writer->right->op == OP_CONST && !(t && t->kind == TK_STRUCT)) {
            l->flowFlags |= LR_CONST_EXIT;
            l->exitConst = writer->right->value;
            return;
        }
    }
    l->flowFlags &= ~LR_CONST_EXIT;
    if (writer->op != OP_ASSIGN) l->blockFlags |= LR_READ;
}

void rescanStatement(FlowBlock *block, ExprNode *stmt) { walkUses(block, stmt, true); }

void closeBlock(FuncFlow &flow) {
    FlowBlock *b = flow.cur;
    if (!b) b = flow.cur = newBlock(flow);
    b->index = flow.blocksClosed++;
    if (b->regs) set_free(b->regs);
    b->regs = regset_new();
    if (flow.clobbered) set_union(b->regs, flow.clobbered);
    flow.blocks.push_back(b);
    if (b->label == 0) b->label = newLabel();
    flow.labelBlock[b->label] = b;
    if (flow.clobbered) set_clear(flow.clobbered);
    flow.open = false;
    flow.cur = newBlock(flow);
}

namespace {

// The registers a statement may use: every available one not live across
// it. The caller frees the set.
RegisterSet *freeStmtRegs() {
    RegisterSet *&live = liveRegs();
    if (!live) live = regset_new();
    RegisterSet *avail = regset_new();
    RegisterSet *all = regmodel().availRegs;
    set_union(avail, all && !set_empty(all) ? all : allRegs());
    set_diff(avail, live);
    return avail;
}

// True when the rules cover the statement with the registers not live.
bool coversStmt(ExprNode *stmt) {
    if (stmt->op == OP_EMPTY) return true;
    RegisterSet *avail = freeStmtRegs();
    bool ok = tryMatch(stmt, ruletab::kStatementGoal, avail) == 0 && !coveredByErrorRule(stmt);
    set_free(avail);
    return ok;
}

// An op-assign that the known values of the flow rounds made (x = x * 3 + v
// with v known zero became x *= 3) and that no rule covers, where the
// first expansion would have built it in other statements: as the plain
// store x = x op y, when a rule covers that and x reads without effects.
ExprNode *plainUncoveredOpAssign(ExprNode *s) {
    const int plain = ic_op_plain(static_cast<int>(s->op));
    if (plain == OP_NONE || !s->left || !s->right || s->left->op != OP_ID || nodeEffects(s->left) != 0 ||
        treeHasVolatile(s->left) || coversStmt(s))
        return s;
    ExprNode *value = newOpNode(static_cast<uint32_t>(plain), copyTree(s->left), copyTree(s->right));
    value->type = s->type;
    ExprNode *store = newOpNode(OP_ASSIGN, copyTree(s->left), value);
    store->type = s->type;
    store->flags = s->flags;
    store->srcLine = s->srcLine;
    store->srcFile = s->srcFile;
    store->comment = s->comment;
    if (!coversStmt(store)) {
        freeTree(store);
        return s;
    }
    freeTree(s);
    return store;
}

}  // namespace

bool coverStatement(FuncFlow &flow, ExprNode *stmt, const std::vector<Symbol *> *params, FlowBlock *) {
    if (!stmt || stmt->op == OP_EMPTY) return false;
    RegisterSet *avail = freeStmtRegs();
    RegisterSet *live = liveRegs();
    bool covered = false;
    for (;;) {
        if (tryMatch(stmt, ruletab::kStatementGoal, avail) == 0) {
            if (flow.func) joinStmtRegs(flow.func->usedRegs, stmt);
            covered = true;
            break;
        }
        // One register class: free a parameter kept in a register that the
        // covering needed, and try again.
        RegisterSet *needed = regmodel().missingRegs;
        Symbol *freed = nullptr;
        if (params && needed) {
            for (Symbol *p : *params) {
                if (p->reg && (p->locFlags & LF_STATE_MASK) == LF_IN_REGISTER && set_intersects(regSet(p->reg), needed)) {
                    freed = p;
                    break;
                }
            }
        }
        if (!freed) break;
        set_union(avail, regSet(freed->reg));
        set_diff(live, regSet(freed->reg));
        freed->reg = 0;
        freed->locFlags = (freed->locFlags & ~LF_STATE_MASK) | LF_MEMORY_STATE;
    }
    set_free(avail);
    return covered;
}

ExprNode *markCallPath(ExprNode *node) {
    while (node) {
        uint32_t props = ic_op_props(static_cast<int>(node->op));
        uint32_t arity = props & OPP_ARITY;
        if (arity == OPP_UNARY) {
            node = node->left;
            continue;
        }
        if (arity != OPP_BINARY) return nullptr;
        if ((props & (OPP_WALK_FLAG | OPP_SIDE_EFFECT)) == (OPP_WALK_FLAG | OPP_SIDE_EFFECT)) return node;
        if ((node->flags & 0x80000) || node->op == OP_CONV) {
            ExprNode *found = markCallPath(node->left);
            if (found && node->op != OP_CONV) node->flags |= 0x80;
            return found;
        }
        ExprNode *found = markCallPath(node->right);
        if (found) node->flags |= 0x100;
        return found;
    }
    return nullptr;
}

void buildFlowBlocks(FuncFlow &flow) {
    for (FlowBlock *b : flow.blocks) freeBlock(b);
    if (flow.cur) freeBlock(flow.cur);
    // The blocks of the last build go (those the flow rounds dropped too):
    // nothing holds them past a new build but the function record, which
    // the compilation gives the new blocks.
    for (const std::unique_ptr<FlowBlock> &b : flow.store) freeBlock(b.get());
    flow.store.clear();
    flow.targetReads.clear();
    flow.targetRanges.clear();
    flow.rangedVars.clear();
    flow.blocks.clear();
    flow.labelBlock.clear();
    flow.allocFailures.clear();
    flow.tracked.clear();
    flow.excluded.clear();
    flow.cur = nullptr;
    flow.open = false;
    flow.blocksClosed = 0;
    flow.firstMade = nullptr;
    if (!flow.clobbered) flow.clobbered = regset_new();
    set_clear(flow.clobbered);
    Symbol *fn = flow.func;
    if (!fn || flow.statements.empty()) return;

    layoutParams(fn);
    RegisterSet *&live = liveRegs();
    if (!live) live = regset_new();
    set_clear(live);
    // No variable is kept in a register across statements: a parameter that
    // arrives in a register is stored in its home at entry by the function's
    // code generation.
    for (Symbol *p : fn->params) {
        p->reg = 0;
        p->locFlags = (p->locFlags & ~LF_STATE_MASK) | LF_MEMORY_STATE;
    }
    for (ExprNode *s : flow.statements) findNode(s, &flow.excluded, addressTaken);
    flow.splitTemps.newRound();

    for (ExprNode *&s : flow.statements) {
        if (!s) continue;
        Vector *list = vec_new();
        // The statement is taken over (its entry left null): the blocks
        // hold what becomes of it, and the prepared trees go one by one.
        bool failed = expandAssign(std::exchange(s, nullptr), list);
        if (failed) alert_report_once(kMsgExpandFailed);
        else if (vec_size(list) == 0) alert_report_once(kMsgNoStatement);
        // Statements that no rule covers as they stand are split first.
        std::vector<ExprNode *> stmts;
        for (unsigned i = 0; i < vec_size(list); ++i) {
            auto *e = static_cast<ExprNode *>(vec_get(list, i));
            e = simplifyTree(e);
            if (e) splitUncovered(e, coversStmt, flow.splitTemps, stmts);
        }
        for (ExprNode *e : stmts) {
            if (!flow.cur) {
                flow.cur = newBlock(flow);
            }
            FlowBlock *b = flow.cur;
            if (!flow.open) {
                // Bank bits known at entry come from the emission's tracker.
                b->entryKnown = flow.entryKnown;
                b->entryValues = flow.entryValues;
            }
            coverStatement(flow, e, &fn->params, b);
            if (e->op != OP_JUMP) {
                RegisterSet *d = regset_new();
                if (RegisterSet *c = stmtChangedRegs(e)) set_union(d, c);
                RegisterSet *x = regset_new();
                set_union(x, d);
                set_symdiff(x, flow.clobbered);
                if (flow.open && !set_empty(x) && set_intersects(x, allRegs())) {
                    closeBlock(flow);
                    b = flow.cur;
                }
                set_union(flow.clobbered, d);
                set_free(d);
                set_free(x);
            }
            if (!flow.open) {
                b->line = e->srcLine;
                b->file = e->srcFile;
            }
            walkUses(b, e, false);
            // A label that names a symbol (a function's entry) is no block
            // boundary: it stays a statement.
            uint32_t kind = e->op;
            if ((kind == OP_LABEL || kind == OP_LABEL_END) && (!e->left || e->left->op != OP_CONST)) kind = OP_NONE;
            switch (kind) {
            case OP_JUMP_IF:
            case OP_JUMP:
            case OP_JUMP_END:
            case OP_SWITCH:
                b->stmts.push_back(e);
                b->lastLine = e->srcLine;
                flow.open = true;
                closeBlock(flow);
                break;
            case OP_LABEL:
                if (flow.open) {
                    closeBlock(flow);
                    b = flow.cur;
                }
                b->lastLine = e->srcLine;
                b->label = e->left ? static_cast<uint32_t>(e->left->value) : 0;
                b->comment = e->comment;
                b->line = e->srcLine;
                b->file = e->srcFile;
                flow.open = true;
                freeTree(e);
                break;
            case OP_LABEL_END:
                if (flow.open) {
                    closeBlock(flow);
                    b = flow.cur;
                }
                b->line = e->srcLine;
                b->file = e->srcFile;
                b->lastLine = e->srcLine;
                b->label = e->left ? static_cast<uint32_t>(e->left->value) : 0;
                flow.endLine = e->srcLine;
                freeTree(e);
                flow.open = true;
                closeBlock(flow);
                break;
            default:
                b->stmts.push_back(e);
                b->lastLine = e->srcLine;
                flow.open = true;
                break;
            }
            joinStmtRegs(fn->usedRegs, e);
            // A statement kept in its block is covered again by each run of
            // the function's code (a label or end mark went back above).
            if (kind != OP_LABEL && kind != OP_LABEL_END) releaseTreeLabels(e);
        }
        vec_free(list);
    }
    if (flow.cur && !flow.open) {
        freeBlock(flow.cur);
        flow.cur = nullptr;
    } else if (flow.cur && flow.open) {
        closeBlock(flow);
        freeBlock(flow.cur);
        flow.cur = nullptr;
    }
    for (auto &entry : flow.targetReads) settleReads(entry.second);
    flow.targetReads.clear();
    rebuildRanges(flow);
}

void releaseFlowBlocks(FuncFlow &flow) {
    // Freeing a tree marks the trees as changed; nothing that reads that
    // mark follows the final writing of a function.
    const bool changed = gen.treeChanged;
    for (const std::unique_ptr<FlowBlock> &b : flow.store) freeBlock(b.get());
    gen.treeChanged = changed;
    flow.store.clear();
    flow.store.shrink_to_fit();
    flow.blocks.clear();
    flow.blocks.shrink_to_fit();
    flow.labelBlock.clear();
    flow.allocFailures.clear();
    flow.cur = nullptr;
    flow.firstMade = nullptr;
    flow.open = false;
    // The pool is only walked when that gives back a good part of it; the
    // pages then freed (the slabs, the blocks, their trees) go back to the
    // system, so that the memory the text passes of a long function take
    // next does not come on top of them.
    constexpr unsigned kWorthFreeing = 4096;
    if (nodeFreeCount() >= kWorthFreeing && nodeFreeCount() >= nodeRecordsHeld() / 2) {
        nodePoolFree();
        os_release_free_memory();
    }
}

void rebuildRanges(FuncFlow &flow) {
    for (FlowBlock *b : flow.blocks) {
        b->ranges.clear();
        for (Symbol *v : flow.tracked) b->ranges.push_back(findOrMakeRange(b, v));
    }
}

bool computeBlockRegs(FlowBlock *b) {
    if (!b || b->stmts.empty() || !b->owner) return false;
    FuncFlow &flow = *b->owner;
    RegisterSet *&live = liveRegs();
    if (!live) live = regset_new();
    set_clear(live);
    for (Symbol *v : flow.tracked) {
        v->reg = 0;
        v->locFlags = (v->locFlags & ~LF_STATE_MASK) | LF_MEMORY_STATE;
    }
    RegisterSet *collected = regset_new();
    std::vector<ExprNode *> kept;
    for (ExprNode *s : b->stmts) {
        gen.curSrcLine = s->srcLine;
        if (s->srcFile) gen.curSrcFile = s->srcFile;
        s = simplify(s);
        if (!s) continue;
        s = plainUncoveredOpAssign(s);
        // The known values that the flow rounds put in may leave a statement
        // that no rule covers (x |= 0 leaves a bare read of x).
        std::vector<ExprNode *> parts;
        splitUncovered(s, coversStmt, flow.splitTemps, parts, true);
        for (ExprNode *p : parts) {
            kept.push_back(p);
            coverStatement(flow, p, nullptr, b);
            if (RegisterSet *c = stmtChangedRegs(p)) set_union(collected, c);
            // Each run of the function's code covers the statement again.
            releaseTreeLabels(p);
        }
    }
    b->stmts = std::move(kept);
    set_union(collected, live);
    if (!b->regs || !set_equal(collected, b->regs)) {
        if (b->regs) set_free(b->regs);
        b->regs = collected;
    } else {
        set_free(collected);
    }
    return false;
}
