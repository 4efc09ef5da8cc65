#include "mktype.h"
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "alert.h"
#include "exprnode.h"
#include "icode.h"
#include "matcher.h"
#include "predicates.h"
#include "regmodel.h"
#include "rulegen.h"
#include "rulegen_ops.h"
#include "symtypes.h"
#include "testsupport.h"

namespace {

// Rules numbered as they stand: 1 the constant 1, 2 any constant, 3 a byte
// variable, 4 and 5 chain rules into wreg, 6 an increment whose right child
// must be rule 1, 7 an assignment on Qel12 only, 8 an assignment that needs
// pclath, 9 the assignment through wreg.
const char kGrammar[] = R"(goal stmt = 93
goal any = 251
goal rewrite = 252
goal mem
goal wval
goal con
rule con: CONST[1..1]
    label one
    flags kind=named leaf
    operand "VN"
rule con: CONST
    flags kind=named leaf
    operand "VN"
rule mem: ID
    if ISBYTE
    flags kind=named leaf
    operand "SN"
rule wval: mem
    result wreg
    clobber wreg status
    flags kind=result result-x
    template "movf L,w"
    operand "XN"
rule wval: con
    result wreg
    clobber wreg
    flags kind=result result-x
    template "movlw L"
    operand "XN"
rule stmt: =+(mem, @one)
    if ISBYTE
    clobber status
    template "incf L,f"
rule stmt: =(mem, wval)
    mode QEL12
    template "clrf L"
rule stmt: =(mem, con)
    clobber pclath wreg
    template "movlw R\nmovwf L"
rule stmt: =(mem, wval)
    mode QEL14
    if ISBYTE
    flags kind=below value-left
    template "movwf L"
    operand "L"
)";

class MatcherTest : public testing::Test {
protected:
    void SetUp() override {
        regmodel_reset();
        predicateHooks() = PredicateHooks{};
        alert_set_limit(UINT32_MAX);
        testing::internal::CaptureStderr();
        ok_ = rulegen::generate(kGrammar, "fixture.qr", rulegen_operator_code, tables_);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ok_) << err;
        view_ = tables_.view();
        matchcontext() = MatchContext{};
        matchcontext().tables = &view_;
        matchcontext().mFlags = 0x204;  // QEL14 and the bit that is always set
        initRegSets(false);
        byte_ = mkType(5, 1, 2, 0, 0, nullptr, nullptr);
        word_ = mkType(5, 2, 2, 0, 0, nullptr, nullptr);
        var_.name = "_v";
    }
    void TearDown() override {
        for (ExprNode *n : nodes_) freeNode(n);
        matchcontext() = MatchContext{};
        regmodel_reset();
    }
    ExprNode *node(uint32_t op, TypeNode *t, ExprNode *l = nullptr, ExprNode *r = nullptr, int32_t v = 0) {
        ExprNode *n = newNode();
        n->op = op;
        n->type = t;
        n->left = l;
        n->right = r;
        n->value = v;
        if (op == OP_ID) n->sym = &var_;
        nodes_.push_back(n);
        return n;
    }
    std::vector<int> rules(const ExprNode *n) { return n->labels ? std::vector<int>(n->labels->ruleNums, n->labels->ruleNums + n->ruleCount) : std::vector<int>{}; }

    bool ok_ = false;
    rulegen::Tables tables_;
    ruletab::RuleTables view_{};
    TypeNode byte_, word_;
    Symbol var_;
    std::vector<ExprNode *> nodes_;
};

}  // namespace

