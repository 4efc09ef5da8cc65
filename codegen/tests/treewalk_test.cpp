// The tree walker, tree equality and node predicates.
#include <gtest/gtest.h>

#include <string>

#include "exprnode.h"
#include "genmar.h"
#include "icode.h"
#include "symtypes.h"
#include "treewalk.h"

namespace {

ExprNode *op(int code, ExprNode *l, ExprNode *r = nullptr) {
    ExprNode *n = newOpNode0(static_cast<uint32_t>(code));
    n->left = l;
    n->right = r;
    return n;
}

ExprNode *id(const char *name) { return newIdNode(symLookup(name)); }

struct Visit {
    std::string order;
};

ExprNode *record(void *ctx, ExprNode *n, bool conditional, bool second, bool valueUsed) {
    auto *v = static_cast<Visit *>(ctx);
    v->order += n->op == OP_ID ? n->sym->name : n->op == OP_CONST ? std::to_string(n->value) : ic_op_name(static_cast<int>(n->op));
    if (conditional) {
        v->order += "?";
    }
    if (!valueUsed) {
        v->order += "~";
    }
    v->order += ' ';
    return n;
}

}  // namespace

TEST(TreeWalk, OrdersAndFlags) {
    gen_reset();
    symReset();
    // (a + 1) && b
    ExprNode *t = op(OP_LAND, op(OP_ADD, id("_a"), newConst(1)), id("_b"));
    struct Case {
        unsigned order;
        const char *visits;
    };
    const Case cases[] = {
        {WALK_POST_RIGHT_FIRST, "_b? 1 _a + && "},
        {WALK_NODE_RIGHT_LEFT, "&& _b? + 1 _a "},
        {WALK_NODE_LEFT_RIGHT, "&& + _a 1 _b? "},
        {WALK_RIGHT_NODE_LEFT, "_b? && 1 + _a "},
    };
    for (const Case &c : cases) {
        Visit v;
        walkTree(c.order, &v, t, record, false, false, true);
        EXPECT_EQ(v.order, c.visits) << c.order;
    }
    // A sequence walks LEFT first, and its LEFT value is not used.
    ExprNode *seq = op(OP_SEQ, id("_x"), id("_y"));
    Visit v;
    walkTree(WALK_POST_RIGHT_FIRST, &v, seq, record, false, false, true);
    EXPECT_EQ(v.order, "_x~ _y ; ");
    freeTree(t);
    freeTree(seq);
}

TEST(TreeWalk, EqualityFindAndZero) {
    gen_reset();
    symReset();
    ExprNode *a = op(OP_ASSIGN, id("_x"), op(OP_CONV, newConst(0), newTypeNode(typeNamed("i"))));
    ExprNode *b = copyTree(a);
    EXPECT_TRUE(treeEqual(a, b));
    b->right->left->value = 1;
    EXPECT_FALSE(treeEqual(a, b));
    ExprNode *c = op(OP_ASSIGN, id("_y"), newConst(0));
    EXPECT_FALSE(treeEqual(a, c));
    ExprNode *f1 = newNode();
    f1->op = OP_FCONST;
    ExprNode *f2 = copyNode(f1);
    EXPECT_FALSE(treeEqual(f1, f2));  // floating leaves never compare equal
    EXPECT_TRUE(isZeroConst(a->right));
    EXPECT_FALSE(isZeroConst(b->right));
    EXPECT_TRUE(isZeroConst(f1));
    ExprNode *found = findNode(a, nullptr, [](ExprNode *n, void *) { return n->op == OP_CONST; });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, a->right->left);
    EXPECT_EQ(nodeSize(a->right->right), 2u);
    freeTree(a);
    freeTree(b);
    freeTree(c);
    freeNode(f1);
    freeNode(f2);
}
