// Per-function compilation and its optimisation passes.
#include "compile.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "alert.h"
#include "callgraph.h"
#include "countdown.h"
#include "emit.h"
#include "exprnode.h"
#include "flow.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "matcher.h"
#include "opnode.h"
#include "pointers.h"
#include "regmodel.h"
#include "simplify.h"
#include "symtypes.h"
#include "treewalk.h"
#include "vector.h"
#include "wpp.h"

namespace {

constexpr int kMaxRounds = 1000;  // rounds end when nothing changes; a bound against a loop

uint32_t labelOf(ExprNode *labelNode) {
    return labelNode && labelNode->op == OP_CONST ? static_cast<uint32_t>(labelNode->value) : 0;
}

void addSorted(std::vector<FlowBlock *> &set, FlowBlock *b) {
    auto at = std::lower_bound(set.begin(), set.end(), b,
                               [](const FlowBlock *x, const FlowBlock *y) { return x->index < y->index; });
    if (at == set.end() || *at != b) set.insert(at, b);
}

void addEdge(FlowBlock *from, FlowBlock *to) {
    if (from && to) from->edges.push_back(to);
}

bool isAssignment(const ExprNode *n) {
    uint32_t props = ic_op_props(static_cast<int>(n->op));
    return (props & OPP_ARITY) == OPP_BINARY && (props & OPP_SIDE_EFFECT) && !(props & OPP_WALK_FLAG);
}

bool isLocal(const Symbol *s) { return s->storage == 1 || s->storage == 2; }

// Whether two trees that compare equal also read and write alike at every
// node: an access through a pointer cast to another type keeps the pointer's
// tree and differs only in the type of its indirection.
bool sameNodeTypes(const ExprNode *a, const ExprNode *b) {
    while (a && b) {
        if (!typesEqual(a->type, b->type)) return false;
        if (a->children && b->children) {
            const unsigned n = std::min(vec_size(a->children), vec_size(b->children));
            for (unsigned i = 0; i < n; ++i)
                if (!sameNodeTypes(static_cast<const ExprNode *>(vec_get(a->children, i)),
                                   static_cast<const ExprNode *>(vec_get(b->children, i))))
                    return false;
        }
        const uint32_t arity = ic_op_arity(static_cast<int>(a->op));
        if (arity == OPP_LEAF || arity == OPP_STRUCTURAL) return true;
        if (arity == OPP_BINARY && !sameNodeTypes(a->right, b->right)) return false;
        a = a->left;
        b = b->left;
    }
    return a == b;
}

bool sameStatement(const ExprNode *a, const ExprNode *b) { return treeEqual(a, b) && sameNodeTypes(a, b); }

void resetRanges(FuncFlow &flow) {
    for (FlowBlock *b : flow.blocks) {
        for (LiveRange *l : b->ranges) {
            l->uses = 0;
            l->firstUse = kNoIndexLow;
            l->firstWrite = kNoIndexLow;
            l->lastUse = kNoIndexHigh;
            l->lastWrite = kNoIndexHigh;
            l->blockFlags = 0;
            l->flowFlags = isLocal(l->var) ? static_cast<uint32_t>(LR_DEAD_EXIT) : 0u;
        }
    }
}

void rescanBlocks(FuncFlow &flow) {
    resetRanges(flow);
    for (FlowBlock *b : flow.blocks) {
        b->stmtIndex = 0;
        for (ExprNode *s : b->stmts) {
            rescanStatement(b, s);
            ++b->stmtIndex;
        }
    }
}

void setInMem(Symbol *s) {
    s->reg = 0;
    s->locFlags = (s->locFlags & ~LF_STATE_MASK) | LF_MEMORY_STATE;
}

// Replaces the statement at `index` of a block by what the tree expands to.
void replaceByExpansion(FlowBlock *b, size_t index, ExprNode *tree) {
    Vector *list = vec_new();
    if (tree) expandAssign(tree, list);
    std::vector<ExprNode *> parts;
    for (unsigned i = 0; i < vec_size(list); ++i) parts.push_back(static_cast<ExprNode *>(vec_get(list, i)));
    vec_free(list);
    b->stmts.erase(b->stmts.begin() + static_cast<std::ptrdiff_t>(index));
    b->stmts.insert(b->stmts.begin() + static_cast<std::ptrdiff_t>(index), parts.begin(), parts.end());
}

// Simplifies every statement again after a round changed something.
void resimplify(FuncFlow &flow) {
    for (FlowBlock *b : flow.blocks) {
        if (b->stmts.empty()) continue;
        std::vector<ExprNode *> kept;
        for (ExprNode *s : b->stmts) {
            gen.curSrcLine = s->srcLine;
            ExprNode *t = simplify(s);
            if (t) t = simplifyTree(t);
            if (!t) continue;
            // A sequence the simplification left (a call kept for its
            // effects before a comparison that folded) becomes statements of
            // its own, so that a jump at its end ends the block.
            while (t->op == OP_SEQ && t->left && t->right) {
                ExprNode *first = t->left, *rest = t->right;
                first->srcLine = rest->srcLine = t->srcLine;
                first->srcFile = rest->srcFile = t->srcFile;
                if (!first->comment) first->comment = t->comment;
                t->left = t->right = nullptr;
                freeNode(t);
                kept.push_back(first);
                t = rest;
            }
            if (t->op == OP_JUMP) {
                if (FlowBlock *to = resolveLabel(flow, labelOf(t->left))) b->successor = to;
                freeTree(t);
                continue;
            }
            kept.push_back(t);
        }
        b->stmts = std::move(kept);
    }
}

void setSuccessors(FuncFlow &flow) {
    for (size_t i = 0; i < flow.blocks.size(); ++i) {
        FlowBlock *b = flow.blocks[i];
        FlowBlock *next = i + 1 < flow.blocks.size() ? flow.blocks[i + 1] : nullptr;
        if (b->stmts.empty()) {
            b->successor = next;
            continue;
        }
        ExprNode *last = b->stmts.back();
        switch (last->op) {
        case OP_JUMP:
        case OP_JUMP_END:
            b->jumpComment = last->comment;
            b->jumpOp = last->op;
            b->successor = resolveLabel(flow, labelOf(last->left));
            b->stmts.pop_back();
            freeTree(last);
            break;
        case OP_LABEL_END:
        case OP_SWITCH:
            b->successor = nullptr;
            break;
        default:
            b->successor = next;
            break;
        }
    }
}

}  // namespace

