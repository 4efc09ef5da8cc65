// The whole-program phase: the call graph (depths, cycles, interrupt
// levels), the compiled stack (frames of functions that can be active
// together never overlap), and the bank tracker across calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_set>
#include <random>
#include <string>
#include <vector>

#include "alert.h"
#include "banktrack.h"
#include "callgraph.h"
#include "datalayout.h"
#include "exprnode.h"
#include "genmar.h"
#include "icode.h"
#include "regions.h"
#include "stringcache.h"
#include "symtypes.h"
#include "wpp.h"

namespace wpp_test {

namespace {

std::vector<std::string> g_lines;
void capture(const char *line) { g_lines.emplace_back(line); }

struct WppRun {
    WppRun() {
        gen_reset();
        symReset();
        g_lines.clear();
        alert_set_limit(100000);
        alert_set_output_hook(capture);
    }
    ~WppRun() { alert_set_output_hook(nullptr); }

    Symbol *func(const char *name) {
        Symbol *f = symNew(sc_intern(name));
        f->type = typeDerive(parseTypeString("v"), TK_FUNCTION);
        f->asmName = f->labelName = f->name;
        f->storage = 4;
        f->serial = ++serial;
        symInsert(f);
        callGraphNode(f);
        return f;
    }
    uint32_t serial = 0;
};

void call(Symbol *from, Symbol *to) { cgAddEdge(callGraphNode(from), callGraphNode(to), CG_CALL); }

bool reported(const char *number) {
    for (const std::string &l : g_lines) {
        if (l.find(number) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(CallGraph, DepthsOrderAndCycles) {
    WppRun run;
    Symbol *m = run.func("_main");
    Symbol *a = run.func("_a");
    Symbol *b = run.func("_b");
    Symbol *c = run.func("_c");
    call(m, a);
    call(m, c);
    call(a, b);
    call(b, c);
    std::vector<CallGraphNode *> order = cgSort(m->cgNode, CG_CALL, true);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.front(), m->cgNode);  // deepest first: the root
    EXPECT_EQ(order.back(), c->cgNode);
    EXPECT_EQ(m->cgNode->depth, 3u);      // the longest path, not the shortest
    EXPECT_EQ(b->cgNode->depth, 1u);
    EXPECT_EQ(c->cgNode->flags & CGN_ON_CYCLE, 0);
    call(c, a);  // recursion: a -> b -> c -> a
    cgSort(m->cgNode, CG_CALL, true);
    EXPECT_NE(a->cgNode->flags & CGN_ON_CYCLE, 0);
    EXPECT_EQ(m->cgNode->flags & CGN_ON_CYCLE, 0);
    // ARG edges are followed only when the mask asks for them.
    Symbol *d = run.func("_d");
    cgAddEdge(c->cgNode, d->cgNode, CG_ARG);
    EXPECT_EQ(cgSort(m->cgNode, CG_CALL, true).size(), 4u);
    EXPECT_EQ(cgSort(m->cgNode, 0, true).size(), 5u);
}

TEST(CallGraph, FunctionAfterThePointerAnalysis) {
    WppRun run;
    Symbol *late = run.func("_late");
    gen.pointGraphCompleted = true;
    EXPECT_NE(new_func(late), nullptr);
    gen.pointGraphCompleted = false;
    EXPECT_TRUE(reported("(3509)"));
    EXPECT_TRUE(alert_failed());
}

TEST(CallGraph, InterruptLevels) {
    WppRun run;
    Symbol *isr = run.func("_isr");
    isr->type = typeQualify(isr->type, 0x10);
    gen.curLevelMask = 1;
    intLevelAdd(isr);
    ASSERT_EQ(wpp().intLevels.size(), 1u);
    EXPECT_EQ(wpp().intLevels[0]->level, 1u);
    EXPECT_STREQ(wpp().intLevels[0]->name, "i1");
    EXPECT_EQ(isr->useCount, 1u);
    // A level above 2 is reported and still grouped.
    Symbol *high = run.func("_high");
    gen.curLevelMask = 1u << 3;
    intLevelAdd(high);
    EXPECT_TRUE(reported("1179"));
    // Two levels at once are reported.
    Symbol *both = run.func("_both");
    gen.curLevelMask = 6;
    intLevelAdd(both);
    EXPECT_TRUE(reported("692"));
    gen.curLevelMask = 1;
}

// A function called from main and from the interrupt function is reached
// from both roots: its level mask holds both levels.
TEST(CallGraph, LevelMasksFollowTheRoots) {
    WppRun run;
    Symbol *m = run.func("_main");
    Symbol *isr = run.func("_isr");
    isr->type = typeQualify(isr->type, 0x10);
    Symbol *shared = run.func("_shared");
    Symbol *only = run.func("_only");
    call(m, shared);
    call(m, only);
    call(isr, shared);
    intLevelAdd(isr);
    gen.curLevelMask = 1;
    walkCallGraph(clearLevelMask, 12, CG_CALL);
    walkCallGraph(setLevelMask, 12, CG_CALL);
    EXPECT_EQ(shared->levelMask, 3);
    EXPECT_EQ(only->levelMask, 1);
    EXPECT_EQ(isr->levelMask, 2);
    EXPECT_EQ(gen.curLevelMask, 1u);
}

// A function with a copy per level: code of one level reaches its copy;
// code that runs at several levels at once reaches the highest level's,
// reported once at the function's declaration; a function without copies
// is itself at any mask. Leaf or not follows the call graph's edges.
TEST(CallGraph, LevelCopiesAndLeaves) {
    WppRun run;
    Symbol *f = run.func("_f");
    Symbol *copy = run.func("i1_f");
    Symbol *plain = run.func("_plain");
    f->srcFile = "t.c";
    f->srcLine = 7;
    f->levelCopies = {f, copy};
    copy->levelCopies = f->levelCopies;
    const int level = alert_set_level(0);
    alert_set_pre_hook([] { alert_set_position(gen.curSrcFile, &gen.curSrcLine, nullptr, nullptr); });
    gen.curSrcFile = "u.c";
    gen.curSrcLine = 30;
    EXPECT_EQ(symForLevel(f, 1), f);
    EXPECT_EQ(symForLevel(f, 2), copy);
    EXPECT_FALSE(reported("1392"));
    EXPECT_EQ(symForLevel(f, 3), copy);
    EXPECT_EQ(symForLevel(f, 3), copy);
    alert_set_pre_hook(nullptr);
    alert_set_level(level);
    EXPECT_STREQ(gen.curSrcFile, "u.c");  // the position is given back
    EXPECT_EQ(gen.curSrcLine, 30u);
    EXPECT_EQ(std::count_if(g_lines.begin(), g_lines.end(),
                            [](const std::string &l) { return l.find("t.c: 7: (1392)") != std::string::npos; }),
              1);
    EXPECT_EQ(symForLevel(plain, 3), plain);
    EXPECT_TRUE(isLeafFunction(plain));
    call(plain, f);
    EXPECT_FALSE(isLeafFunction(plain));
    EXPECT_FALSE(isLeafFunction(nullptr));
}

// Random call graphs: frames on one root-to-leaf path never overlap, and
// the region's figure is the need of the deepest path.
TEST(CompiledStack, FramesOnOnePathNeverShareAByte) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 40; ++round) {
        WppRun run;
        MemoryRegion region;
        region.name = "DATA";
        wpp().autoSpaces.push_back(&region);
        std::vector<Symbol *> funcs;
        int n = 2 + static_cast<int>(rng() % 9);
        for (int i = 0; i < n; ++i) {
            Symbol *f = run.func(i == 0 ? "_main" : sc_printf("_f%d", i));
            f->tempSize = rng() % 5;
            funcs.push_back(f);
        }
        // Edges only from lower to higher numbers: no recursion.
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                if (rng() % 3 == 0) {
                    call(funcs[static_cast<size_t>(i)], funcs[static_cast<size_t>(j)]);
                }
            }
        }
        allocCompiledStacks();
        auto slot = [](Symbol *f) { return f->cgNode->frameSlots.at(0); };
        // Every path from main: each callee's frame ends at or below its caller's start.
        uint32_t deepest = 0;
        std::function<void(Symbol *, uint32_t)> walk = [&](Symbol *f, uint32_t need) {
            need += f->tempSize;
            deepest = std::max(deepest, need);
            for (const CallEdge &e : f->cgNode->out) {
                Symbol *c = e.to->symbol;
                EXPECT_LE(slot(c).end(), slot(f).offset) << c->name << " under " << f->name << " round " << round;
                walk(c, need);
            }
        };
        walk(funcs[0], 0);
        EXPECT_EQ(region.autos, deepest) << "round " << round;
    }
}

