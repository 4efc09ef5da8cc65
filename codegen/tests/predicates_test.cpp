#include "mktype.h"
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "alert.h"
#include "asmwriter.h"
#include "exprnode.h"
#include "icode.h"
#include "predicates.h"
#include "symtypes.h"
#include "targetnames.h"
#include "testsupport.h"

namespace {

// Nodes and types built for one test, freed with it.
class Trees {
public:
    ~Trees() {
        for (ExprNode *n : nodes_) freeNode(n);
    }
    TypeNode *basic(uint32_t size, int arith) {
        types_.push_back(mkType(5, size, arith, 0, 0, nullptr, nullptr));
        return &types_.back();
    }
    TypeNode *qualified(TypeNode *t, uint32_t bits) {
        types_.push_back(mkType(4, t->size, t->arith, bits, 0, t, nullptr));
        return &types_.back();
    }
    TypeNode *structure(uint32_t size) {
        types_.push_back(mkType(6, size, 0, 0, 0, nullptr, nullptr));
        return &types_.back();
    }
    TypeNode *function() {
        types_.push_back(mkType(2, 0, 0, 0, 0, basic(1, 2), nullptr));
        return &types_.back();
    }
    TypeNode *pointer(uint32_t size) {
        types_.push_back(mkType(1, size, 2, 0, 0, basic(1, 2), nullptr));
        return &types_.back();
    }
    ExprNode *node(uint32_t op, TypeNode *t, ExprNode *l = nullptr, ExprNode *r = nullptr) {
        ExprNode *n = newNode();
        n->op = op;
        n->type = t;
        n->left = l;
        n->right = r;
        nodes_.push_back(n);
        return n;
    }
    ExprNode *konst(int32_t v, TypeNode *t) {
        ExprNode *n = node(OP_CONST, t);
        n->value = v;
        return n;
    }
    Symbol *symbol(const char *name) {
        syms_.push_back(Symbol{});
        syms_.back().name = name;
        return &syms_.back();
    }

private:
    std::vector<ExprNode *> nodes_;
    std::deque<TypeNode> types_;
    std::deque<Symbol> syms_;
};

unsigned id(const char *name) { return qeltarget::predicate_by_name(name); }

class PredicateTest : public testing::Test {
protected:
    void SetUp() override {
        predicateHooks() = PredicateHooks{};
        alert_set_limit(UINT32_MAX);
    }
    void TearDown() override { predicateHooks() = PredicateHooks{}; }
};

}  // namespace