bool mergeBlocks(FuncFlow &flow) {
    bool changed = false;
    for (FlowBlock *b : flow.blocks) b->edges.clear();
    for (FlowBlock *b : flow.blocks) {
        b->preds.clear();
        b->succs.clear();
        if (b->successor) {
            FlowBlock *t = resolveLabel(flow, b->successor->label);
            if (t && t != b->successor) {
                b->successor = t;
                changed = true;
            }
            addEdge(b, b->successor);
        }
        if (b->stmts.empty()) continue;
        ExprNode *last = b->stmts.back();
        if (last->op == OP_JUMP_IF) {
            FlowBlock *j = resolveLabel(flow, labelOf(last->right));
            if (j && j == b->successor) {
                // Jumps to where the block goes anyway: only the side effects
                // of its condition stay.
                b->stmts.pop_back();
                ExprNode *cond = last->left;
                last->left = nullptr;
                if (cond) {
                    cond->comment = last->comment;
                    Vector *list = vec_new();
                    expandAssign(cond, list);
                    for (unsigned i = 0; i < vec_size(list); ++i)
                        b->stmts.push_back(static_cast<ExprNode *>(vec_get(list, i)));
                    vec_free(list);
                }
                freeTree(last);
            } else {
                addEdge(b, j);
            }
        } else if (last->op == OP_SWITCH) {
            ExprNode *c = last->right;
            for (int guard = 0; c && c->op == OP_COMMA && guard < 100000; ++guard) {
                if (c->left) addEdge(b, resolveLabel(flow, labelOf(c->left->right)));
                c = c->right;
            }
            if (c) addEdge(b, resolveLabel(flow, labelOf(c)));
        }
    }
    if (!flow.blocks.empty()) {
        for (FlowBlock *b : flow.blocks) {
            if (b == flow.firstMade || b == flow.blocks.back() || !b->stmts.empty() || !b->successor) continue;
            FlowBlock *t = resolveLabel(flow, b->successor->label);
            if (t && t != b && resolveLabel(flow, b->label) != t) {
                flow.labelBlock[b->label] = t;
                changed = true;
            }
        }
    }
    for (FlowBlock *b : flow.blocks) {
        for (FlowBlock *to : b->edges) {
            addSorted(b->succs, to);
            addSorted(to->preds, b);
        }
    }
    std::vector<FlowBlock *> kept;
    for (FlowBlock *b : flow.blocks) {
        if (b != flow.firstMade && b->preds.empty()) {
            freeBlock(b);
            changed = true;
            continue;
        }
        kept.push_back(b);
    }
    if (kept.size() != flow.blocks.size()) {
        // Removed blocks leave the predecessor sets of the others (the kept
        // ones looked up in a sorted copy: a function loses thousands of
        // blocks in one round).
        std::vector<const FlowBlock *> keptSorted(kept.begin(), kept.end());
        std::sort(keptSorted.begin(), keptSorted.end(), std::less<const FlowBlock *>());
        for (FlowBlock *b : kept) {
            std::vector<FlowBlock *> p;
            for (FlowBlock *x : b->preds)
                if (std::binary_search(keptSorted.begin(), keptSorted.end(), x, std::less<const FlowBlock *>()))
                    p.push_back(x);
            b->preds = std::move(p);
        }
    }
    flow.blocks = std::move(kept);
    if (flow.blocks.size() > 2) {
        // Only blocks of as many statements going on to the same block can
        // be copies of each other: they are compared within those groups
        // (in block order), so that a long function of many blocks is not
        // compared pair by pair in every round.
        std::vector<std::pair<std::pair<uintptr_t, size_t>, size_t>> keyed;
        keyed.reserve(flow.blocks.size());
        for (size_t i = 0; i < flow.blocks.size(); ++i) {
            const FlowBlock *b = flow.blocks[i];
            keyed.push_back({{reinterpret_cast<uintptr_t>(b->successor), b->stmts.size()}, i});
        }
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &x, const auto &y) { return x.first < y.first; });
        for (size_t from = 0; from < keyed.size();) {
            size_t to = from + 1;
            while (to < keyed.size() && keyed[to].first == keyed[from].first) ++to;
            for (size_t i = from; i < to; ++i) {
                FlowBlock *a = flow.blocks[keyed[i].second];
                for (size_t k = i + 1; k < to; ++k) {
                    FlowBlock *c = flow.blocks[keyed[k].second];
                    if (c->alias || a->alias == c) continue;
                    bool same = true;
                    for (size_t s = 0; same && s < a->stmts.size(); ++s)
                        same = sameStatement(a->stmts[s], c->stmts[s]);
                    if (same) c->alias = a;
                }
            }
            from = to;
        }
        // The jumps into a block taken as a copy of another go to that other
        // block from the next round on: its predecessors are the other's now,
        // so that no value known on the paths into one of the two is taken
        // as known on the paths into both.
        for (FlowBlock *c : flow.blocks) {
            FlowBlock *t = c;
            for (int guard = 0; t->alias && guard < 100000; ++guard) t = t->alias;
            if (t == c) continue;
            for (FlowBlock *p : c->preds) {
                addSorted(t->preds, p);
                addSorted(p->succs, t);
            }
        }
    }
    return changed;
}

