#include "banktrack.h"

#include "callgraph.h"

#include "exprnode.h"
#include "genmar.h"
#include "icode.h"
#include "symtypes.h"
#include "wpp.h"

namespace {
BankTracker g_bank;
}  // namespace

BankTracker &banktracker() { return g_bank; }
void banktracker_reset() { g_bank = BankTracker(); }

void bankSetBits(uint32_t mask, uint32_t values) {
    g_bank.touched = true;
    g_bank.used |= mask;
    g_bank.known |= mask;
    g_bank.changed |= mask;
    g_bank.values = (g_bank.values & ~mask) | (values & mask);
}

void bankForget(uint32_t mask) {
    g_bank.touched = true;
    g_bank.used |= mask;
    g_bank.changed |= mask;
    g_bank.known &= ~mask;
}


bool bankKnown(uint32_t mask) {
    g_bank.touched = true;
    g_bank.used |= mask;
    return (g_bank.known & mask) == mask;
}

uint32_t bankValue(uint32_t mask) {
    g_bank.touched = true;
    return g_bank.values & g_bank.known & mask;
}

void bankSetEntry(Symbol *func, uint32_t mask, uint32_t values) {
    g_bank.touched = true;
    g_bank.used |= mask;
    if (func != nullptr) {
        func->bankEntryKnown = mask;
        func->bankEntryValues = values;
    }
}

uint32_t bankCommonKnown(uint32_t known1, uint32_t values1, uint32_t known2, uint32_t values2) {
    return known1 & known2 & (values2 ^ ~values1);
}

namespace {
bool isCall(const ExprNode *n) { return n != nullptr && (n->op == OP_CALL || n->op == OP_CALLZAP); }

BankCallLog *g_callLog = nullptr;

void enterCallee(Symbol *f, uint32_t known, uint32_t values) {
    if (!f->bankVisited) {
        f->bankVisited = true;
        f->bankEntryKnown = known;
        f->bankEntryValues = values;
    } else {
        f->bankEntryKnown &= known & ~(f->bankEntryValues ^ values);
    }
}
}  // namespace

BankCallLog *bankLogCalls(BankCallLog *log) {
    BankCallLog *previous = g_callLog;
    g_callLog = log;
    return previous;
}

void bankReplayCalls(const BankCallLog &log) {
    for (const BankCallLog::Entered &e : log.entered) {
        for (Symbol *f : e.targets) {
            enterCallee(f, e.known, e.values);
        }
    }
}

bool bankReadsHold(const BankCallLog &log) {
    for (const BankCallLog::Read &r : log.reads) {
        const Symbol *f = r.callee;
        if (f->bankExitKnown != r.exitKnown || f->bankExitValues != r.exitValues || f->bankUnchanged != r.unchanged) {
            return false;
        }
    }
    return true;
}

void bankAtCall(ExprNode *call) {
    if (!gen.dryRun || !g_bank.touched || !isCall(call) || wpp().phase <= 4) {
        return;
    }
    std::vector<Symbol *> targets = callTargets(call);
    for (Symbol *f : targets) {
        enterCallee(f, g_bank.known, g_bank.values);
    }
    if (g_callLog != nullptr) {
        g_callLog->entered.push_back({std::move(targets), g_bank.known, g_bank.values});
    }
}

void bankAfterCall(ExprNode *call) {
    if (!g_bank.touched || !isCall(call)) {
        return;
    }
    std::vector<Symbol *> targets = callTargets(call);
    if (targets.empty()) {
        return;
    }
    uint32_t unchanged = ~0u;
    for (Symbol *f : targets) {
        unchanged &= f->bankUnchanged;
        if (g_callLog != nullptr) {
            g_callLog->reads.push_back({f, f->bankExitKnown, f->bankExitValues, f->bankUnchanged});
        }
    }
    // The exit state all targets agree on.
    uint32_t exitKnown = targets[0]->bankExitKnown;
    uint32_t exitValues = targets[0]->bankExitValues;
    for (Symbol *f : targets) {
        exitKnown &= bankCommonKnown(f->bankExitKnown, f->bankExitValues, exitKnown, exitValues);
    }
    uint32_t keptKnown = g_bank.known & unchanged;
    g_bank.known = keptKnown;
    g_bank.changed |= ~unchanged;
    uint32_t gained = exitKnown & ~keptKnown;
    g_bank.known |= gained;
    g_bank.values = (g_bank.values & ~gained) | (exitValues & gained);
}