TEST_F(PredicateTest, SizesClassesAndConversions) {
    Trees t;
    TypeNode *uc = t.basic(1, 2), *sc = t.basic(1, 1), *ui = t.basic(2, 2), *si = t.basic(2, 1), *sl = t.basic(4, 1),
             *ul = t.basic(4, 2), *f3 = t.basic(3, 3), *d4 = t.basic(4, 3), *st = t.basic(3, 1), *bit = t.basic(1, 4);
    struct Case { const char *pred; ExprNode *node; bool holds; };
    ExprNode *a = t.node(OP_ID, uc), *b = t.node(OP_ID, si);
    const Case cases[] = {
        {"ISBYTE", a, true}, {"ISBYTE", b, false}, {"WORD_OR_MORE", b, true}, {"WORD", b, true},
        {"LISBYTE", t.node(OP_CONV, si, a, t.node(OP_TYPE, si)), true}, {"LISBYTE", a, false},
        {"ISQBIT", t.node(OP_ID, t.qualified(bit, 0x2)), true}, {"ISLOGICAL", t.node(OP_ID, bit), true},
        {"SAMESAME", t.node(OP_ADD, si, b, b), true}, {"SAMESAME", t.node(OP_ADD, f3, t.node(OP_ID, f3), b), false},
        {"LONG", t.node(OP_ID, sl), true}, {"LONG", t.node(OP_ID, d4), false}, {"DWORD", t.node(OP_ID, d4), true},
        {"SHLONG", t.node(OP_ID, st), true}, {"TRIFLOAT", t.node(OP_ID, f3), true}, {"ISDOUBLE", t.node(OP_ID, d4), true},
        {"ISUNSBYTE", a, true}, {"ISSIGNBYTE", t.node(OP_ID, sc), true}, {"UNSLONG", t.node(OP_ID, ul), true},
        {"SIGNBYTE_TO_LONG", t.node(OP_CONV, sl, t.node(OP_ID, sc)), true},
        {"SIGNBYTE_TO_LONG", t.node(OP_CONV, d4, t.node(OP_ID, sc)), false},
        {"UNSWORD_TO_LONG", t.node(OP_CONV, ul, t.node(OP_ID, ui)), true},
        {"TRI_TO_DOUBLE", t.node(OP_CONV, d4, t.node(OP_ID, f3)), true},
        {"DOUBLE_TO_TRI", t.node(OP_CONV, f3, t.node(OP_ID, d4)), true},
        {"DOUBLE_TO_TRI", t.node(OP_CONV, st, t.node(OP_ID, d4)), false},
        {"LONG_TO_BYTE", t.node(OP_CONV, uc, t.node(OP_ID, sl)), true},
        {"LONG_TO_BYTE", t.node(OP_CONV, uc, t.node(OP_ID, d4)), false},
        {"SIGNCONV", t.node(OP_CONV, si, t.node(OP_ID, sc)), true},
        {"UNSCONV", t.node(OP_CONV, ui, a), true}, {"UNSCONV_NOT_PTR", t.node(OP_CONV, t.pointer(2), a), false},
        {"ISPTR", t.node(OP_ID, t.pointer(2)), true}, {"ISPTR", t.node(OP_ID, t.qualified(t.pointer(1), 0x2)), true},
        {"LPTR", t.node(OP_DEREF, uc, t.node(OP_ID, t.pointer(1))), true},
        {"LISFLOAT", t.node(OP_CONV, sl, t.node(OP_ID, f3)), true}, {"NOTFLOAT", t.node(OP_ID, f3), false},
        {"STRUCT5", t.node(OP_ID, t.basic(5, 0)), true}, {"BYTESTRUCT", a, true},
        {"BIG_OBJ", t.node(OP_ID, t.basic(4, 0)), false}, {"BIG_OBJ", t.node(OP_ID, t.basic(5, 0)), true},
        {"BIG_OBJ", t.node(OP_ID, t.basic(255, 0)), true}, {"BIG_OBJ", t.node(OP_ID, t.basic(256, 0)), false},
        {"BIG_OBJ", t.node(OP_ID, t.qualified(t.basic(10, 0), 0x80000)), false},
        {"ISFTN", t.node(OP_ID, t.qualified(t.function(), 0x2)), true},
        {"WORD_NONVOL", t.node(OP_ID, t.qualified(si, 0x2)), false}, {"WORD_NONVOL", b, true},
        {"ALWAYS", nullptr, true},
    };
    for (const Case &c : cases) EXPECT_EQ(evalPredicate(c.node, id(c.pred)) != 0, c.holds) << c.pred;
}