bool flowSweep(FuncFlow &flow) {
    bool changed = false;
    for (FlowBlock *b : flow.blocks) {
        for (LiveRange *l : b->ranges) {
            if (!(l->blockFlags & LR_READ) && (l->flowFlags & LR_DEAD_EXIT) && !(l->blockFlags & LR_DEAD_ENTRY)) {
                l->blockFlags |= LR_DEAD_ENTRY;
                changed = true;
            }
            if (!(l->blockFlags & (LR_FULL_WRITE | LR_MAYBE_WRITE)) && (l->blockFlags & LR_CONST_ENTRY) &&
                !(l->flowFlags & LR_CONST_EXIT)) {
                l->flowFlags |= LR_CONST_EXIT;
                l->exitConst = l->entryConst;
                changed = true;
            }
        }
        // Plain arrays: this is the innermost loop of the flow rounds (blocks
        // times variables times predecessors, every sweep).
        FlowBlock *const *preds = b->preds.data();
        const std::size_t predCount = b->preds.size();
        for (LiveRange *l : b->ranges) {
            l->blockFlags |= LR_FIRST_PRED;
            const uint32_t slot = l->slot;
            for (std::size_t pi = 0; pi < predCount; ++pi) {
                FlowBlock *p = preds[pi];
                LiveRange *lp = slot < p->rangeSlots.size() ? p->rangeSlots[slot].get() : nullptr;
                if (!lp) continue;
                if ((lp->flowFlags & LR_DEAD_EXIT) && !(l->blockFlags & LR_DEAD_ENTRY)) {
                    lp->flowFlags &= ~LR_DEAD_EXIT;
                    if (!(lp->blockFlags & LR_FULL_WRITE)) lp->blockFlags &= ~LR_DEAD_ENTRY;
                    changed = true;
                }
                if (p == b && !(l->blockFlags & LR_FULL_WRITE)) continue;
                if ((l->blockFlags & LR_FIRST_PRED) && (lp->flowFlags & LR_CONST_EXIT) &&
                    !(l->blockFlags & LR_CONST_ENTRY)) {
                    l->entryConst = lp->exitConst;
                    l->blockFlags |= LR_CANDIDATE;
                } else if ((l->blockFlags & LR_CANDIDATE) &&
                           (!(lp->flowFlags & LR_CONST_EXIT) || lp->exitConst != l->entryConst)) {
                    l->blockFlags &= ~LR_CANDIDATE;
                }
                l->blockFlags &= ~LR_FIRST_PRED;
            }
            l->blockFlags &= ~LR_FIRST_PRED;
            if (l->blockFlags & LR_CANDIDATE) {
                l->blockFlags &= ~LR_CANDIDATE;
                // The function's entry is a predecessor of the first block
                // that no flow edge shows: nothing is known there.
                if (b != flow.firstMade && !(l->blockFlags & LR_CONST_ENTRY)) {
                    l->blockFlags |= LR_CONST_ENTRY;
                    changed = true;
                }
            }
        }
    }
    return changed;
}

