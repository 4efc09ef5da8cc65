// The facts that the instruction selection, the emission and the entry code
// read of records that other phases own (symbols' regions and registers,
// frame symbols, data lists, pointer-target records, the bank tracker),
// installed in their hook tables once per run.
#include <algorithm>
#include "asmwriter.h"
#include "banksel.h"
#include "banktrack.h"
#include "callgraph.h"
#include "datadef.h"
#include "datalayout.h"
#include "emit.h"
#include "exprnode.h"
#include "funcentry.h"
#include "funcsyms.h"
#include "pcreader.h"
#include "genmar.h"
#include "matcher.h"
#include "pointers.h"
#include "predicates.h"
#include "regions.h"
#include "simplify.h"
#include "switchlow.h"
#include "symtypes.h"
#include "targetmem.h"
#include "treewalk.h"
#include "wpp.h"

namespace {

RegionFacts regionFacts(const Symbol *s) {
    RegionFacts f;
    if (s == nullptr || s->region == nullptr) {
        return f;
    }
    const MemoryRegion *r = s->region;
    f.exists = true;
    f.bank = r->bank;
    f.space = r->space;
    f.flags = r->flags;
    f.name = r->name != nullptr ? r->name : "";
    return f;
}

unsigned symRegister(const Symbol *s) {
    return s != nullptr && (s->locFlags & LF_STATE_MASK) == LF_IN_REGISTER ? s->reg : 0;
}

PointerInfo *nodeTargets(const ExprNode *n) { return n != nullptr ? static_cast<PointerInfo *>(n->targets) : nullptr; }

}  // namespace

void installPhaseHooks() {
    PredicateHooks &p = predicateHooks();
    p.symRegion = regionFacts;
    p.symAddress = [](const Symbol *s) -> uint32_t { return s->address; };
    p.symOffset = [](const Symbol *s) -> int32_t { return static_cast<int16_t>(s->offset); };
    p.symRegister = symRegister;
    p.funcParamSym = [](const Symbol *f) -> const Symbol * { return funcParamSym(const_cast<Symbol *>(f)); };
    p.bitOffset = [](const Symbol *m) -> unsigned { return m->bitOffset; };
    p.bitWidth = [](const Symbol *m) -> unsigned { return m->bitWidth; };
    p.targetFlags = [](const ExprNode *n, uint32_t &flags) {
        PointerInfo *info = nodeTargets(n);
        if (info == nullptr) {
            return false;
        }
        // Classified afresh: a record that no pointer variable holds (the
        // value read through a pointer to pointers) is classified by
        // nothing else, and its targets' banks may have moved since.
        (void)pointerSize(info, n->type);
        flags = info->classFlags;
        return true;
    };
    p.targetSymbol = [](const ExprNode *n) -> const Symbol * {
        PointerInfo *info = nodeTargets(n);
        if (info == nullptr) {
            return nullptr;
        }
        // the first target that is a symbol, without listing them all
        for (PointerInfo *t : info->targets)
            if (t->sym != nullptr) return t->sym;
        return nullptr;
    };
    p.treeEqual = treeEqual;
    p.operandsOverlap = [](const ExprNode *n) { return operandsOverlap(const_cast<ExprNode *>(n)); };

    EntryFacts &e = entryfacts();
    e.refCount = [](const Symbol *s) -> uint32_t { return s->useCount; };
    e.levelsRequired = [](const Symbol *f) -> unsigned { return f->stackUse + f->calleeStackNeed - f->stackBase; };
    e.stackDepth = [](const Symbol *f) -> unsigned { return f->stackDepth; };
    e.levelsBelow = [](const Symbol *f) -> unsigned {
        return f->calleeStackNeed > f->stackBase ? f->calleeStackNeed - f->stackBase : 0;
    };
    e.frameBytes = [](const Symbol *f) -> uint32_t { return f->autoSize + f->tempSize; };
    e.wArgOffset = [](const Symbol *f) -> int { return f->wArgOffset; };
    e.usedRegs = [](Symbol *f) -> RegisterSet * { return f->usedRegs; };
    // A function of this program passed to another module, or a library
    // module's function that other modules call by name: called there with
    // a hardware call.
    e.calledFromOutside = [](const Symbol *f) {
        const auto has = [f](const std::vector<Symbol *> &v) { return std::find(v.begin(), v.end(), f) != v.end(); };
        return has(wpp().passedOut) || has(wpp().libraryRoots);
    };
    // The functions that one call through a pointer may reach together with
    // f: the functions that share f's parameter area for such calls, and the
    // other targets of every pointer node that reaches f (not f's own
    // callees, which would hand a jump-table return down the whole chain).
    e.coTargets = [](Symbol *f, std::vector<Symbol *> &out) {
        for (Symbol *m : f->paramGroup) {
            if (m != f && !(m->locFlags & LF_UNREACHED) && std::find(out.begin(), out.end(), m) == out.end()) {
                out.push_back(m);
            }
        }
        if (f->cgNode == nullptr) {
            return;
        }
        for (CallGraphNode *p : callGraphNodes()) {
            if (!(p->flags & CGN_POINTER)) {
                continue;
            }
            const bool reachesF = std::any_of(p->out.begin(), p->out.end(), [f](const CallEdge &e) {
                return e.label == CG_CALL && e.to == f->cgNode;
            });
            if (!reachesF) {
                continue;
            }
            for (const CallEdge &edge : p->out) {
                Symbol *t = edge.to->symbol;
                if (edge.label == CG_CALL && (edge.to->flags & CGN_FUNCTION) && t != f &&
                    std::find(out.begin(), out.end(), t) == out.end()) {
                    out.push_back(t);
                }
            }
        }
    };
    e.autoArea = funcAutoSym;
    e.paramArea = funcParamSym;

    EmitHooks &h = emitstate().hooks;
    h.symRegister = symRegister;
    // The matcher names the register of a variable kept in one (an operand
    // of kind "reg"), as the predicates do when they choose such a rule.
    matchcontext().symRegister = symRegister;
    h.switchText = lowerSwitch;
    h.emitLineDirective = emitLineDirective;
}

// The per-function facts that the hook tables keep as values.
void setHookFunction(Symbol *func) {
    predicateHooks().curFunc = func;
    predicateHooks().pointGraphCompleted = gen.pointGraphCompleted;
    predicateHooks().family = targetmodel().family;
}