TEST_F(PredicateTest, Constants) {
    Trees t;
    TypeNode *l = t.basic(4, 1), *b = t.basic(1, 2);
    struct Case { const char *pred; int32_t k; TypeNode *type; bool holds; };
    const Case cases[] = {
        {"SECONDBYTE", 0, l, true},  {"SECONDBYTE", 0x1200, l, true}, {"SECONDBYTE", 0x1201, l, false},
        {"THIRDBYTE", 0, l, true},   {"FOURTHBYTE", 0, l, true},      {"FOURTHBYTE", int32_t(0x12000000), l, true},
        {"ONEBIT_IN_2ND", 0, l, false}, {"ONEBIT_IN_2ND", 0x400, l, true}, {"ONEBIT_IN_2ND", 0x600, l, false},
        {"ONEBIT", INT32_MIN, l, true}, {"ONEBIT", 0, l, false},      {"ONEBIT", -2, l, false},
        {"ONEBITCOMP", int32_t(0xfffffeff), l, true}, {"ONEBITCOMP", 0xfe, b, true}, {"ONEBITCOMP", 0xfe, l, false},
        {"SMALLNEG", -1, l, true},   {"SMALLNEG", -256, l, true},     {"SMALLNEG", -257, l, false},
        {"SMALLNEG", 0, l, false},   {"SMALLCONST", 255, l, true},    {"SMALLCONST", 0, l, false},
        {"BYTE256", 256, l, true},   {"BYTE65536", 65536, l, true},   {"BYTE16777216", 16777216, l, true},
        {"CONST_LOW_ZERO", 0x300, l, true}, {"NIBBLE", 15, l, true},  {"NIBBLE", -1, l, false},
        {"ISZERO", 0, l, true},      {"INDEXED", -32, l, true},       {"INDEXED", 32, l, false},
    };
    for (const Case &c : cases) EXPECT_EQ(evalPredicate(t.konst(c.k, c.type), id(c.pred)) != 0, c.holds) << c.pred << " " << c.k;
    ExprNode *f = t.node(OP_FCONST, t.basic(3, 3));
    f->fvalue = 0.0;
    EXPECT_TRUE(evalPredicate(f, id("ISZERO")));
    f->fvalue = 0.5;
    EXPECT_FALSE(evalPredicate(f, id("ISZERO")));
}

TEST_F(PredicateTest, DelayLimitsAndTheirMessages) {
    Trees t;
    TypeNode *l = t.basic(4, 2);
    auto call = [&](int32_t count) { return t.node(OP_CALL, l, t.node(OP_ID, l), t.konst(count, l)); };
    struct Case { const char *pred; int32_t count; bool holds; };
    const Case cases[] = {
        {"NOLOOP", 6, true},       {"NOLOOP", 7, false},        {"ONELOOP", 1792, true},
        {"ONELOOP", 1793, false},  {"TWOLOOP", 197120, true},   {"TWOLOOP", 197121, false},
        {"THREELOOP", 50659840, true},
    };
    for (const Case &c : cases) EXPECT_EQ(evalPredicate(call(c.count), id(c.pred)) != 0, c.holds) << c.pred << c.count;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(evalPredicate(call(50659841), id("THREELOOP")));
    EXPECT_FALSE(evalPredicate(t.node(OP_CALL, l, t.node(OP_ID, l), t.node(OP_ID, l)), id("THREELOOP")));
    EXPECT_FALSE(evalPredicate(call(-1), id("TWOLOOP")));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(qeltest::message_numbers(err), (std::vector<unsigned>{1274, 1387})) << err;
    EXPECT_NE(err.find("50659840"), std::string::npos);
}