bool substituteConst(ExprNode *tree, Symbol *var, int32_t value) {
    bool changed = false;
    ExprNode *n = tree;
    for (int guard = 0; n && guard < 100000; ++guard) {
        if (n->op == OP_ADDR) return changed;
        uint32_t props = ic_op_props(static_cast<int>(n->op));
        uint32_t arity = props & OPP_ARITY;
        if (n->op == OP_ID) {
            if (n->sym != var) return changed;
            TypeNode *t = n->type;
            n->op = OP_CONST;
            n->sym = nullptr;
            n->value = value;
            n->flags |= 0x40;  // made by the optimiser
            fitConstant(n, t);
            return true;
        }
        if (n->children) {
            for (unsigned i = 0; i < vec_size(n->children); ++i)
                changed |= substituteConst(static_cast<ExprNode *>(vec_get(n->children, i)), var, value);
        }
        if (arity == OPP_LEAF || arity == OPP_STRUCTURAL) return changed;
        if (arity == OPP_BINARY) {
            changed |= substituteConst(n->right, var, value);
            bool leftIsVar = n->left && n->left->op == OP_ID && n->left->sym == var;
            if ((props & OPP_SIDE_EFFECT) && !(props & OPP_WALK_FLAG)) {
                const int plain = ic_op_plain(static_cast<int>(n->op));
                if (leftIsVar && plain != OP_NONE) {
                    // v op= e with v known: v = value op e.
                    ExprNode *c = newConst(value);
                    c->flags |= 0x40;
                    c->type = n->left->type;
                    c = fitConstant(c, n->left->type);
                    n->right = newOpNode(static_cast<uint32_t>(plain), c, n->right);
                    n->op = OP_ASSIGN;
                    n->flags |= 0x40;
                    return true;
                }
                return changed;
            }
            if ((n->op == OP_CALL || n->op == OP_CALLZAP) && n->left && n->left->op == OP_ID) return changed;
            if (leftIsVar) n->flags |= 0x40;
        }
        n = n->left;
    }
    return changed;
}

