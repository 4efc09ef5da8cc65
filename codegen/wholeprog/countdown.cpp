// Loops counted up to a constant by a byte that nothing else reads, counted
// down to zero instead.
#include "countdown.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "exprnode.h"
#include "icode.h"
#include "opnode.h"
#include "symtypes.h"
#include "treewalk.h"
#include "vector.h"
#include "wpp.h"

namespace {

bool isLabelDef(const ExprNode *s) {
    return s && s->op == OP_LABEL && s->left && s->left->op == OP_CONST;
}

// Every label a statement may jump to.
template <typename Fn> void forJumpLabels(const ExprNode *s, Fn &&fn) {
    if (s == nullptr) return;
    auto note = [&fn](const ExprNode *k) {
        if (k && k->op == OP_CONST) fn(static_cast<uint32_t>(k->value));
    };
    switch (s->op) {
    case OP_JUMP:
    case OP_JUMP_END: note(s->left); break;
    case OP_JUMP_IF: note(s->right); break;
    case OP_SWITCH: {
        const ExprNode *k = s->right;
        for (int guard = 0; k && k->op == OP_COMMA && guard < 100000; ++guard) {
            if (k->left) note(k->left->right);
            k = k->right;
        }
        note(k);
        break;
    }
    default: break;
    }
}

// How often each variable is named in the function, and whether it holds
// in-line assembly.
struct Counts {
    std::unordered_map<const Symbol *, unsigned> uses;
    bool asmSeen = false;
};

bool countUses(ExprNode *n, void *ctx) {
    auto *c = static_cast<Counts *>(ctx);
    if (n->op == OP_ASM) c->asmSeen = true;
    if (n->op == OP_ID && n->sym) ++c->uses[n->sym];
    return false;
}

// The statement number that stands for the function's head statement.
constexpr unsigned kHead = ~0u;

// Takes the statements set to null out of the list, keeping the order.
void closeGaps(Vector *v) {
    unsigned kept = 0;
    for (unsigned i = 0; i < vec_size(v); ++i)
        if (void *st = vec_get(v, i)) vec_set(v, st, kept++);
    while (vec_size(v) > kept) vec_pop(v);
}

bool isConst(const ExprNode *n, int32_t &v) {
    if (n == nullptr || n->op != OP_CONST) return false;
    v = n->value;
    return true;
}

// The loop counter: an unsigned byte among the function's own automatic
// variables, not volatile.
bool counterFits(Symbol *f, const ExprNode *id) {
    if (id == nullptr || id->op != OP_ID || id->sym == nullptr) return false;
    Symbol *v = id->sym;
    if (std::find(f->autos.begin(), f->autos.end(), v) == f->autos.end()) return false;
    TypeNode *t = typeUnqual(v->type);
    return t != nullptr && t->kind == TK_BASIC && typeSize(t) == 1 && typeArith(t) == AC_UNSIGNED &&
           !volatileType(v->type) && !volatileType(id->type);
}

}  // namespace

