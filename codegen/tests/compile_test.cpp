// The per-function passes over flow blocks: jump threading, unreachable and
// identical blocks, liveness and constants, dead stores; and the variable
// uses that the block scan records.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "alert.h"
#include "compile.h"
#include "exprnode.h"
#include "flow.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "stringcache.h"
#include "symtypes.h"
#include "treewalk.h"

namespace {

struct Fixture {
    FuncFlow flow;
    Symbol *fn;
    Fixture() {
        gen_reset();
        symReset();
        flow_reset();
        alert_set_limit(100000);
        fn = symNew("_f");
        fn->type = typeDerive(typeVoid(), TK_FUNCTION);
        flow.func = fn;
    }
    Symbol *local(const char *name, const char *type = "uc") {
        Symbol *s = symNew(name);
        s->type = parseTypeString(type);
        s->storage = 2;
        s->owner = fn;
        flow.tracked.push_back(s);
        return s;
    }
    // A block with a label and statements, appended in order.
    FlowBlock *block(uint32_t label, std::vector<ExprNode *> stmts) {
        flow.store.push_back(std::make_unique<FlowBlock>());
        FlowBlock *b = flow.store.back().get();
        b->owner = &flow;
        b->index = static_cast<uint32_t>(flow.blocks.size());
        b->label = label;
        b->stmts = std::move(stmts);
        flow.labelBlock[label] = b;
        flow.blocks.push_back(b);
        if (!flow.firstMade) flow.firstMade = b;
        return b;
    }
    void optimise() {
        rebuildRanges(flow);
        optimiseFlow(flow);
    }
};

ExprNode *id(Symbol *s) {
    ExprNode *n = newIdNode(s);
    n->type = s->type;
    return n;
}
ExprNode *num(int32_t v, const char *type = "uc") {
    ExprNode *n = newConst(v);
    n->type = parseTypeString(type);
    return n;
}
ExprNode *op(uint32_t code, ExprNode *l, ExprNode *r = nullptr) {
    ExprNode *n = newOpNode0(code);
    n->left = l;
    n->right = r;
    n->type = l ? l->type : typeVoid();
    return n;
}
ExprNode *label(uint32_t l) { return num(static_cast<int32_t>(l)); }
ExprNode *callOf(Symbol *f) { return op(OP_CALL, id(f), nullptr); }

bool mentions(ExprNode *tree, Symbol *s) {
    return findNode(tree, s, [](ExprNode *n, void *ctx) { return n->op == OP_ID && n->sym == ctx; }) != nullptr;
}
bool blockMentions(FlowBlock *b, Symbol *s) {
    for (ExprNode *t : b->stmts)
        if (mentions(t, s)) return true;
    return false;
}
Symbol *function(const char *name) {
    Symbol *f = symNew(name);
    f->type = typeDerive(typeVoid(), TK_FUNCTION);
    f->storage = 4;
    return f;
}

TEST(FlowPasses, ConstantReachesTheNextBlock) {
    Fixture fx;
    Symbol *x = fx.local("_x"), *y = fx.local("_y");
    Symbol *ext = symNew("_ext");
    ext->storage = 4;
    ext->type = parseTypeString("uc");
    fx.block(1, {op(OP_ASSIGN, id(x), num(5))});
    FlowBlock *b = fx.block(2, {op(OP_ASSIGN, id(y), op(OP_ADD, id(x), num(1))), op(OP_ASSIGN, id(ext), id(y))});
    fx.block(3, {});
    fx.optimise();
    EXPECT_FALSE(blockMentions(b, x));
    EXPECT_FALSE(blockMentions(b, y));
    ASSERT_FALSE(b->stmts.empty());
    ExprNode *last = b->stmts.back();
    ASSERT_EQ(last->left->sym, ext);
}

TEST(FlowPasses, AnAddressOperandIsNeverReplaced) {
    Fixture fx;
    Symbol *x = fx.local("_x"), *p = fx.local("_p", "*uc");
    ExprNode *t = op(OP_ASSIGN, id(p), op(OP_ADD, op(OP_ADDR, id(x)), id(x)));
    EXPECT_TRUE(substituteConst(t, x, 4));
    EXPECT_EQ(t->right->left->left->op, OP_ID);
    EXPECT_EQ(t->right->right->op, OP_CONST);
    EXPECT_EQ(t->right->right->value, 4);
    EXPECT_EQ(t->left->op, OP_ID);  // an assignment's target stays
}

TEST(FlowPasses, OpAssignmentOfAKnownValueBecomesAPlainAssignment) {
    Fixture fx;
    Symbol *x = fx.local("_x");
    ExprNode *t = op(OP_ASG_ADD, id(x), num(3));
    EXPECT_TRUE(substituteConst(t, x, 2));
    EXPECT_EQ(t->op, OP_ASSIGN);
    EXPECT_EQ(t->left->sym, x);
    ASSERT_EQ(t->right->op, OP_ADD);
    EXPECT_EQ(t->right->left->op, OP_CONST);
    EXPECT_EQ(t->right->left->value, 2);
}

TEST(FlowPasses, JumpsToTheNextBlockAndUnreachedBlocks) {
    Fixture fx;
    Symbol *x = fx.local("_x");
    Symbol *ext = symNew("_ext");
    ext->storage = 4;
    ext->type = parseTypeString("uc");
    // Block 1 ends in a conditional jump to the block that follows anyway
    // (its condition writes x); block 2 jumps over block 3, which nothing
    // reaches.
    FlowBlock *b1 = fx.block(1, {op(OP_JUMP_IF, op(OP_ASSIGN, id(ext), num(1)), label(2))});
    FlowBlock *b2 = fx.block(2, {op(OP_ASSIGN, id(x), id(ext)), op(OP_ASSIGN, id(ext), id(x)), op(OP_JUMP, label(4))});
    FlowBlock *b3 = fx.block(3, {op(OP_ASSIGN, id(ext), num(9))});
    fx.block(4, {});
    fx.optimise();
    ASSERT_EQ(fx.flow.blocks.size(), 3u);
    EXPECT_EQ(fx.flow.blocks[0], b1);
    EXPECT_EQ(fx.flow.blocks[1], b2);
    EXPECT_EQ(std::find(fx.flow.blocks.begin(), fx.flow.blocks.end(), b3), fx.flow.blocks.end());
    for (ExprNode *t : b1->stmts) EXPECT_NE(t->op, OP_JUMP_IF);
    EXPECT_TRUE(blockMentions(b1, ext));  // the condition's effect stays
    EXPECT_EQ(b2->successor, fx.flow.blocks[2]);
}

TEST(FlowPasses, UnreachedBlocksLeaveThePredecessorsOfTheOthers) {
    Fixture fx;
    Symbol *ext = symNew("_ext");
    ext->storage = 4;
    ext->type = parseTypeString("uc");
    // Each even block jumps over the odd one after it, which nothing
    // reaches and which falls into the next even block: the odd blocks go,
    // and each even block keeps only the even block before it as its
    // predecessor.
    std::vector<FlowBlock *> blocks;
    for (uint32_t k = 1; k <= 9; ++k) blocks.push_back(fx.block(k, {op(OP_ASSIGN, id(ext), num(k))}));
    for (size_t k = 0; k + 1 < blocks.size(); ++k) blocks[k]->successor = blocks[k % 2 ? k + 1 : k + 2];
    EXPECT_TRUE(mergeBlocks(fx.flow));
    ASSERT_EQ(fx.flow.blocks.size(), 5u);
    for (size_t k = 0; k < blocks.size(); k += 2) {
        EXPECT_EQ(fx.flow.blocks[k / 2], blocks[k]);
        EXPECT_EQ(blocks[k]->preds, k ? std::vector<FlowBlock *>({blocks[k - 2]}) : std::vector<FlowBlock *>());
    }
}

TEST(FlowPasses, IdenticalBlocksShareTheEarlierLabel) {
    Fixture fx;
    Symbol *ext = symNew("_ext");
    ext->storage = 4;
    ext->type = parseTypeString("uc");
    Symbol *c = fx.local("_c");
    fx.block(1, {op(OP_JUMP_IF, id(c), label(3))});
    FlowBlock *a = fx.block(2, {op(OP_ASSIGN, id(ext), num(1)), op(OP_JUMP, label(4))});
    FlowBlock *d = fx.block(3, {op(OP_ASSIGN, id(ext), num(1)), op(OP_JUMP, label(4))});
    fx.block(4, {});
    fx.optimise();
    EXPECT_EQ(resolveLabel(fx.flow, 3), a);
    EXPECT_EQ(d->alias, a);
}

TEST(FlowPasses, DeadStoreGoesButItsCallStays) {
    Fixture fx;
    Symbol *x = fx.local("_x");
    Symbol *f = function("_g");
    typeUnqual(f->type)->inner = parseTypeString("uc");
    ExprNode *call = callOf(f);
    call->type = parseTypeString("uc");
    FlowBlock *b = fx.block(1, {op(OP_ASSIGN, id(x), call)});
    fx.block(2, {});
    fx.optimise();
    ASSERT_EQ(b->stmts.size(), 1u);
    EXPECT_EQ(b->stmts[0]->op, OP_CALL);
}

TEST(FlowPasses, StoresThatALaterBlockReadsStay) {
    Fixture fx;
    Symbol *x = fx.local("_x"), *c = fx.local("_c");
    Symbol *use = symNew("_use");
    // x is set conditionally in block 2 and read in block 3: neither the
    // store in block 1 nor the one in block 2 is dead, and x is no constant
    // in block 3.
    FlowBlock *b1 = fx.block(1, {op(OP_ASSIGN, id(x), num(1)), op(OP_JUMP_IF, id(c), label(3))});
    FlowBlock *b2 = fx.block(2, {op(OP_ASSIGN, id(x), num(2))});
    FlowBlock *b3 = fx.block(3, {op(OP_CALL, id(use), id(x))});
    fx.block(4, {});
    fx.optimise();
    EXPECT_EQ(b1->stmts[0]->op, OP_ASSIGN);
    EXPECT_EQ(b2->stmts[0]->op, OP_ASSIGN);
    EXPECT_EQ(b3->stmts[0]->right->op, OP_ID);
}

TEST(FlowPasses, NothingIsKnownAtTheFunctionEntryEvenWhenALoopComesBack) {
    Fixture fx;
    Symbol *p = fx.local("_p");
    p->storage = 1;
    Symbol *use = symNew("_use");
    // The first block reads p; the only flow edge into it is the loop,
    // which leaves p = 3. The caller's value still reaches the first pass.
    FlowBlock *b1 = fx.block(1, {op(OP_CALL, id(use), id(p))});
    fx.block(2, {op(OP_ASSIGN, id(p), num(3)), op(OP_JUMP, label(1))});
    fx.optimise();
    EXPECT_EQ(b1->stmts[0]->right->op, OP_ID);
}

TEST(FlowUses, PartialAndOpAssignmentWrites) {
    Fixture fx;
    Symbol *w = fx.local("_w", "i");
    Symbol *x = fx.local("_x");
    ExprNode *narrow = op(OP_ASSIGN, id(w), num(1));
    narrow->type = parseTypeString("uc");  // one byte into a two-byte variable
    FlowBlock *b = fx.block(1, {narrow, op(OP_ASG_ADD, id(x), num(1))});
    rebuildRanges(fx.flow);
    b->stmtIndex = 0;
    for (ExprNode *s : b->stmts) {
        rescanStatement(b, s);
        ++b->stmtIndex;
    }
    LiveRange *lw = b->range(w);
    EXPECT_TRUE(lw->blockFlags & LR_MAYBE_WRITE);
    EXPECT_FALSE(lw->blockFlags & LR_FULL_WRITE);
    EXPECT_FALSE(lw->blockFlags & LR_DEAD_ENTRY);
    LiveRange *lx = b->range(x);
    EXPECT_TRUE(lx->blockFlags & LR_READ);
    EXPECT_TRUE(lx->blockFlags & LR_FULL_WRITE);
    EXPECT_EQ(lx->firstWrite, 1);
}

}  // namespace