bool propagateConstants(FuncFlow &flow) {
    bool changed = false;
    for (FlowBlock *b : flow.blocks) {
        int n = static_cast<int>(b->stmts.size());
        if (n == 0) continue;
        for (LiveRange *l : b->ranges) {
            if (l->var->locFlags & 0x100) continue;  // a pointer may reach it
            if ((l->flowFlags & LR_CONST_EXIT) && (l->blockFlags & LR_FULL_WRITE) &&
                !(l->blockFlags & LR_MAYBE_WRITE) && l->lastUse > l->lastWrite) {
                for (int i = l->lastWrite + 1; i <= l->lastUse && i < n; ++i) {
                    if (substituteConst(b->stmts[static_cast<size_t>(i)], l->var, l->exitConst)) {
                        b->stmts[static_cast<size_t>(i)]->flags |= 0x40;
                        changed = true;
                    }
                }
                l->lastUse = l->lastWrite;
            }
            if ((l->blockFlags & LR_READ) && (l->blockFlags & LR_CONST_ENTRY) && !(l->blockFlags & LR_DEAD_ENTRY)) {
                if (!(l->blockFlags & (LR_FULL_WRITE | LR_MAYBE_WRITE))) l->firstWrite = static_cast<int16_t>(n);
                int end = l->firstWrite;
                // The statement of the first write still reads the entry
                // value when it assigns the variable at its top: its value
                // side is evaluated before the store.
                if (end >= 0 && end < n) {
                    ExprNode *w = b->stmts[static_cast<size_t>(end)];
                    if (isAssignment(w) && w->left && w->left->op == OP_ID && w->left->sym == l->var) ++end;
                }
                for (int i = std::max<int>(l->firstUse, 0); i < end && i < n; ++i) {
                    if (substituteConst(b->stmts[static_cast<size_t>(i)], l->var, l->entryConst)) {
                        b->stmts[static_cast<size_t>(i)]->flags |= 0x40;
                        changed = true;
                    }
                }
            }
        }
    }
    return changed;
}

void removeDeadStores(FuncFlow &flow) {
    for (FlowBlock *b : flow.blocks) {
        std::vector<std::pair<int, LiveRange *>> dead;
        for (LiveRange *l : b->ranges) {
            if ((l->blockFlags & LR_FULL_WRITE) && (l->blockFlags & LR_DEAD_ENTRY) && (l->flowFlags & LR_DEAD_EXIT) &&
                l->uses == 1)
                dead.emplace_back(l->firstWrite, l);
        }
        // From the last statement backwards, so that an expansion into
        // several statements leaves the other indices valid.
        std::sort(dead.begin(), dead.end(), [](const auto &x, const auto &y) { return x.first > y.first; });
        for (auto &[at, l] : dead) {
            if (at < 0 || static_cast<size_t>(at) >= b->stmts.size()) continue;
            ExprNode *s = b->stmts[static_cast<size_t>(at)];
            if (s->op != OP_ASSIGN || !s->left || s->left->op != OP_ID || s->left->sym != l->var) continue;
            gen.curSrcLine = s->srcLine;
            if (s->srcFile) gen.curSrcFile = s->srcFile;
            ExprNode *value = s->right;
            s->right = nullptr;
            if (value && !value->comment) value->comment = s->comment;
            freeTree(s->left);
            s->left = nullptr;
            freeNode(s);
            replaceByExpansion(b, static_cast<size_t>(at), value);
            l->uses = 0;
        }
    }
}

void optimiseFlow(FuncFlow &flow) {
    setSuccessors(flow);
    for (int round = 0; round < kMaxRounds; ++round) {
        bool changed = mergeBlocks(flow);
        for (Symbol *v : flow.tracked) setInMem(v);
        rescanBlocks(flow);
        for (int sweep = 0; sweep < kMaxRounds && flowSweep(flow); ++sweep) {
        }
        changed = propagateConstants(flow) || changed;
        if (!changed) break;
        resimplify(flow);
    }
    for (FlowBlock *b : flow.blocks) {
        if (b->stmts.empty()) continue;
        auto lastIndex = static_cast<uint16_t>(b->stmts.size() - 1);
        for (LiveRange *l : b->ranges)
            if (static_cast<uint16_t>(l->lastUse) > lastIndex) l->lastUse = static_cast<int16_t>(lastIndex);
    }
    removeDeadStores(flow);
}