// Two functions that never call each other share their frame memory.
TEST(CompiledStack, SiblingsOverlap) {
    WppRun run;
    MemoryRegion region;
    region.name = "DATA";
    wpp().autoSpaces.push_back(&region);
    Symbol *m = run.func("_main");
    Symbol *a = run.func("_a");
    Symbol *b = run.func("_b");
    Symbol *leaf = run.func("_leaf");
    a->tempSize = 3;
    b->tempSize = 5;
    leaf->tempSize = 2;
    call(m, a);
    call(m, b);
    call(a, leaf);
    call(b, leaf);
    allocCompiledStacks();
    EXPECT_EQ(a->cgNode->frameSlots[0].offset, 2u);
    EXPECT_EQ(b->cgNode->frameSlots[0].offset, 2u);
    EXPECT_EQ(region.autos, 7u);
    // A region too small for the temporaries is reported with the size.
    MemoryRegion small;
    small.name = "SMALL";
    small.size = 4;
    wpp().autoSpaces.assign(1, &small);
    for (Symbol *f : {m, a, b, leaf}) {
        f->cgNode->frameSlots.clear();
    }
    allocCompiledStacks();
    EXPECT_TRUE(reported("1358"));
}

TEST(BankTracker, StateAcrossCalls) {
    WppRun run;
    Symbol *f = run.func("_f");
    ExprNode *c = newOpNode0(OP_CALL);
    c->callee = f;
    BankTracker &b = banktracker();

    // The callee changes bit 0x20 only and leaves it set: the caller keeps
    // bit 0x40 and learns 0x20.
    f->bankUnchanged = ~0x20u;
    f->bankExitKnown = 0x20;
    f->bankExitValues = 0x20;
    bankSetBits(0x60, 0x40);
    bankAfterCall(c);
    EXPECT_TRUE(bankKnown(0x60));
    EXPECT_EQ(bankValue(0x60), 0x60u);

    // A callee that leaves nothing known: a select is needed after the call.
    f->bankUnchanged = 0;
    f->bankExitKnown = 0;
    bankAfterCall(c);
    EXPECT_FALSE(bankKnown(0x20));
    EXPECT_FALSE(bankKnown(0x40));

    // Two callers with different banks: the entry state keeps what they agree on.
    gen.dryRun = true;
    wpp().phase = 5;
    bankSetBits(0x60, 0x20);
    bankAtCall(c);
    bankSetBits(0x60, 0x60);
    bankAtCall(c);
    EXPECT_EQ(f->bankEntryKnown, 0x20u);
    EXPECT_EQ(f->bankEntryValues & f->bankEntryKnown, 0x20u);
    // Outside the allocation passes nothing is recorded.
    f->bankVisited = false;
    wpp().phase = 3;
    bankSetBits(0x60, 0);
    bankAtCall(c);
    EXPECT_EQ(f->bankEntryKnown, 0x20u);
    gen.dryRun = false;
    EXPECT_EQ(bankCommonKnown(0x3, 0x3, 0x6, 0x2), 0x2u);
    EXPECT_EQ(bankCommonKnown(0x3, 0x1, 0x6, 0x2), 0x0u);
    freeNode(c);
    b = BankTracker();
}

}  // namespace