// The shape, as the statements hold it:
//     i = K0; goto test; body: ...; [labels] i += 1; [labels] test: if (i < K1) goto body
// (or i != K1; or i == 0 for K1 = 1).
// With 0 <= K0 < K1 <= 255 the body runs K1 - K0 times. When i is named by
// these three statements alone (no read in the body or after the loop, no
// address taken, no in-line assembly), no jump from outside enters the loop
// except through its start, and nothing else jumps to the test, the loop
// becomes
//     i = K1 - K0; body: ...; [labels] if (--i != 0) goto body
// The first test always holds, so the jump to it goes.
void countLoopsDown(Symbol *f) {
    if (f == nullptr || f->funcInfo == nullptr) return;
    FuncInfo *fi = f->funcInfo;
    Vector *v = fi->statements;
    if (v == nullptr) return;
    auto at = [v](unsigned i) { return static_cast<ExprNode *>(vec_get(v, i)); };

    // Once for the function: the names of each variable, and the statements
    // that jump to each label. A loop counted down names its counter less
    // and loses its jump to the test, which no later loop's check needs:
    // the counter is no other loop's, and the jump lies inside the loops
    // around it. The statements a loop loses are taken out at the end, so
    // that the statement numbers hold throughout.
    Counts c;
    if (fi->headStatement) findNode(fi->headStatement, &c, countUses);
    for (unsigned i = 0; i < vec_size(v); ++i) findNode(at(i), &c, countUses);
    if (c.asmSeen) return;
    std::unordered_map<uint32_t, std::vector<unsigned>> jumpsTo;  // label -> statement numbers
    if (fi->headStatement) forJumpLabels(fi->headStatement, [&](uint32_t l) { jumpsTo[l].push_back(kHead); });
    for (unsigned i = 0; i < vec_size(v); ++i) forJumpLabels(at(i), [&](uint32_t l) { jumpsTo[l].push_back(i); });
    bool counted = false;

    for (unsigned t = 0; t < vec_size(v); ++t) {
        ExprNode *test = at(t);
        if (test == nullptr || test->op != OP_JUMP_IF || test->left == nullptr) continue;
        ExprNode *cond = test->left;
        int32_t k1 = 0;
        if (!counterFits(f, cond->left) || !isConst(cond->right, k1)) continue;
        // i < K, and the forms the simplifier gives its extremes: i != 255
        // for i < 255 and i == 0 for i < 1. Counted up by one from below K,
        // i != K leaves the loop where i < K does.
        if (cond->op == OP_EQ && k1 == 0) k1 = 1;
        else if (cond->op != OP_LT && cond->op != OP_NE) continue;
        if (k1 < 1 || k1 > 255) continue;
        Symbol *var = cond->left->sym;
        int32_t bodyLabelValue = 0;
        if (!isConst(test->right, bodyLabelValue)) continue;
        const auto bodyLabel = static_cast<uint32_t>(bodyLabelValue);

        // Back from the test: labels (the test's own among them), the step.
        unsigned s = t;
        uint32_t testLabel = 0;
        while (s > 0 && isLabelDef(at(s - 1))) {
            if (testLabel == 0) testLabel = static_cast<uint32_t>(at(s - 1)->left->value);
            --s;
        }
        if (s == 0 || testLabel == 0) continue;
        const unsigned step = s - 1;
        ExprNode *inc = at(step);
        int32_t one = 0;
        if (inc == nullptr || inc->op != OP_ASG_ADD || inc->left == nullptr || inc->left->op != OP_ID || inc->left->sym != var ||
            !isConst(inc->right, one) || one != 1)
            continue;

        // The body's label, the jump to the test and the start value before it.
        unsigned b = step;
        while (b > 0 && !(isLabelDef(at(b - 1)) && static_cast<uint32_t>(at(b - 1)->left->value) == bodyLabel)) --b;
        if (b < 3) continue;
        const unsigned bodyAt = b - 1;
        ExprNode *jump = at(bodyAt - 1);
        ExprNode *init = at(bodyAt - 2);
        int32_t label = 0, k0 = 0;
        if (jump == nullptr || init == nullptr || jump->op != OP_JUMP || !isConst(jump->left, label)) continue;
        // The jump may reach the test through a label that stands beside it.
        bool toTest = false;
        for (unsigned i = step + 1; i < t; ++i)
            if (static_cast<uint32_t>(at(i)->left->value) == static_cast<uint32_t>(label)) toTest = true;
        if (!toTest) continue;
        if (init->op != OP_ASSIGN || init->left == nullptr || init->left->op != OP_ID || init->left->sym != var ||
            !isConst(init->right, k0) || k0 < 0 || k0 >= k1)
            continue;

        // The counter is named by the three statements alone.
        if (c.uses[var] != 3) continue;

        // Jumps: the labels inside the loop (the body's, the test's and
        // those between) only from inside it, the jump before it excepted,
        // which must be the one jump to the test's labels.
        std::unordered_map<uint32_t, bool> inside;  // label -> the test's
        for (unsigned i = bodyAt; i < t; ++i)
            if (isLabelDef(at(i))) inside[static_cast<uint32_t>(at(i)->left->value)] = i > step;
        bool ok = true;
        for (const auto &[l, toTestLabel] : inside) {
            const auto from = jumpsTo.find(l);
            if (from == jumpsTo.end()) continue;
            for (unsigned i : from->second) {
                if (i == bodyAt - 1) continue;
                const bool fromInside = i != kHead && i >= bodyAt && i <= t;
                if (!fromInside || toTestLabel) ok = false;
            }
        }
        if (!ok) continue;

        // Rewrite: the start value, the jump gone, the step folded into the test.
        init->right->value = k1 - k0;
        freeTree(cond->right);
        cond->right = nullptr;
        ExprNode *counter = cond->left;
        cond->left = nullptr;
        freeTree(cond);
        ExprNode *dec = newOpNode(OP_ASG_SUB, counter, newTypedConst(1, counter->type));
        test->left = newOpNode(OP_NE, dec, newTypedConst(0, counter->type));
        test->left->srcLine = test->srcLine;
        test->left->srcFile = test->srcFile;
        forgetEffects(test);
        freeTree(inc);
        vec_set(v, nullptr, step);
        freeTree(jump);
        vec_set(v, nullptr, bodyAt - 1);
        counted = true;
    }
    if (!counted) return;
    closeGaps(v);
}