namespace {

// The statements prepared for this pass, in order.
void takeStatements(FuncInfo *fi, FuncFlow &flow) {
    // Statements that the blocks hold (compiled again without a preparation
    // in between) are copied first: the blocks go with the new ones.
    if (fi->statementsInBlocks) {
        std::vector<ExprNode *> copies;
        if (fi->headStatement) copies.push_back(copyTree(fi->headStatement));
        for (unsigned i = 0; i < vec_size(fi->statements); ++i)
            copies.push_back(copyTree(static_cast<ExprNode *>(vec_get(fi->statements, i))));
        freeFuncStatements(fi);
        for (ExprNode *s : copies) {
            if (!fi->headStatement) fi->headStatement = s;
            else vec_push(fi->statements, s);
        }
    }
    flow.statements.clear();
    if (fi->headStatement) flow.statements.push_back(fi->headStatement);
    for (unsigned i = 0; i < vec_size(fi->statements); ++i)
        flow.statements.push_back(static_cast<ExprNode *>(vec_get(fi->statements, i)));
}

ExprNode *labelNode(uint32_t op, uint32_t label, const char *comment, ExprNode *pos) {
    ExprNode *n = newOpNode0(op);
    n->left = newConst(static_cast<int32_t>(label));
    n->comment = comment;
    if (pos) {
        n->srcLine = pos->srcLine;
        n->srcFile = pos->srcFile;
        n->left->srcLine = pos->srcLine;
        n->left->srcFile = pos->srcFile;
    }
    return n;
}

// Points a label operand at the block that finally stands for its label.
void redirect(FuncFlow &flow, ExprNode *labelConst) {
    if (!labelConst || labelConst->op != OP_CONST) return;
    if (FlowBlock *b = resolveLabel(flow, static_cast<uint32_t>(labelConst->value)))
        labelConst->value = static_cast<int32_t>(b->label);
}

// The function's statements as the blocks now hold them: each block's label,
// its statements (the block's own trees), and a jump to its successor when
// that does not follow. The labels and jumps made go to `links` too.
std::vector<ExprNode *> flatten(FuncFlow &flow, std::vector<ExprNode *> &links) {
    std::vector<ExprNode *> out;
    for (size_t i = 0; i < flow.blocks.size(); ++i) {
        FlowBlock *b = flow.blocks[i];
        ExprNode *first = b->stmts.empty() ? nullptr : b->stmts.front();
        out.push_back(labelNode(OP_LABEL, b->label, b->comment, first));
        links.push_back(out.back());
        for (ExprNode *s : b->stmts) {
            // Jumps go to the blocks that now hold their labels, in the
            // blocks that the emission reads as in the statements.
            if (s->op == OP_JUMP_IF) {
                redirect(flow, s->right);
            } else if (s->op == OP_SWITCH) {
                ExprNode *k = s->right;
                for (int guard = 0; k && k->op == OP_COMMA && guard < 100000; ++guard) {
                    if (k->left) redirect(flow, k->left->right);
                    k = k->right;
                }
                redirect(flow, k);
            }
            out.push_back(s);
        }
        FlowBlock *next = i + 1 < flow.blocks.size() ? flow.blocks[i + 1] : nullptr;
        if (b->successor && b->successor != next) {
            ExprNode *last = b->stmts.empty() ? nullptr : b->stmts.back();
            out.push_back(labelNode(b->jumpOp ? b->jumpOp : static_cast<uint32_t>(OP_JUMP), b->successor->label,
                                    b->jumpComment, last));
            links.push_back(out.back());
        }
    }
    return out;
}

// The blocks as the emission reads them from the function record, and the
// statements rewritten from them.
void publishBlocks(FuncInfo *fi, FuncFlow &flow) {
    fi->blocks = flow.blocks;
    fi->labelBlocks = flow.labelBlock;
    fi->labelAliases.clear();
    for (FlowBlock *b : flow.blocks)
        if (b->alias) fi->labelAliases[b->index] = b->alias;
    fi->blockCounter = flow.blocksClosed;
    fi->curBlock = nullptr;
    fi->blockOpen = false;
    if (!fi->trackedVars) fi->trackedVars = vec_new();
    vec_clear(fi->trackedVars);
    for (Symbol *v : flow.tracked) vec_push(fi->trackedVars, v);
    if (flow.blocks.empty()) return;
    // The statements as prepared go: the blocks hold what became of them.
    freeFuncStatements(fi);
    std::vector<ExprNode *> stmts = flatten(flow, fi->blockLinks);
    fi->statementsInBlocks = true;
    for (ExprNode *s : stmts) {
        if (!fi->headStatement) fi->headStatement = s;
        else vec_push(fi->statements, s);
    }
    flow.statements.clear();
}

// An auto of the function that a statement names once the flow rounds
// are over (a temporary of a split or of a null test made in the block
// register pass) needs frame memory like the ones the flow walk counted.
bool markLateAuto(ExprNode *node, void *ctx) {
    if (node->op != OP_ID || !isUnplacedAuto(static_cast<Symbol *>(ctx), node->sym)) return false;
    if (node->sym->useCount == 0) node->sym->useCount = 1;
    node->sym->locFlags |= LF_IN_USE;
    return false;
}

// A function pointer uses the registers of every function it may call.
void pointerRegs(Symbol *f) {
    if (!f->usedRegs) f->usedRegs = regset_new();
    set_clear(f->usedRegs);
    PointerInfo *info = f->ptrInfo;
    if (!info) return;
    for (Symbol *t : pointerTargetSyms(info)) {
        TypeNode *tt = typeUnqual(t->type);
        if (!tt || tt->kind != TK_FUNCTION) continue;
        Symbol *c = symForLevel(t, f->levelMask);
        if (c->usedRegs) set_union(f->usedRegs, c->usedRegs);
    }
}

}  // namespace