// Parameters passed in memory stay in the parameter area, one after the
// other, and a second allocation moves nothing: only a parameter that
// arrives in W needs a home among the autos.
TEST(CompiledStack, MemoryParametersKeepTheirPlaces) {
    WppRun run;
    MemoryRegion region;
    region.name = "DATA";
    wpp().autoSpaces.push_back(&region);
    Symbol *m = run.func("_main");
    Symbol *f = run.func("_f");
    call(m, f);
    for (const char *name : {"_sa", "_sb"}) {
        Symbol *p = symNew(sc_intern(name));
        p->type = parseTypeString("i");
        p->asmName = p->labelName = p->name;
        p->flags |= 0x48;  // a parameter of a prototyped function
        p->storage = 1;
        p->owner = f;
        p->useCount = 1;
        p->locFlags |= LF_IN_USE;
        f->params.push_back(p);
    }
    f->argSize = 4;
    allocCompiledStacks();
    ASSERT_NE(f->region, nullptr);
    const uint32_t base = f->address;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(f->params[0]->region, f->region);
        EXPECT_EQ(f->params[1]->region, f->region);
        EXPECT_EQ(f->params[0]->address, base);
        EXPECT_EQ(f->params[1]->address, base + 2);
        wpp().allocQueue.clear();
        allocCompiledStacks();
        EXPECT_TRUE(wpp().allocQueue.empty()) << "round " << round;
    }
}

// The functions a change reaches, depth first: a local's function before
// the functions that use the variable, users before dependents, each once;
// a chain of users far longer than the process stack could follow by
// recursion is walked all the same.
TEST(Dependents, DepthFirstOnceEachAndLongChains) {
    std::vector<std::unique_ptr<Symbol>> store;
    FuncInfo *body = reinterpret_cast<FuncInfo *>(&store);   // only ever compared with null
    auto make = [&](bool function) {
        store.push_back(std::make_unique<Symbol>());
        Symbol *s = store.back().get();
        if (function) s->funcInfo = body;
        return s;
    };
    Symbol *owner = make(true), *a = make(true), *b = make(true), *c = make(true), *noBody = make(false);
    Symbol *local = make(false);
    local->storage = 1;
    local->owner = owner;
    local->users = {a, b};
    local->dependents = {c, a};
    a->users = {noBody};
    noBody->users = {c, b};
    std::vector<Symbol *> redo;
    addDependents(redo, local);
    EXPECT_EQ(redo, (std::vector<Symbol *>{owner, a, c, b}));
    addDependents(redo, b);   // already there: nothing more
    EXPECT_EQ(redo.size(), 4u);

    std::vector<Symbol *> chain;
    for (int i = 0; i < 50000; ++i) chain.push_back(make(true));
    for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->users = {chain[i + 1]};
    redo.clear();
    std::unordered_set<Symbol *> in;
    addDependents(redo, in, chain.front());
    EXPECT_EQ(redo, chain);
}

}  // namespace wpp_test