TEST_F(PredicateTest, SymbolsRegionsAndTargets) {
    Trees t;
    TypeNode *uc = t.basic(1, 2);
    Symbol *v = t.symbol("_v"), *w = t.symbol("_w");
    ExprNode *id_v = t.node(OP_ID, uc), *id_w = t.node(OP_ID, uc);
    id_v->sym = v;
    id_w->sym = w;
    // Without region facts nothing is placed.
    EXPECT_FALSE(evalPredicate(id_v, id("COMMONMEM")));
    EXPECT_FALSE(evalPredicate(id_v, id("DIRECT_ADDR")));
    predicateHooks().symRegion = [](const Symbol *s) {
        RegionFacts f;
        f.exists = true;
        f.bank = std::string(s->name) == "_v" ? -1 : 1;
        f.space = 1;
        f.flags = std::string(s->name) == "_w" ? 0x4 : 0;
        return f;
    };
    EXPECT_TRUE(evalPredicate(id_v, id("COMMONMEM")));
    EXPECT_FALSE(evalPredicate(id_w, id("COMMONMEM")));
    EXPECT_TRUE(evalPredicate(id_w, id("SFRMEM")));
    EXPECT_TRUE(evalPredicate(id_v, id("DIRECT_ADDR")));
    // An element read through the address of an object in program space is
    // a read from code, whatever pointer records say.
    {
        Symbol *table = t.symbol("_table");
        table->storage = 5;
        ExprNode *tid = t.node(OP_ID, uc);
        tid->sym = table;
        ExprNode *elem = t.node(OP_DEREF, uc, t.node(OP_ADD, uc, t.node(OP_ADDR, uc, tid), t.konst(2, uc)));
        EXPECT_FALSE(evalPredicate(elem, id("ISCODE")));
        predicateHooks().symRegion = [](const Symbol *s) {
            RegionFacts f;
            f.exists = true;
            f.space = std::string(s->name) == "_table" ? 0 : 1;
            return f;
        };
        EXPECT_TRUE(evalPredicate(elem, id("ISCODE")));
        EXPECT_TRUE(evalPredicate(t.node(OP_DEREF, uc, t.node(OP_ADDR, uc, tid)), id("ISCODE")));
        predicateHooks().symRegion = [](const Symbol *s) {
            RegionFacts f;
            f.exists = true;
            f.bank = std::string(s->name) == "_v" ? -1 : 1;
            f.space = 1;
            f.flags = std::string(s->name) == "_w" ? 0x4 : 0;
            return f;
        };
    }
    v->locFlags = 0x2;  // held in a register
    EXPECT_FALSE(evalPredicate(id_v, id("COMMONMEM")));
    v->locFlags = 0x4;
    EXPECT_FALSE(evalPredicate(id_v, id("DIRECT_ADDR")));
    // Volatile: a plain volatile variable is not IS_VOLAT without its flags.
    ExprNode *vol = t.node(OP_ID, t.qualified(uc, 0x2));
    vol->sym = w;
    EXPECT_FALSE(evalPredicate(vol, id("IS_VOLAT")));
    w->flags = 0x80;
    EXPECT_TRUE(evalPredicate(vol, id("IS_VOLAT")));
    EXPECT_TRUE(evalPredicate(t.node(OP_DEREF, t.qualified(uc, 0x2)), id("IS_VOLAT")));
    // Same identifier on both sides.
    EXPECT_TRUE(evalPredicate(t.node(OP_ASSIGN, uc, id_v, t.node(OP_ADD, uc, id_v, t.konst(1, uc))), id("SAMEID")));
    // Names of built-ins and run-time routines.
    ExprNode *nop = t.node(OP_ID, uc);
    nop->sym = t.symbol("__nop");
    EXPECT_TRUE(evalPredicate(nop, id("NOOP")));
    nop->sym = t.symbol("___lbdiv");
    EXPECT_TRUE(evalPredicate(nop, id("BMULOP")));
    // Registers.
    ExprNode *reg = t.konst(27, uc);
    reg->op = OP_REG;
    EXPECT_TRUE(evalPredicate(reg, id("HASMREG")));
    EXPECT_FALSE(evalPredicate(reg, id("HASWREG")));
    // Pointer targets: code space, one bank.
    predicateHooks().targetFlags = [](const ExprNode *n, uint32_t &f) {
        f = static_cast<uint32_t>(n->value);
        return true;
    };
    ExprNode *p = t.node(OP_ID, t.pointer(2));
    p->value = 0x40000;
    EXPECT_TRUE(evalPredicate(p, id("CONSTPTR")));
    EXPECT_TRUE(evalPredicate(p, id("PTR_TO_CONST")));
    EXPECT_FALSE(evalPredicate(p, id("ISBANKPTR")));
    p->value = 0x2;
    EXPECT_TRUE(evalPredicate(p, id("ISBANKPTR")));
    EXPECT_TRUE(evalPredicate(t.node(OP_CONV, t.pointer(1), p), id("DIRECT_PTR")));
    p->value = 0x3;
    EXPECT_FALSE(evalPredicate(t.node(OP_CONV, t.pointer(1), p), id("DIRECT_PTR")));
}