void compileFunction(Symbol *f) {
    if (!f) return;
    if (f->levelMask) gen.curLevelMask = f->levelMask;
    TypeNode *t = typeUnqual(f->type);
    if (!t || t->kind != TK_FUNCTION) {
        pointerRegs(f);
        return;
    }
    FuncInfo *fi = f->funcInfo;
    if (!fi) return;
    PointerTargetsSteady steady;
    if (gen.mFlags & MF_GLOBOPT) {
        countLoopsDown(f);
        dropFirstTests(f);
    }
    FuncFlow &flow = funcFlow(f);
    takeStatements(fi, flow);
    Symbol *savedFunc = gen.curFunc;
    gen.curFunc = f;
    buildFlowBlocks(flow);
    // The statements it took over are the blocks' now.
    {
        std::vector<ExprNode *> left;
        for (ExprNode *s : flow.statements)
            if (s) left.push_back(s);
        fi->headStatement = nullptr;
        vec_clear(fi->statements);
        for (ExprNode *s : left) {
            if (!fi->headStatement) fi->headStatement = s;
            else vec_push(fi->statements, s);
        }
    }
    for (Symbol *a : f->autos)
        if (a->useCount) a->locFlags |= LF_IN_USE;

    optimiseFlow(flow);
    std::vector<Symbol *> keep;
    for (Symbol *v : flow.tracked)
        if (v->paramReg) keep.push_back(v);
    flow.tracked = std::move(keep);

    if (!f->usedRegs) f->usedRegs = regset_new();
    for (FlowBlock *b : flow.blocks) {
        computeBlockRegs(b);
        if (b->regs) set_union(f->usedRegs, b->regs);
        for (ExprNode *s : b->stmts) findNode(s, f, markLateAuto);
    }
    for (Symbol *p : f->params) {
        if (!p->paramReg) continue;
        if (!p->usedRegs) p->usedRegs = regset_new();
        set_union(p->usedRegs, regSet(p->paramReg));
    }

    publishBlocks(fi, flow);
    regmodel().maxTempUse = 0;
    resetTemps();
    genFunctionCode(fi, 2);
    settleBankState(fi);
    if (f->locFlags & LF_REENTRANT) f->stackInc = 0;
    f->tempSize = regmodel().maxTempUse;
    gen.curFunc = savedFunc;
}
