// The built-in code rules cover the statements of ordinary C code on every
// family, and pick the family's own instructions.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "alert.h"
#include "exprnode.h"
#include "icode.h"
#include "matcher.h"
#include "mktype.h"
#include "predicates.h"
#include "regmodel.h"
#include "ruletables.h"
#include "testsupport.h"
#include "vector.h"

namespace {

struct Family {
    const char *name;
    uint32_t mFlags;   // as the assembly head sets them, with the bit that is always set
};
const Family kFamilies[] = {
    {"Qel12", 0x4 | 0x100 | 0x800},
    {"Qel14", 0x4 | 0x200 | 0x800 | 0x1000},
    {"Qel14E", 0x4 | 0x200 | 0x400},
};

class CodeRulesTest : public testing::TestWithParam<Family> {
protected:
    void SetUp() override {
        regmodel_reset();
        predicateHooks() = PredicateHooks{};
        alert_set_limit(UINT32_MAX);
        matchcontext() = MatchContext{};
        matchcontext().mFlags = GetParam().mFlags;
        initRegSets(GetParam().mFlags & 0x100);
        schar_ = mkType(5, 1, 1, 0, 0, nullptr, "c");
        uchar_ = mkType(5, 1, 2, 0, 0, nullptr, "uc");
        sint_ = mkType(5, 2, 1, 0, 0, nullptr, "i");
        uint_ = mkType(5, 2, 2, 0, 0, nullptr, "ui");
        slong_ = mkType(5, 4, 1, 0, 0, nullptr, "l");
        ulong_ = mkType(5, 4, 2, 0, 0, nullptr, "ul");
        ushort_ = mkType(5, 3, 2, 0, 0, nullptr, "um");
        void_ = mkType(5, 0, 0, 0, 0, nullptr, "v");
        float_ = mkType(5, 3, 3, 0, 0, nullptr, "f");
        bit_ = mkType(5, 0, 4, 0, 0, nullptr, "b");
        func_ = mkType(2, 1, 0, 0, 0, &uchar_, nullptr);
    }
    void TearDown() override {
        for (ExprNode *n : nodes_) {
            if (n->children) vec_free(n->children);
            n->children = nullptr;
            freeNode(n);
        }
        nodePoolFree();
        matchcontext() = MatchContext{};
        regmodel_reset();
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
    ExprNode *k(TypeNode *t, int32_t v) {
        ExprNode *n = node(OP_CONST, t);
        n->value = v;
        return n;
    }
    ExprNode *id(TypeNode *t) {
        syms_.emplace_back();
        Symbol &s = syms_.back();
        s.name = "_v";
        s.type = t;
        ExprNode *n = node(OP_ID, t);
        n->sym = &s;
        return n;
    }
    // A call of a function returning t, with one argument stored in its parameter area.
    ExprNode *call(TypeNode *t) {
        ExprNode *fn = id(&func_);
        ExprNode *area = node(OP_ADD, &uint_, node(OP_ADDR, &uint_, id(&uchar_)), k(&uchar_, 0));
        ExprNode *arg = node(OP_ASSIGN, &uchar_, node(OP_DEREF, &uchar_, area), id(&uchar_));
        ExprNode *args = node(OP_CALLARGS, &void_);
        args->children = vec_new();
        vec_push(args->children, arg);
        ExprNode *c = node(OP_CALL, t, fn, args);
        c->callee = fn->sym;
        return c;
    }
    // The main text of the rule at the top level of a node.
    std::string text(const ExprNode *n, unsigned level = 0) {
        const char *t = ruletab::ruleMainText(static_cast<unsigned>(ruleNumAt(n, level)));
        return t ? t : "";
    }
    bool covered(ExprNode *stmt) { return tryMatch(stmt, 93, regmodel().availRegs) == 0; }

    TypeNode schar_, uchar_, sint_, uint_, slong_, ulong_, ushort_, void_, func_, float_, bit_;
    std::deque<Symbol> syms_;
    std::vector<ExprNode *> nodes_;
};

TEST_P(CodeRulesTest, ByteAndWordStatements) {
    struct Case {
        const char *what;
        ExprNode *tree;
    };
    const Case cases[] = {
        {"byte = constant", node(OP_ASSIGN, &uchar_, id(&uchar_), k(&uchar_, 5))},
        {"byte = 0", node(OP_ASSIGN, &uchar_, id(&uchar_), k(&uchar_, 0))},
        {"byte = a + b", node(OP_ASSIGN, &uchar_, id(&uchar_), node(OP_ADD, &uchar_, id(&uchar_), id(&uchar_)))},
        {"byte = a - b", node(OP_ASSIGN, &uchar_, id(&uchar_), node(OP_SUB, &uchar_, id(&uchar_), id(&uchar_)))},
        {"byte = (a ^ b) & 7",
         node(OP_ASSIGN, &uchar_, id(&uchar_),
              node(OP_AND, &uchar_, node(OP_XOR, &uchar_, id(&uchar_), id(&uchar_)), k(&uchar_, 7)))},
        {"byte = a - (b | c)",
         node(OP_ASSIGN, &uchar_, id(&uchar_),
              node(OP_SUB, &uchar_, id(&uchar_), node(OP_OR, &uchar_, id(&uchar_), id(&uchar_))))},
        {"byte = -a", node(OP_ASSIGN, &schar_, id(&schar_), node(OP_NEG, &schar_, id(&schar_)))},
        {"byte += 1", node(OP_ASG_ADD, &uchar_, id(&uchar_), k(&uchar_, 1))},
        {"byte -= a", node(OP_ASG_SUB, &uchar_, id(&uchar_), id(&uchar_))},
        {"byte |= 0x10", node(OP_ASG_OR, &uchar_, id(&uchar_), k(&uchar_, 0x10))},
        {"byte >>= 3 (signed)", node(OP_ASG_SHR, &schar_, id(&schar_), k(&uchar_, 3))},
        {"byte <<= 5", node(OP_ASG_SHL, &uchar_, id(&uchar_), k(&uchar_, 5))},
        {"byte = low byte of a word", node(OP_ASSIGN, &uchar_, id(&uchar_), node(OP_CONV, &uchar_, id(&uint_)))},
        {"word = constant", node(OP_ASSIGN, &uint_, id(&uint_), k(&uint_, 1000))},
        {"word = (int)1L", node(OP_ASSIGN, &sint_, id(&sint_), node(OP_CONV, &sint_, k(&slong_, 1)))},
        {"word = a + b", node(OP_ASSIGN, &uint_, id(&uint_), node(OP_ADD, &uint_, id(&uint_), id(&uint_)))},
        {"word = a - 300", node(OP_ASSIGN, &sint_, id(&sint_), node(OP_SUB, &sint_, id(&sint_), k(&sint_, 300)))},
        {"word = a & b", node(OP_ASSIGN, &uint_, id(&uint_), node(OP_AND, &uint_, id(&uint_), id(&uint_)))},
        {"word += a", node(OP_ASG_ADD, &uint_, id(&uint_), id(&uint_))},
        {"word -= 1", node(OP_ASG_SUB, &uint_, id(&uint_), k(&uint_, 1))},
        {"word = byte (unsigned)", node(OP_ASSIGN, &uint_, id(&uint_), node(OP_CONV, &uint_, id(&uchar_)))},
        {"word = byte (signed)", node(OP_ASSIGN, &sint_, id(&sint_), node(OP_CONV, &sint_, id(&schar_)))},
        {"word = a << 8", node(OP_ASSIGN, &uint_, id(&uint_), node(OP_SHL, &uint_, id(&uint_), k(&uchar_, 8)))},
        {"word >>= 1 (signed)", node(OP_ASG_SHR, &sint_, id(&sint_), k(&uchar_, 1))},
        {"long = a + b", node(OP_ASSIGN, &ulong_, id(&ulong_), node(OP_ADD, &ulong_, id(&ulong_), id(&ulong_)))},
        {"long -= 100000", node(OP_ASG_SUB, &slong_, id(&slong_), k(&slong_, 100000))},
        {"long = word (signed)", node(OP_ASSIGN, &slong_, id(&slong_), node(OP_CONV, &slong_, id(&sint_)))},
        {"24-bit ^= a", node(OP_ASG_XOR, &ushort_, id(&ushort_), id(&ushort_))},
        {"long <<= 1", node(OP_ASG_SHL, &ulong_, id(&ulong_), k(&uchar_, 1))},
        {"label", node(OP_LABEL, &void_, k(&uint_, 12))},
        {"jump", node(OP_JUMP, &void_, k(&uint_, 12))},
        {"call", call(&void_)},
        {"byte = call", node(OP_ASSIGN, &uchar_, id(&uchar_), call(&uchar_))},
        {"word = call", node(OP_ASSIGN, &uint_, id(&uint_), call(&uint_))},
        {"a = b = c", node(OP_ASSIGN, &uchar_, id(&uchar_), node(OP_ASSIGN, &uchar_, id(&uchar_), id(&uchar_)))},
        {"a = b++", node(OP_ASSIGN, &uchar_, id(&uchar_), node(OP_POSTINC, &uchar_, id(&uchar_), k(&uchar_, 1)))},
        {"sequence", node(OP_SEQ, &uchar_, node(OP_ASSIGN, &uchar_, id(&uchar_), k(&uchar_, 1)), call(&void_))},
        {"float = -float", node(OP_ASSIGN, &float_, id(&float_), node(OP_NEG, &float_, id(&float_)))},
        {"float = constant", node(OP_ASSIGN, &float_, id(&float_), node(OP_FCONST, &float_))},
        {"bit = 1", node(OP_ASSIGN, &bit_, id(&bit_), k(&bit_, 1))},
        {"bit = byte", node(OP_ASSIGN, &bit_, id(&bit_), id(&uchar_))},
        {"byte = bit", node(OP_ASSIGN, &uchar_, id(&uchar_), node(OP_CONV, &uchar_, id(&bit_)))},
        {"if (bit)", node(OP_JUMP_IF, &void_, id(&bit_), k(&uint_, 4))},
        {"if (!bit)", node(OP_JUMP_IF, &void_, node(OP_NOT, &bit_, id(&bit_)), k(&uint_, 4))},
    };
    for (const Case &c : cases) EXPECT_TRUE(covered(c.tree)) << GetParam().name << ": " << c.what;
}

TEST_P(CodeRulesTest, BranchesOnEveryComparison) {
    const uint32_t ops[] = {OP_EQ, OP_NE, OP_LT, OP_GE, OP_GT, OP_LE};
    TypeNode *types[] = {&schar_, &uchar_, &sint_, &uint_, &ushort_, &slong_, &ulong_};
    for (uint32_t op : ops)
        for (TypeNode *t : types)
            for (bool constant : {false, true}) {
                ExprNode *cond = node(op, &uchar_, id(t), constant ? k(t, 3) : id(t));
                ExprNode *jump = node(OP_JUMP_IF, &void_, cond, k(&uint_, 7));
                EXPECT_TRUE(covered(jump)) << GetParam().name << ": operator " << op << ", size " << t->size
                                           << ", class " << int(t->arith) << (constant ? ", constant" : "");
            }
    // A value as a condition, and a negated condition.
    EXPECT_TRUE(covered(node(OP_JUMP_IF, &void_, id(&uchar_), k(&uint_, 7))));
    EXPECT_TRUE(covered(node(OP_JUMP_IF, &void_, id(&uint_), k(&uint_, 7))));
    EXPECT_TRUE(covered(
        node(OP_JUMP_IF, &void_, node(OP_NOT, &uchar_, node(OP_LT, &uchar_, id(&uchar_), id(&uchar_))), k(&uint_, 7))));
}

TEST_P(CodeRulesTest, FamilyInstructions) {
    bool enhanced = GetParam().mFlags & 0x400, twelve = GetParam().mFlags & 0x100;
    // A long addition uses add-with-carry where the family has it.
    ExprNode *add = node(OP_ASG_ADD, &ulong_, id(&ulong_), id(&ulong_));
    ASSERT_TRUE(covered(add));
    EXPECT_EQ(text(add).find("addwfc") != std::string::npos, enhanced) << text(add);
    // Adding a constant to W: addlw where it exists, a file operation on Qel12.
    ExprNode *sum = node(OP_ADD, &uchar_, node(OP_AND, &uchar_, id(&uchar_), id(&uchar_)), k(&uchar_, 9));
    ExprNode *asg = node(OP_ASSIGN, &uchar_, id(&uchar_), sum);
    ASSERT_TRUE(covered(asg));
    EXPECT_EQ(text(sum).find("addlw") != std::string::npos, !twelve) << text(sum);
    // One bit set or cleared is one instruction; two bits are not.
    ExprNode *one = node(OP_ASG_OR, &uchar_, id(&uchar_), k(&uchar_, 0x10));
    ExprNode *two = node(OP_ASG_OR, &uchar_, id(&uchar_), k(&uchar_, 0x11));
    ExprNode *clear = node(OP_ASG_AND, &uchar_, id(&uchar_), k(&uchar_, 0xf7));
    ASSERT_TRUE(covered(one) && covered(two) && covered(clear));
    EXPECT_EQ(text(one), "bsf L,TR");
    EXPECT_NE(text(two), "bsf L,TR");
    EXPECT_EQ(text(clear), "bcf L,TR");
    // Copies of larger objects: five and six bytes byte by byte, more in a
    // loop (over both FSRs on Qel14E, over one FSR elsewhere).
    TypeNode s5 = mkType(6, 5, 0, 0, 0, nullptr, nullptr), s9 = mkType(6, 9, 0, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(covered(node(OP_ASSIGN, &s5, id(&s5), id(&s5))));
    ExprNode *big = node(OP_ASSIGN, &s9, id(&s9), id(&s9));
    ASSERT_TRUE(covered(big));
    EXPECT_EQ(text(big).find("moviw") != std::string::npos, enhanced) << text(big);
    EXPECT_NE(text(big).find("goto uNN0"), std::string::npos) << text(big);
    // A byte return in W exists only where results come back in W; elsewhere
    // only the rule that reports a return the whole-program phase should have
    // turned into an assignment.
    ExprNode *ret = node(OP_RETURN, &uchar_, id(&uchar_));
    ASSERT_TRUE(covered(ret));
    EXPECT_EQ(text(ret).rfind("#error", 0) == 0, twelve) << text(ret);
}

unsigned fieldWidth(const Symbol *m) { return m->bitWidth; }
unsigned fieldOffset(const Symbol *m) { return m->bitOffset; }

TEST_P(CodeRulesTest, PointersAndBitFields) {
    TypeNode ptr = mkType(1, 1, 2, 0, 0, &uchar_, nullptr);
    auto deref = [&] { return node(OP_DEREF, &uchar_, id(&ptr)); };
    TypeNode fptr = mkType(1, 1, 2, 0, 0, &func_, nullptr);
    auto fpcall = [&](TypeNode *t) {
        ExprNode *c = call(t);
        c->left = node(OP_DEREF, &func_, id(&fptr));
        c->callee = nullptr;
        return c;
    };
    predicateHooks().bitWidth = fieldWidth;
    predicateHooks().bitOffset = fieldOffset;
    std::deque<Symbol> members;
    auto field = [&](unsigned width, unsigned offset) {
        members.emplace_back();
        members.back().bitField = true;
        members.back().bitWidth = static_cast<uint8_t>(width);
        members.back().bitOffset = static_cast<uint8_t>(offset);
        ExprNode *f = node(OP_BITFIELD, &uchar_, id(&uchar_));
        f->bitfield = &members.back();
        return f;
    };
    struct Case {
        const char *what;
        ExprNode *tree;
    };
    const Case cases[] = {
        {"*p = 5", node(OP_ASSIGN, &uchar_, deref(), k(&uchar_, 5))},
        {"*p = a + b", node(OP_ASSIGN, &uchar_, deref(), node(OP_ADD, &uchar_, id(&uchar_), id(&uchar_)))},
        {"x = *p", node(OP_ASSIGN, &uchar_, id(&uchar_), deref())},
        {"*p += x", node(OP_ASG_ADD, &uchar_, deref(), id(&uchar_))},
        {"x = *p + *q", node(OP_ASSIGN, &uchar_, id(&uchar_), node(OP_ADD, &uchar_, deref(), deref()))},
        {"p = &x", node(OP_ASSIGN, &ptr, id(&ptr), node(OP_ADDR, &ptr, id(&uchar_)))},
        {"i = *ip", node(OP_ASSIGN, &sint_, id(&sint_), node(OP_DEREF, &sint_, id(&ptr)))},
        {"*ip = -1000", node(OP_ASSIGN, &sint_, node(OP_DEREF, &sint_, id(&ptr)), k(&sint_, -1000))},
        {"*ip = i", node(OP_ASSIGN, &sint_, node(OP_DEREF, &sint_, id(&ptr)), id(&sint_))},
        {"*lp = a + b", node(OP_ASSIGN, &ulong_, node(OP_DEREF, &ulong_, id(&ptr)),
                               node(OP_ADD, &ulong_, id(&ulong_), id(&ulong_)))},
        {"switch on a byte", node(OP_SWITCH, &void_, id(&uchar_), k(&uint_, 9))},
        {"switch on a word", node(OP_SWITCH, &void_, id(&uint_), k(&uint_, 9))},
        {"fp = f", node(OP_ASSIGN, &fptr, id(&fptr), node(OP_ADDR, &fptr, id(&func_)))},
        {"(*fp)()", fpcall(&void_)},
        {"x = (*fp)()", node(OP_ASSIGN, &uchar_, id(&uchar_), fpcall(&uchar_))},
        {"s.bit = 1", node(OP_ASSIGN, &uchar_, field(1, 3), k(&uchar_, 1))},
        {"s.bit = 0", node(OP_ASSIGN, &uchar_, field(1, 3), k(&uchar_, 0))},
        {"s.f = 5", node(OP_ASSIGN, &uchar_, field(3, 2), k(&uchar_, 5))},
        {"s.f = x", node(OP_ASSIGN, &uchar_, field(3, 2), id(&uchar_))},
        {"x = s.f", node(OP_ASSIGN, &uchar_, id(&uchar_), field(3, 5))},
        {"if (s.bit)", node(OP_JUMP_IF, &void_, field(1, 6), k(&uint_, 4))},
        {"if (s.bit == 0)", node(OP_JUMP_IF, &void_, node(OP_EQ, &uchar_, field(1, 0), k(&uchar_, 0)), k(&uint_, 4))},
    };
    for (const Case &c : cases) EXPECT_TRUE(covered(c.tree)) << GetParam().name << ": " << c.what;
}

// What the rewrite goal makes of a tree: the routine's declaration and the
// replacement, "kept" (a rule keeps it for the instruction rules) or
// "no rewrite".
std::string rewrite(ExprNode *tree) {
    if (tryMatch(tree, 252, regmodel().availRegs) != 0) return "no rewrite";
    const char *decl = ruletab::ruleMainText(static_cast<unsigned>(ruleNumAt(tree, 0)));
    const char *repl = ruletab::ruleOperandText(static_cast<unsigned>(ruleNumAt(tree, 0)), 0);
    if (!repl) return "kept";
    return std::string(decl ? decl : "") + "| " + repl;
}

// What the rewrite goal hands to run-time routines, and what it keeps.
TEST_P(CodeRulesTest, RewritesToRunTimeRoutines) {
    TypeNode flt = mkType(5, 3, 3, 0, 0, nullptr, "f");
    struct Case {
        const char *what;
        ExprNode *tree;
        const char *expect;   // a part of the declaration and replacement, or "kept", "no rewrite"
    };
    const Case cases[] = {
        {"byte multiply", node(OP_MUL, &uchar_, id(&uchar_), id(&uchar_)), "___bmul `(uc"},
        {"word multiply", node(OP_MUL, &sint_, id(&sint_), id(&sint_)), "___wmul `(ui"},
        {"long multiply-assign", node(OP_ASG_MUL, &ulong_, id(&ulong_), id(&ulong_)), "= L -> ( ___lmul"},
        {"signed division", node(OP_DIV, &sint_, id(&sint_), id(&sint_)), "___ANWNON"},
        {"remainder-assign", node(OP_ASG_MOD, &uchar_, id(&uchar_), id(&uchar_)), "= L ( ___ANWNON"},
        {"variable shift", node(OP_SHL, &uint_, id(&uint_), id(&uchar_)), "___wshl"},
        {"right shift by 3", node(OP_SHR, &slong_, id(&slong_), k(&uchar_, 3)), "___ANWNshr"},
        {"shift by 1", node(OP_ASG_SHL, &ulong_, id(&ulong_), k(&uchar_, 1)), "kept"},
        {"shift by 8", node(OP_SHR, &uint_, id(&uint_), k(&uchar_, 8)), "kept"},
        {"byte shift by 5", node(OP_ASG_SHL, &uchar_, id(&uchar_), k(&uchar_, 5)), "kept"},
        {"float add", node(OP_ADD, &flt, id(&flt), id(&flt)), "___ANWNON"},
        {"float compare", node(OP_LT, &uchar_, id(&flt), id(&flt)), "! ( ___ALWLge"},
        {"int to float", node(OP_CONV, &flt, id(&sint_)), "___ALWLtofWN"},
        {"float to int", node(OP_CONV, &sint_, id(&flt)), "___fWLtoANWN"},
        {"word add", node(OP_ADD, &uint_, id(&uint_), id(&uint_)), "no rewrite"},
        {"assignment", node(OP_ASSIGN, &uint_, id(&uint_), id(&uint_)), "no rewrite"},
    };
    for (const Case &c : cases) {
        std::string got = rewrite(c.tree);
        EXPECT_NE(got.find(c.expect), std::string::npos) << c.what << ": " << got;
    }
}

// A byte times 3 stays inline, and every family subtracts floats with the
// addition routine (a program that adds and subtracts carries one routine).
TEST_P(CodeRulesTest, ByteTimesThreeStaysInlineAndFloatsAddTheNegation) {
    TypeNode flt = mkType(5, 3, 3, 0, 0, nullptr, "f");
    TypeNode dbl = mkType(5, 4, 3, 0, 0, nullptr, "d");
    ExprNode *times3 = node(OP_MUL, &uchar_, id(&uchar_), k(&uchar_, 3));
    // A byte times 3 (an index into 3-byte elements) is added up inline on
    // every family; other factors call the byte multiplication.
    EXPECT_EQ(rewrite(times3).find("___bmul"), std::string::npos) << rewrite(times3);
    EXPECT_TRUE(covered(node(OP_ASSIGN, &uchar_, id(&uchar_), node(OP_MUL, &uchar_, id(&uchar_), k(&uchar_, 3)))));
    EXPECT_NE(rewrite(node(OP_MUL, &uchar_, id(&uchar_), k(&uchar_, 5))).find("___bmul"), std::string::npos);
    const struct {
        const char *what;
        ExprNode *tree;
        const char *expect;
    } cases[] = {
        {"float sub", node(OP_SUB, &flt, id(&flt), id(&flt)), "( ___ftadd (2 , L -U R"},
        {"double sub", node(OP_SUB, &dbl, id(&dbl), id(&dbl)), "( ___fladd (2 , L -U R"},
        {"float sub-assign", node(OP_ASG_SUB, &flt, id(&flt), id(&flt)), "= L ( ___ftadd (2 , L -U R"},
        {"double sub-assign", node(OP_ASG_SUB, &dbl, id(&dbl), id(&dbl)), "= L ( ___fladd (2 , L -U R"},
    };
    for (const auto &c : cases) {
        const std::string got = rewrite(c.tree);
        EXPECT_NE(got.find(c.expect), std::string::npos) << c.what << ": " << got;
    }
}

INSTANTIATE_TEST_SUITE_P(Families, CodeRulesTest, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family> &i) { return std::string(i.param.name); });

}  // namespace