// Objects in the linear memory of Qel14E: by name, through their address and
// at an offset in them; never on other families or for other regions.
TEST_F(PredicateTest, LinearMemoryObjects) {
    Trees t;
    TypeNode *uc = t.basic(1, 2);
    Symbol *big = t.symbol("_big"), *small = t.symbol("_small");
    ExprNode *id_big = t.node(OP_ID, uc), *id_small = t.node(OP_ID, uc);
    id_big->sym = big;
    id_small->sym = small;
    ExprNode *elem = t.node(OP_DEREF, uc, t.node(OP_ADD, uc, t.node(OP_ADDR, uc, id_big), t.konst(7, uc)));
    ExprNode *other = t.node(OP_DEREF, uc, t.node(OP_ADD, uc, t.node(OP_ADDR, uc, id_small), t.konst(7, uc)));
    predicateHooks().symRegion = [](const Symbol *s) {
        RegionFacts f;
        f.exists = true;
        f.bank = std::string(s->name) == "_big" ? -3 : 2;
        f.flags = std::string(s->name) == "_big" ? 0x10 : 0;
        f.name = std::string(s->name) == "_big" ? "BIGRAM" : "BANK2";
        return f;
    };
    for (int family : {kQel12, kQel14, kQel14E}) {
        predicateHooks().family = family;
        const bool linear = family == kQel14E;
        EXPECT_EQ(evalPredicate(id_big, id("LINEAR_OBJ")) != 0, linear) << family;
        EXPECT_EQ(evalPredicate(elem, id("LINEAR_OBJ")) != 0, linear) << family;
        EXPECT_FALSE(evalPredicate(id_small, id("LINEAR_OBJ")));
        EXPECT_FALSE(evalPredicate(other, id("LINEAR_OBJ")));
    }
    EXPECT_FALSE(evalPredicate(t.konst(7, uc), id("LINEAR_OBJ")));
}

// Structure assignments handed to the run-time copy routine: those the copy
// rules cannot do in place, and no others.
TEST_F(PredicateTest, StructureCopies) {
    Trees t;
    TypeNode *s3 = t.structure(3), *s5 = t.structure(5), *s8 = t.structure(8), *l4 = t.basic(4, 1);
    auto asg = [&](TypeNode *ty, ExprNode *l, ExprNode *r) { return t.node(OP_ASSIGN, ty, l, r); };
    auto named = [&](TypeNode *ty) { return t.node(OP_ID, ty); };
    auto through = [&](TypeNode *ty) { return t.node(OP_DEREF, ty, t.node(OP_ID, t.pointer(1))); };
    auto fixed = [&](TypeNode *ty) {
        return t.node(OP_DEREF, ty, t.node(OP_ADD, t.pointer(1), t.node(OP_ADDR, t.pointer(1), named(ty)),
                                          t.konst(5, t.basic(1, 2))));
    };
    struct Case { ExprNode *n; bool holds; };
    const Case cases[] = {
        {asg(s8, named(s8), named(s8)), false},
        {asg(s8, through(s8), named(s8)), true},
        {asg(s8, named(s8), through(s8)), true},
        {asg(s8, named(s8), named(t.qualified(s8, 0x80000))), true},
        {asg(s3, through(s3), named(t.qualified(s3, 0x80000))), true},
        {asg(s3, through(s3), named(s3)), false},
        {asg(s5, fixed(s5), named(s5)), false},
        {asg(s8, fixed(s8), named(s8)), true},
        {asg(s8, named(s8), t.node(OP_CALL, s8)), false},
        {asg(l4, through(l4), named(t.qualified(l4, 0x80000))), false},
        {asg(t.structure(256), through(t.structure(256)), named(t.structure(256))), false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(evalPredicate(cases[i].n, id("STRUCTCOPY")) != 0, cases[i].holds) << "case " << i;
    EXPECT_TRUE(evalPredicate(named(s8), id("STRUCT8")));
    EXPECT_FALSE(evalPredicate(named(s8), id("STRUCT7")));
}

TEST_F(PredicateTest, UnknownIdsAndNegation) {
    Trees t;
    testing::internal::CaptureStderr();
    EXPECT_EQ(evalPredicate(t.konst(1, t.basic(1, 2)), 0), 0);
    EXPECT_EQ(evalPredicate(t.konst(1, t.basic(1, 2)), kPredicateLast + 1), 0);
    EXPECT_EQ(qeltest::message_numbers(testing::internal::GetCapturedStderr()), (std::vector<unsigned>{689, 689}));
}
