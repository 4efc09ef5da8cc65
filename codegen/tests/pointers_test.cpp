// Pointer-target records, member copies and the pointer-target analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "alert.h"
#include "asmwriter.h"
#include "genmar.h"
#include "exprnode.h"
#include "icode.h"
#include "opnode.h"
#include "pcreader.h"
#include "pointers.h"
#include "regions.h"
#include "regmodel.h"
#include "symtypes.h"
#include "targetmem.h"

namespace {

struct PointerRun {
    explicit PointerRun(bool fresh = true) {
        if (!fresh) return;
        gen_reset();
        symReset();
        alert_set_limit(100000);
    }
    void read(const std::string &text) {
        PcodeReader r;
        ic_source_text(r.src, text);
        r.hasVersionLine = false;
        gen.blockLevel = 1;
        readRecords(r);
    }
    static PointerInfo *rec(const char *name) { return symPointerInfo(symFind(name)); }
    // Runs the analysis until nothing grows (bounded: a run that never ends
    // is a fault).
    static int analyse() {
        for (auto *r : {"_p", "_q", "_r", "_pp", "_a", "_b"})
            if (symFind(r)) globalPointerRecords().insert(rec(r));
        int runs = 0;
        while (pointerAnalysis() && runs < 50) ++runs;
        return runs;
    }
    static std::string targets(const char *name) {
        std::string s;
        std::vector<Symbol *> t = pointerTargetSyms(rec(name));
        std::sort(t.begin(), t.end(), [](Symbol *a, Symbol *b) { return std::string(a->name) < b->name; });
        for (Symbol *x : t) s += std::string(s.empty() ? "" : ",") + x->name;
        return s;
    }
};

}  // namespace

TEST(PointerFlows, RecordedOnceAndNotAfterCompletion) {
    PointerRun run;
    run.read("[v _p `*i 1 e ]\n[v _x `i 1 e ]\n");
    EXPECT_EQ(addPointerFlow(PointerRun::rec("_p"), 1, PointerRun::rec("_x"), 0), 1);
    EXPECT_EQ(addPointerFlow(PointerRun::rec("_p"), 1, PointerRun::rec("_x"), 0), 0);
    EXPECT_EQ(allPointerFlows().size(), 1u);
    gen.pointGraphCompleted = true;
    EXPECT_EQ(addPointerFlow(PointerRun::rec("_x"), 1, PointerRun::rec("_p"), 1), 0);
    EXPECT_EQ(allPointerFlows().size(), 1u);
}

TEST(PointerAnalysis, TargetsFollowTheFlows) {
    PointerRun run;
    run.read("[v _p `*i 1 e ]\n[v _q `*i 1 e ]\n[v _r `*i 1 e ]\n[v _pp `**i 1 e ]\n"
             "[v _a `*i 1 e ]\n[v _b `*i 1 e ]\n[v _x `i 1 e ]\n[v _y `i 1 e ]\n[v _z `i 1 e ]\n");
    auto flow = [](const char *to, int tl, const char *from, int fl) {
        addPointerFlow(PointerRun::rec(to), tl, PointerRun::rec(from), fl);
    };
    flow("_p", 1, "_x", 0);   // p = &x
    flow("_q", 1, "_p", 1);   // q = p
    flow("_r", 1, "_q", 1);   // r = q
    flow("_pp", 1, "_p", 0);  // pp = &p
    flow("_pp", 2, "_y", 0);  // *pp = &y
    flow("_a", 1, "_b", 1);   // a = b and b = a: a cycle
    flow("_b", 1, "_a", 1);
    flow("_a", 1, "_z", 0);   // a = &z
    int runs = PointerRun::analyse();
    EXPECT_LT(runs, 50);
    EXPECT_GE(runs, 1);
    EXPECT_EQ(PointerRun::targets("_p"), "_x,_y");
    EXPECT_EQ(PointerRun::targets("_r"), "_x,_y");
    EXPECT_EQ(PointerRun::targets("_pp"), "_p");
    EXPECT_EQ(PointerRun::targets("_a"), "_z");
    EXPECT_EQ(PointerRun::targets("_b"), "_z");
    // Nothing new: the next run answers false; targets are marked as taken.
    EXPECT_FALSE(pointerAnalysis());
    EXPECT_TRUE(symFind("_x")->locFlags & 0x100);
    EXPECT_EQ(PointerRun::rec("_p")->size, 2u);
}

// The tree builders record the flows of assignments, so the targets of a
// pointer come from the statements that set it: p = &x; q = p; y = *q.
TEST(PointerFlows, RecordedByAssignmentTrees) {
    PointerRun run;
    run.read("[v _p `*i 1 e ]\n[v _q `*i 1 e ]\n[v _x `i 1 e ]\n[v _y `i 1 e ]\n");
    auto id = [](const char *name) { return newIdNode(symFind(name)); };
    newOpNode(OP_ASSIGN, id("_p"), newOpNode(OP_ADDR, id("_x"), nullptr));
    newOpNode(OP_ASSIGN, id("_q"), id("_p"));
    ExprNode *read = newOpNode(OP_DEREF, id("_q"), nullptr);
    EXPECT_EQ(read->targets, PointerRun::rec("_q"));
    EXPECT_EQ(read->level, 2);
    newOpNode(OP_ASSIGN, id("_y"), read);
    PointerRun::analyse();
    EXPECT_EQ(PointerRun::targets("_p"), "_x");
    EXPECT_EQ(PointerRun::targets("_q"), "_x");
    EXPECT_EQ(PointerRun::targets("_y"), "");
}

