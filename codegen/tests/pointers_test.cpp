// Pointer-target records, member copies and the pointer-target analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "alert.h"
#include "asmwriter.h"
#include "datadef.h"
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
    // The pointer member shares its targets both ways with the member
    // symbol and with the variable it lies in (the address of the member
    // stands for the variable); the int member records nothing.
    EXPECT_EQ(allPointerFlows().size(), flowsBefore + 4);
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

    // Within a window the class is worked out once per pointer: a target
    // added there is still seen, and so is a target that moved to another
    // bank between two windows; windows nest.
    PointerInfo *p = PointerRun::rec("_p"), *a = PointerRun::rec("_a");
    {
        PointerTargetsSteady steady;
        EXPECT_EQ(pointerSize(p, nullptr), 1u);
        EXPECT_EQ(pointerSize(a, nullptr), 2u);
        {
            PointerTargetsSteady inner;
            EXPECT_EQ(pointerSize(p, nullptr), 1u);
        }
        EXPECT_NE(pointerTargetsWindow(), 0u);
        addTarget(p, PointerRun::rec("_y"));
        EXPECT_EQ(pointerSize(p, nullptr), 2u);
    }
    EXPECT_EQ(pointerTargetsWindow(), 0u);
    symFind("_y")->region = symFind("_x")->region;
    symFind("_y")->address = symFind("_x")->address + 1;
    {
        PointerTargetsSteady steady;
        EXPECT_EQ(pointerSize(a, nullptr), 1u);
        EXPECT_EQ(pointerSize(p, nullptr), 1u);
    }
}

namespace {

std::string g_reports;
void captureReport(const char *line) { g_reports += line; }

// Reports are captured with the position of the code generator's source
// state, warnings of every level kept.
struct CaptureReports {
    CaptureReports() : level(alert_set_level(0)) {
        g_reports.clear();
        alert_set_output_hook(captureReport);
        alert_set_pre_hook([] { alert_set_position(gen.curSrcFile, &gen.curSrcLine, nullptr, nullptr); });
    }
    ~CaptureReports() {
        alert_set_pre_hook(nullptr);
        alert_set_output_hook(nullptr);
        alert_set_level(level);
    }
    int level;
};

TypeNode *tagType(const char *tag) { return typeUnqual(symFind(tag)->type); }

}  // namespace