// The shape:
//     i = K0; goto test; [labels] body: ...; [labels] test: if (i OP K1) goto body
// Nothing runs between the store and the test, which reads a byte that no
// one else changes meanwhile (not volatile) and has no side effects: when
// i OP K1 holds for K0, the jump goes and the code falls into the body.
// The counter may be read anywhere else; only the first pass is known.
void dropFirstTests(Symbol *f) {
    if (f == nullptr || f->funcInfo == nullptr) return;
    Vector *v = f->funcInfo->statements;
    if (v == nullptr) return;
    auto at = [v](unsigned i) { return static_cast<ExprNode *>(vec_get(v, i)); };
    std::unordered_map<uint32_t, unsigned> labelAt;  // label -> statement number
    for (unsigned i = 0; i < vec_size(v); ++i)
        if (isLabelDef(at(i))) labelAt.emplace(static_cast<uint32_t>(at(i)->left->value), i);
    bool dropped = false;
    for (unsigned j = 1; j + 1 < vec_size(v); ++j) {
        ExprNode *jump = at(j), *init = at(j - 1);
        int32_t label = 0, k0 = 0, k1 = 0, body = 0;
        if (jump == nullptr || jump->op != OP_JUMP || !isConst(jump->left, label)) continue;
        if (init == nullptr || init->op != OP_ASSIGN || !counterFits(f, init->left) || !isConst(init->right, k0) ||
            k0 < 0 || k0 > 255)
            continue;
        const auto found = labelAt.find(static_cast<uint32_t>(label));
        if (found == labelAt.end()) continue;
        unsigned t = found->second;
        while (t < vec_size(v) && isLabelDef(at(t))) ++t;
        if (t >= vec_size(v)) continue;
        ExprNode *test = at(t);
        if (test == nullptr || test->op != OP_JUMP_IF || test->left == nullptr || !isConst(test->right, body)) continue;
        const ExprNode *cond = test->left;
        if (cond->left == nullptr || cond->left->op != OP_ID || cond->left->sym != init->left->sym ||
            !counterFits(f, cond->left) || !isConst(cond->right, k1) || k1 < 0 || k1 > 255)
            continue;
        bool holds = false;
        switch (cond->op) {
        case OP_LT: holds = k0 < k1; break;
        case OP_NE: holds = k0 != k1; break;
        case OP_EQ: holds = k0 == k1; break;
        default: continue;
        }
        if (!holds) continue;
        // The body's label must be among the labels that follow the jump.
        bool intoBody = false;
        for (unsigned i = j + 1; i < vec_size(v) && isLabelDef(at(i)); ++i)
            if (at(i)->left->value == body) intoBody = true;
        if (!intoBody) continue;
        freeTree(jump);
        vec_set(v, nullptr, j);
        dropped = true;
    }
    if (!dropped) return;
    closeGaps(v);
}