TEST(MemberCopies, OneCopyPerMemberOfEachVariable) {
    PointerRun run;
    run.read("[s S1 `*i 1 `i 1 ]\n[n S1 pair ptr n ]\n[v _s `S1 1 e ]\n[v _x `i 1 e ]\n");
    Symbol *s = symFind("_s");
    TypeNode *st = typeUnqual(s->type);
    auto *ptr = static_cast<Symbol *>(vec_get(st->members, 0));
    auto *n = static_cast<Symbol *>(vec_get(st->members, 1));
    size_t flowsBefore = allPointerFlows().size();
    Symbol *c1 = memberCopy(s, ptr, 0);
    Symbol *c2 = memberCopy(s, n, 0);
    EXPECT_EQ(memberCopy(s, ptr, 0), c1);
    EXPECT_STREQ(c1->asmName, "_s.ptr");
    EXPECT_STREQ(c2->asmName, "_s.n");
    EXPECT_EQ(c1->owner, s);
    // The pointer member shares its targets with the member symbol both
    // ways; the int member records nothing.
    EXPECT_EQ(allPointerFlows().size(), flowsBefore + 2);
    // The copies follow their variable's region.
    s->region = regiontables().abs;
    propagateRegion(s);
    EXPECT_EQ(c1->region, regiontables().abs);
    EXPECT_EQ(c2->region, regiontables().abs);
    // s.ptr = &x: the copy points to x after the analysis.
    addPointerFlow(symPointerInfo(c1), 1, PointerRun::rec("_x"), 0);
    globalPointerRecords().insert(symPointerInfo(c1));
    while (pointerAnalysis()) {
    }
    EXPECT_EQ(pointerTargetSyms(symPointerInfo(c1)), std::vector<Symbol *>{symFind("_x")});
}

TEST(PointerRecords, NamesForReports) {
    PointerRun run;
    run.read("[v _count `i 1 e ]\n[v _a `i 1 e ]\n[v _b `i 1 e ]\n[v _longer_name `i 1 e ]\n");
    EXPECT_STREQ(pointerInfoName(PointerRun::rec("_count")), "count");
    PointerInfo *anon = newPointerInfo();
    addTarget(anon, PointerRun::rec("_a"));
    addTarget(anon, PointerRun::rec("_b"));
    EXPECT_STREQ(pointerSetName(anon), "->(_b,_a)");  // newer record first
    addTarget(anon, PointerRun::rec("_longer_name"));
    addTarget(anon, PointerRun::rec("_count"));
    std::string cut = pointerSetName(anon);
    EXPECT_EQ(cut.substr(cut.size() - 4), "...)") << cut;
}

TEST(PointerSizes, FollowTheSpacesAndBanksOfTheTargets) {
    gen_reset();
    regmodel_reset();
    alert_set_limit(100000);
    std::vector<std::string> options{"genmar",
                                     "-PKORRINPQL14C80,2,8192,4,8,0,0,0",
                                     "-PMS1:data@BANK0=020h-06Fh",
                                     "-PMS1:data@BANK1=0A0h-0EFh",
                                     "-PMS1:data@BANK2=0110h-016Fh",
                                     "-PMS1:data@BANK3=0190h-01EFh",
                                     "-PMS1:data@COMMON=070h-07Fh"};
    std::vector<char *> argv;
    for (std::string &o : options) argv.push_back(o.data());
    gen_read_options(static_cast<int>(argv.size()), argv.data());
    asmwriter().family = targetmodel().family;
    symReset(gen.mFlags);
    gen.phases.setupSpaces();
    PointerRun run(false);  // keeps the chip set up above
    run.read("[v _x `uc 1 e@32 ]\n[v _y `uc 1 e@272 ]\n"
             "[v _tab `Cuc -> 3 `x e ]\n[i _tab\n:U ..\n-> 1 `uc\n-> 2 `uc\n-> 3 `uc\n..\n]\n"
             "[v _p `*uc 1 e ]\n[v _q `*Cuc 1 e ]\n[v _r `*Cuc 1 e ]\n[v _a `*uc 1 e ]\n");
    std::vector<std::string> none;
    readInputs(&none);
    auto flow = [](const char *to, const char *from) {
        addPointerFlow(PointerRun::rec(to), 1, PointerRun::rec(from), 0);
    };
    flow("_p", "_x");                     // RAM of bank 0 only
    flow("_q", "_tab");                   // program memory only
    flow("_r", "_x"), flow("_r", "_tab"); // both
    flow("_a", "_x"), flow("_a", "_y");   // banks 0 and 2
    PointerRun::analyse();
    gen.pointGraphCompleted = true;
    prunePointerTargets();
    std::vector<Symbol *> changed = resizePointers();
    auto size = [](const char *n) { return typeSize(symFind(n)->type); };
    EXPECT_EQ(size("_p"), 1u);
    EXPECT_EQ(size("_q"), 1u);
    EXPECT_EQ(size("_r"), 2u);
    EXPECT_EQ(size("_a"), 2u);
    // Only the pointers whose size changed are answered.
    std::vector<std::string> names;
    for (Symbol *s : changed) names.emplace_back(s->name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"_p", "_q"}));
    EXPECT_TRUE(resizePointers().empty());
}
