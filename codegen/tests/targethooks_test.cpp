#include "mktype.h"
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "alert.h"
#include "exprnode.h"
#include "icode.h"
#include "symtypes.h"
#include "targethooks.h"
#include "testsupport.h"

namespace {
struct Nodes {
    std::vector<ExprNode *> all;
    ~Nodes() {
        for (ExprNode *n : all) freeNode(n);
    }
    ExprNode *make(uint32_t op, TypeNode *t, ExprNode *l = nullptr, ExprNode *r = nullptr, int32_t v = 0) {
        ExprNode *n = newNode();
        n->op = op;
        n->type = t;
        n->left = l;
        n->right = r;
        n->value = v;
        all.push_back(n);
        return n;
    }
};
}  // namespace

TEST(TargetHooks, SplitAssignments) {
    TypeNode b = mkType(5, 1, 2, 0, 0, nullptr, nullptr), l = mkType(5, 4, 1, 0, 0, nullptr, nullptr), f = mkType(5, 4, 3, 0, 0, nullptr, nullptr),
        w = mkType(5, 2, 2, 0, 0, nullptr, nullptr);
    Nodes n;
    auto asg = [&](ExprNode *rhs) { return n.make(OP_ASSIGN, rhs->type, n.make(OP_ID, rhs->type), rhs); };
    struct Case { const char *name; ExprNode *tree; bool split; };
    const Case cases[] = {
        {"byte shift by 2", asg(n.make(OP_SHL, &b, n.make(OP_ID, &b), n.make(OP_CONST, &b, nullptr, nullptr, 2))), false},
        {"byte shift by 1", asg(n.make(OP_SHL, &b, n.make(OP_ID, &b), n.make(OP_CONST, &b, nullptr, nullptr, 1))), true},
        {"long addition", asg(n.make(OP_ADD, &l, n.make(OP_ID, &l), n.make(OP_ID, &l))), true},
        {"float addition", asg(n.make(OP_ADD, &f, n.make(OP_ID, &f), n.make(OP_ID, &f))), false},
        {"byte addition", asg(n.make(OP_ADD, &b, n.make(OP_ID, &b), n.make(OP_ID, &b))), false},
        {"product", asg(n.make(OP_MUL, &w, n.make(OP_ID, &w), n.make(OP_ID, &w))), false},
        {"converted variable", asg(n.make(OP_CONV, &w, n.make(OP_ID, &b))), false},
        {"word and", asg(n.make(OP_AND, &w, n.make(OP_ID, &w), n.make(OP_ID, &w))), true},
    };
    for (const Case &c : cases) EXPECT_EQ(canSplitAssign(c.tree), c.split) << c.name;
    EXPECT_EQ(operandClass(n.make(OP_CONST, &b)), 0);
    EXPECT_EQ(operandClass(n.make(OP_ADDR, &w, n.make(OP_ID, &b))), 12);
    EXPECT_EQ(operandClass(n.make(OP_ID, &b)), 2);
    EXPECT_EQ(operandClass(n.make(OP_NOT, &b, n.make(OP_ID, &b))), 7);
}

TEST(TargetHooks, ParametersEnumerationsAndSizes) {
    TypeNode b = mkType(5, 1, 2, 0, 0, nullptr, nullptr), w = mkType(5, 2, 2, 0, 0, nullptr, nullptr);
    EXPECT_EQ(paramReg(0, &b, 0), 1);
    EXPECT_EQ(paramReg(0, &b, 1), 0);
    EXPECT_EQ(paramReg(0, &w, 0), 0);
    EXPECT_EQ(paramReg(0x100, &b, 0), 0);
    EXPECT_TRUE(regCandidate(0x200, 0, &b));
    EXPECT_FALSE(regCandidate(0x100, 0, &b));
    EXPECT_FALSE(regCandidate(0x200, 0x8000000, &b));
    struct Case { int32_t min, max; int arith; uint32_t size; bool message; };
    const Case cases[] = {{-128, 127, 1, 1, false}, {0, 255, 2, 1, false}, {-1, 255, 1, 2, false},
                          {0, 65536, 2, 2, true},   {-40000, 0, 1, 2, true}};
    alert_set_limit(UINT32_MAX);
    for (const Case &c : cases) {
        TypeNode e = mkType(7, 0, 0, 0, 0, nullptr, nullptr);
        testing::internal::CaptureStderr();
        enumSize(&e, c.min, c.max);
        std::vector<unsigned> got = qeltest::message_numbers(testing::internal::GetCapturedStderr());
        EXPECT_EQ(e.arith, c.arith) << c.min << ".." << c.max;
        EXPECT_EQ(e.size, c.size) << c.min << ".." << c.max;
        EXPECT_EQ(got, c.message ? std::vector<unsigned>{700} : std::vector<unsigned>{});
    }
    TypeNode big = mkType(5, 4, 1, 0, 0, nullptr, nullptr);
    EXPECT_EQ(symSmallSize(&w), 2u);
    EXPECT_EQ(symSmallSize(&big), 0u);
}