TEST_F(MatcherTest, ChainRuleAndModeMask) {
    ExprNode *k = node(OP_CONST, &byte_, nullptr, nullptr, 5);
    ExprNode *asg = node(OP_ASSIGN, &byte_, node(OP_ID, &byte_), k);
    // Without pclath the rule that needs it is passed over; the Qel12 rule never fits.
    RegisterSet *avail = regset_new();
    set_assign(avail, regmodel().availRegs);
    set_remove(avail, 17);
    ASSERT_EQ(tryMatch(asg, 93, avail), 0);
    EXPECT_EQ(rules(asg), std::vector<int>{9});
    // The constant reaches wreg through the chain rule: two levels, wreg the result.
    EXPECT_EQ(rules(k), (std::vector<int>{2, 5}));
    EXPECT_EQ(ruleRegAt(k, 1), 1);
    EXPECT_EQ(ruleOperandRegAt(k, 1), 1);
    EXPECT_TRUE(set_member(nodeUsedRegs(asg), 1));
    // With every register the first rule that fits wins, even though a later one would too.
    ASSERT_EQ(tryMatch(asg, 93, regmodel().availRegs), 0);
    EXPECT_EQ(rules(asg), std::vector<int>{8});
    EXPECT_TRUE(set_member(nodeUsedRegs(asg), 17));
    set_free(avail);
}

TEST_F(MatcherTest, RuleSpecificChildAndConstantRange) {
    ExprNode *one = node(OP_CONST, &byte_, nullptr, nullptr, 1);
    ExprNode *inc = node(OP_ASG_ADD, &byte_, node(OP_ID, &byte_), one);
    ASSERT_EQ(tryMatch(inc, 93, regmodel().availRegs), 0);
    EXPECT_EQ(rules(inc), std::vector<int>{6});
    EXPECT_EQ(rules(one), std::vector<int>{1});
    // The constant 2 is not rule 1: nothing covers the increment.
    ExprNode *two = node(OP_ASG_ADD, &byte_, node(OP_ID, &byte_), node(OP_CONST, &byte_, nullptr, nullptr, 2));
    EXPECT_EQ(tryMatch(two, 93, regmodel().availRegs), 1);
}

TEST_F(MatcherTest, ClobbersAndMissingRegisters) {
    // Without wreg nothing can load the value: the match fails for registers and names wreg.
    ExprNode *asg = node(OP_ASSIGN, &byte_, node(OP_ID, &byte_), node(OP_ID, &byte_));
    RegisterSet *avail = regset_new();
    set_assign(avail, regmodel().availRegs);
    set_remove(avail, 1);
    int code = tryMatch(asg, 93, avail);
    EXPECT_EQ(code & 2, 2);
    EXPECT_TRUE(set_member(regmodel().missingRegs, 1));
    set_add(avail, 1);
    EXPECT_EQ(tryMatch(asg, 93, avail), 0);
    set_free(avail);
}

TEST_F(MatcherTest, UncoveredStatementsAreReportedOncePerLine) {
    int emitted = 0;
    static int *count = nullptr;
    count = &emitted;
    matchcontext().emitStatement = [](ExprNode *) { ++*count; };
    ExprNode *wide = node(OP_ASSIGN, &word_, node(OP_ID, &word_), node(OP_ID, &word_));
    ExprNode *ret = node(OP_RETURN, &byte_, node(OP_ID, &byte_));
    ExprNode *good = node(OP_ASSIGN, &byte_, node(OP_ID, &byte_), node(OP_CONST, &byte_, nullptr, nullptr, 3));
    unsigned line = 7;
    alert_set_position("x.c", &line, nullptr, nullptr);
    testing::internal::CaptureStderr();
    genStatement(wide);
    genStatement(ret);
    line = 8;
    genStatement(ret);
    genStatement(good);
    std::string err = testing::internal::GetCapturedStderr();
    alert_set_position(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(qeltest::message_numbers(err), (std::vector<unsigned>{712, 712})) << err;
    EXPECT_EQ(emitted, 1);
    // A node whose key has no entry fails at once with code 1.
    EXPECT_EQ(tryMatch(node(OP_MUL, &byte_, node(OP_ID, &byte_), node(OP_ID, &byte_)), 93, regmodel().availRegs), 1);
}