TEST(TypeCompatibility, StructuresOfOneLayoutAndOnesThatBeginWithThem) {
    PointerRun run;
    run.read("[s S1 `*uc 1 `uc 1 ]\n[n S1 node buf n ]\n"
             "[s S2 `*uc 1 `uc 1 ]\n[n S2 view data len ]\n"
             "[s S3 `l 1 `uc 1 ]\n[n S3 other x c ]\n"
             "[s S4 `S1 1 `uc 1 ]\n[n S4 wrap in tag ]\n"
             "[s S5 `*S5 1 ]\n[n S5 list next ]\n"
             "[s S6 `*S6 1 ]\n[n S6 chain link ]\n");
    TypeNode *node = tagType("S1"), *view = tagType("S2"), *other = tagType("S3"), *wrap = tagType("S4");
    struct Case {
        TypeNode *a, *b;
        bool compatible;
    };
    const Case cases[] = {
        {view, node, true},
        {node, view, true},
        {other, node, false},
        {node, wrap, true},   // a structure that begins with node
        {wrap, node, false},  // node is shorter than wrap
        {tagType("S5"), tagType("S6"), true},  // each points to itself: no endless walk
        {typeDerive(view, TK_POINTER), typeDerive(node, TK_POINTER), true},
        {typeNamed("uc"), node, false},
        {typeNamed("i"), typeNamed("ui"), false},
        {typeNamed("i"), typeQualify(typeNamed("i"), kQualConst), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(typesCompatible(c.a, c.b), c.compatible) << typeText(c.a) << " / " << typeText(c.b);
}

TEST(TypeCompatibility, PointerMembersShareTheirTargets) {
    PointerRun run;
    run.read("[s S1 `*uc 1 `uc 1 ]\n[n S1 node buf n ]\n"
             "[s S2 `*uc 1 `uc 1 ]\n[n S2 view data len ]\n"
             "[v _nd `S1 1 e ]\n[v _x `uc -> 4 `x e ]\n[v _y `uc -> 4 `x e ]\n");
    TypeNode *node = tagType("S1"), *view = tagType("S2");
    auto *buf = static_cast<Symbol *>(vec_get(node->members, 0));
    auto *data = static_cast<Symbol *>(vec_get(view->members, 0));
    ASSERT_TRUE(typesCompatible(view, node));
    // nd.buf = x, stored through the node type.
    Symbol *ndBuf = memberCopy(symFind("_nd"), buf, 0);
    addPointerFlow(symPointerInfo(ndBuf), 1, PointerRun::rec("_x"), 0);
    // A store through the view type reaches node's member too.
    addPointerFlow(symPointerInfo(data), 1, PointerRun::rec("_y"), 0);
    PointerRun::analyse();
    auto names = [](Symbol *s) {
        std::vector<std::string> n;
        for (Symbol *t : pointerTargetSyms(symPointerInfo(s))) n.push_back(t->name);
        std::sort(n.begin(), n.end());
        return n;
    };
    const std::vector<std::string> both{"_x", "_y"};
    EXPECT_EQ(names(data), both);
    EXPECT_EQ(names(ndBuf), both);
    // What nd holds: a pointer to nd used as a pointer to its first member
    // reads x or y through it.
    EXPECT_EQ(names(symFind("_nd")), both);
    // nd read through the view type once the graph is complete: the copy
    // made then takes at once what the analysis gave the others.
    gen.pointGraphCompleted = true;
    Symbol *late = memberCopy(symFind("_nd"), data, 0);
    EXPECT_NE(late, ndBuf);
    EXPECT_EQ(names(late), both);
}

TEST(TypeCompatibility, MismatchReportedWhileFlowsAreCollected) {
    PointerRun run;
    run.read("[s S1 `*uc 1 `uc 1 ]\n[n S1 node buf n ]\n"
             "[s S2 `*uc 1 `uc 1 ]\n[n S2 view data len ]\n"
             "[s S3 `l 1 `uc 1 ]\n[n S3 other x c ]\n");
    CaptureReports capture;
    gen.curSrcFile = "t.c";
    gen.curSrcLine = 1;
    checkAssignTypes(tagType("S3"), tagType("S1"));  // the check is off
    gen.pointerTypeCheck = true;
    gen.curSrcLine = 2;
    checkAssignTypes(tagType("S2"), tagType("S1"));  // compatible
    gen.curSrcLine = 3;
    checkAssignTypes(tagType("S3"), tagType("S1"));
    gen.pointGraphCompleted = true;
    gen.curSrcLine = 4;
    checkAssignTypes(tagType("S3"), tagType("S2"));  // silent once complete
    EXPECT_EQ(g_reports.find("(1264)"), g_reports.rfind("(1264)")) << g_reports;
    EXPECT_NE(g_reports.find("3: (1264) a pointer to struct node is used as a pointer to struct other"),
              std::string::npos)
        << g_reports;
}

TEST(PointerDifference, OfPointersIntoNoCommonObjectIsReported) {
    PointerRun run;
    run.read("[v _p `*uc 1 e ]\n[v _q `*uc 1 e ]\n[v _r `*uc 1 e ]\n"
             "[v _a `uc -> 4 `x e ]\n[v _b `uc -> 4 `x e ]\n");
    auto flow = [](const char *to, const char *from) {
        addPointerFlow(PointerRun::rec(to), 1, PointerRun::rec(from), 0);
    };
    flow("_p", "_a");
    flow("_q", "_b");
    flow("_r", "_a"), flow("_r", "_b");
    PointerRun::analyse();
    gen.pointGraphCompleted = true;
    auto operand = [](ExprNode *n) {
        ExprNode *leaf = newTypeNode(typeNamed("x"));
        ExprNode *c = convertNode(n, leaf);
        freeNode(leaf);
        return c;
    };
    auto id = [](const char *name) { return newIdNode(symFind(name)); };
    struct Case {
        const char *left, *right;
        bool reported;
    };
    const Case cases[] = {{"_p", "_q", true}, {"_p", "_r", false}, {"_q", "_r", false}, {"_p", "&_a", false}};
    unsigned line = 0;
    for (const Case &c : cases) {
        CaptureReports capture;
        gen.curSrcFile = "t.c";
        gen.curSrcLine = ++line;
        ExprNode *r = c.right[0] == '&' ? newOpNode(OP_ADDR, id(c.right + 1), nullptr) : id(c.right);
        freeTree(newOpNode(OP_SUB, operand(id(c.left)), operand(r)));
        EXPECT_EQ(g_reports.find("(1350)") != std::string::npos, c.reported) << c.left << " - " << c.right;
    }
}
