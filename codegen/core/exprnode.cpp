// Expression nodes and the node pool.
#include "exprnode.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "alert.h"
#include "genmar.h"
#include "pointers.h"
#include "icode.h"
#include "opnode.h"
#include "stringcache.h"
#include "symtypes.h"

namespace {

// Records are made in slabs: one allocation per kSlabRecords nodes instead of
// one per node (the code generator makes and drops trees by the hundred
// thousand, and the allocator's cost per call was a large share of its time).
constexpr size_t kSlabRecords = 1024;
constexpr size_t kLabelSlabRecords = 256;

struct Pool {
    // Every record ever made, slab by slab; the last slab is used up to
    // `slabUsed`. The free list links through `type`.
    std::vector<std::unique_ptr<ExprNode[]>> slabs;
    size_t slabUsed = kSlabRecords;
    // Records made as new again by nodePoolFree, handed out before the slab.
    std::vector<ExprNode *> spare;
    ExprNode *freeList = nullptr;
    unsigned freeCount = 0;
    uint32_t serial = 0;
    // The matcher's label records, made in slabs too; those of freed nodes
    // wait in `freeLabels` with their register sets emptied.
    std::vector<std::unique_ptr<NodeLabels[]>> labelSlabs;
    size_t labelSlabUsed = kLabelSlabRecords;
    std::vector<NodeLabels *> freeLabels;
};

Pool &pool() {
    static Pool p;
    return p;
}

ExprNode *takeRecord() {
    Pool &p = pool();
    if (p.freeList != nullptr) {
        ExprNode *n = p.freeList;
        p.freeList = reinterpret_cast<ExprNode *>(n->type);
        --p.freeCount;
        return n;
    }
    if (!p.spare.empty()) {
        ExprNode *n = p.spare.back();
        p.spare.pop_back();
        return n;
    }
    if (p.slabUsed == kSlabRecords) {
        p.slabs.push_back(std::make_unique<ExprNode[]>(kSlabRecords));
        p.slabUsed = 0;
    }
    return &p.slabs.back()[p.slabUsed++];
}

ExprNode *freshNode() {
    ExprNode *n = takeRecord();
    n->op = 0;
    n->goal = 0;
    // A node taken from the free list carries no matcher choices: a child that
    // no rule covers (the type operand of a conversion) is still walked by the
    // emission and must have no levels.
    n->ruleCount = 0;
    n->flags = 0;
    n->type = nullptr;
    n->label = 0;
    n->height = 0;
    n->value = 0;
    n->comment = nullptr;
    n->children = nullptr;
    n->callee = nullptr;
    n->targets = nullptr;
    n->level = 0;
    n->left = nullptr;
    n->right = nullptr;
    n->sym = nullptr;
    n->fvalue = 0;
    n->text = nullptr;
    n->bitfield = nullptr;
    n->partner = nullptr;
    n->flags = NF_LIVE;
    n->srcFile = gen.curSrcFile;
    n->srcLine = gen.curSrcLine;
    n->id = ++pool().serial;
    return n;
}

// A freed node's labels go back to the pool, their sets emptied and kept.
void releaseLabels(ExprNode *n) {
    NodeLabels *l = n->labels;
    if (l == nullptr) return;
    for (IntSet *regs : {l->usedRegs, l->resultRegs, l->reservedRegs, l->leafRegs}) {
        if (regs != nullptr) set_clear(regs);
    }
    n->labels = nullptr;
    pool().freeLabels.push_back(l);
}

}  // namespace

NodeLabels &nodeLabels(ExprNode *n) {
    if (n->labels != nullptr) return *n->labels;
    Pool &p = pool();
    NodeLabels *l;
    if (!p.freeLabels.empty()) {
        l = p.freeLabels.back();
        p.freeLabels.pop_back();
        // A record taken again starts as a new one: no levels, its sets empty.
        std::fill(std::begin(l->ruleNums), std::end(l->ruleNums), int16_t{0});
        for (int32_t *levels : {l->ruleRegs, l->ruleOperandRegs, l->ruleScratchRegs}) std::fill(levels, levels + 9, 0);
    } else {
        if (p.labelSlabUsed == kLabelSlabRecords) {
            p.labelSlabs.push_back(std::make_unique<NodeLabels[]>(kLabelSlabRecords));
            p.labelSlabUsed = 0;
        }
        l = &p.labelSlabs.back()[p.labelSlabUsed++];
    }
    n->labels = l;
    return *l;
}

unsigned nodeLabelsMade() {
    const Pool &p = pool();
    return p.labelSlabs.empty() ? 0u
                                : static_cast<unsigned>((p.labelSlabs.size() - 1) * kLabelSlabRecords + p.labelSlabUsed);
}

unsigned nodeLabelsInUse() { return nodeLabelsMade() - static_cast<unsigned>(pool().freeLabels.size()); }

ExprNode *newNode() {
    ExprNode *n = freshNode();
    gen.treeChanged = true;
    return n;
}

ExprNode *newOpNode0(uint32_t op) {
    ExprNode *n = newNode();
    n->op = op;
    if (ic_op_props(static_cast<int>(op)) & (OPP_CONSTLIKE | OPP_TRUTH)) {
        if ((ic_op_props(static_cast<int>(op)) & (OPP_CONSTLIKE | OPP_TRUTH)) != 0) {
            n->type = typeVoid();
        }
    }
    return n;
}

ExprNode *newConst(int32_t value) {
    ExprNode *n = newNode();
    n->op = OP_CONST;
    n->type = typeLong();
    n->value = value;
    return n;
}

ExprNode *newTypeNode(TypeNode *t) {
    bool changed = gen.treeChanged;
    ExprNode *n = freshNode();
    n->op = OP_TYPE;
    n->type = t;
    gen.treeChanged = changed;
    return n;
}

ExprNode *newIdNode(Symbol *sym) {
    ExprNode *n = newNode();
    n->op = OP_ID;
    n->sym = sym;
    n->type = sym != nullptr ? sym->type : nullptr;
    // The value's pointer-target record: the symbol's own.
    n->targets = sym != nullptr ? symPointerInfo(sym) : nullptr;
    n->level = 1;
    return n;
}

ExprNode *newRegNode(Symbol *sym, unsigned reg) {
    ExprNode *n = newIdNode(sym);
    n->op = OP_REG;
    n->sym = nullptr;
    n->value = static_cast<int32_t>(reg);
    return n;
}

ExprNode *copyNode(const ExprNode *src) {
    ExprNode *n = newNode();
    n->op = src->op;
    n->flags = src->flags | NF_LIVE;
    n->height = src->height;
    n->value = src->value;
    n->srcFile = src->srcFile;
    n->srcLine = src->srcLine;
    n->targets = src->targets;
    n->level = src->level;
    n->callee = src->callee;
    n->left = src->left;
    n->right = src->right;
    n->sym = src->sym;
    n->bitfield = src->bitfield;
    n->fvalue = src->fvalue;
    n->label = src->label;
    n->partner = src->partner;
    n->comment = src->comment;
    n->type = src->type;
    n->children = src->children;
    if (src->op == OP_ASM && src->text != nullptr) {
        n->text = sc_intern(src->text);
    }
    return n;
}

ExprNode *copyTree(const ExprNode *src) {
    if (src == nullptr) {
        return nullptr;
    }
    ExprNode *n = copyNode(src);
    uint32_t arity = ic_op_arity(static_cast<int>(src->op));
    if (arity == OPP_LEAF) {
        return n;
    }
    if (src->children != nullptr) {
        n->children = vec_new();
        for (unsigned i = 0; i < vec_size(src->children); ++i) {
            vec_push(n->children, copyTree(static_cast<ExprNode *>(vec_get(src->children, i))));
        }
    }
    n->left = copyTree(src->left);
    n->right = arity == OPP_BINARY ? copyTree(src->right) : nullptr;
    return n;
}

void dropNode(ExprNode *n) {
    n->left = n->right = nullptr;
    freeNode(n);
}

void freeNode(ExprNode *n) {
    if (n == nullptr) {
        return;
    }
    gen.treeChanged = true;
    if (n->children != nullptr) {
        for (unsigned i = 0; i < vec_size(n->children); ++i) {
            freeTree(static_cast<ExprNode *>(vec_get(n->children, i)));
        }
        vec_free(n->children);
        n->children = nullptr;
    }
    releaseLabels(n);
    n->flags &= ~NF_LIVE;
    n->text = nullptr;
    Pool &p = pool();
    n->type = reinterpret_cast<TypeNode *>(p.freeList);
    p.freeList = n;
    ++p.freeCount;
}

void freeTree(ExprNode *n) {
    // Iterative over the left spine, so that a long chain cannot exhaust the stack.
    while (n != nullptr) {
        uint32_t arity = ic_op_arity(static_cast<int>(n->op));
        ExprNode *left = arity != OPP_LEAF ? n->left : nullptr;
        if (arity == OPP_BINARY) {
            freeTree(n->right);
        }
        freeNode(n);
        n = left;
    }
}

void nodePoolFree() {
    Pool &p = pool();
    // Records that are not live become as new, spare records handed out in
    // the order they lie in the slabs; live ones stay as they are. The free
    // list is empty then. The waiting label records give their register sets
    // back.
    p.freeList = nullptr;
    p.freeCount = 0;
    p.spare.clear();
    for (size_t s = p.slabs.size(); s-- > 0;) {
        ExprNode *slab = p.slabs[s].get();
        size_t used = s + 1 == p.slabs.size() ? p.slabUsed : kSlabRecords;
        for (size_t i = used; i-- > 0;) {
            ExprNode *rec = &slab[i];
            if ((rec->flags & NF_LIVE) != 0) continue;
            *rec = ExprNode{};
            p.spare.push_back(rec);
        }
    }
    for (NodeLabels *l : p.freeLabels) {
        for (IntSet **regs : {&l->usedRegs, &l->resultRegs, &l->reservedRegs, &l->leafRegs}) {
            set_free(*regs);
            *regs = nullptr;
        }
    }
}

unsigned nodeFreeCount() { return pool().freeCount; }

void nodePoolReset() {
    nodePoolFree();
    pool().serial = 0;
}

namespace {

// The operator node of a rebuilt entry, made by the typing constructor
// over the operands attached to the entry's copy; the copy goes back to
// the pool.
bool isAggregate(TypeNode *t) {
    const TypeNode *u = typeUnqual(t);
    return u != nullptr && (u->kind == TK_ARRAY || u->kind == TK_STRUCT);
}

// The type of an aggregate's first element or member, itself no aggregate.
TypeNode *firstElementType(TypeNode *t) {
    for (unsigned depth = 0; t != nullptr && isAggregate(t) && depth < 64; ++depth) {
        TypeNode *u = typeUnqual(t);
        if (u->kind == TK_ARRAY) {
            t = u->inner;
        } else {
            const Symbol *m = typeMember(u, 0);
            t = m != nullptr ? m->type : nullptr;
        }
    }
    return t;
}

ExprNode *typedFromShell(ExprNode *shell) {
    uint32_t arity = ic_op_arity(static_cast<int>(shell->op));
    ExprNode *made = newOpNode(shell->op, shell->left, arity == OPP_BINARY ? shell->right : nullptr);
    if (made->op == shell->op && made != shell->left && made != shell->right) {
        if (shell->op == OP_SWITCH) {
            made->value = shell->value;
            made->label = shell->label;
        }
        made->srcFile = shell->srcFile;
        made->srcLine = shell->srcLine;
        if (shell->comment != nullptr) {
            made->comment = shell->comment;
        }
        made->flags |= shell->flags & ~static_cast<uint32_t>(NF_LIVE);
        // An object read in a type other than the one its address gives
        // (the simplification folded a conversion into the read) stays read
        // so. A narrower one: only its low bytes are wanted, and typed again
        // from the address, the byte operation over it would take an operand
        // wider than itself, which no code rule reads. One of the same size
        // and the other signedness ((unsigned)*p): typed again as signed,
        // the operators over it would take that type from it and compare,
        // shift or divide it as signed.
        if (shell->op == OP_DEREF && shell->type != nullptr && made->type != nullptr &&
            typeIsInteger(shell->type) && typeIsInteger(made->type) && typeSize(shell->type) != 0 &&
            (typeSize(shell->type) < typeSize(made->type) ||
             (typeSize(shell->type) == typeSize(made->type) && typeArith(shell->type) != typeArith(made->type))))
            made->type = shell->type;
        // The first element or member of an array or structure read through
        // the aggregate's address ("**pr" of a pointer to an array): the
        // address gives the whole aggregate, which no code rule reads.
        // A pointer element keeps the type its declaration gives, which
        // the pointer analysis sizes; any other the type it was read in.
        if (shell->op == OP_DEREF && shell->type != nullptr && made->type != nullptr && isAggregate(made->type) &&
            !isAggregate(shell->type) && typeSize(shell->type) != 0 && typeSize(shell->type) <= typeSize(made->type)) {
            TypeNode *first = firstElementType(made->type);
            if (!typeIsPointer(shell->type)) made->type = shell->type;
            else if (first != nullptr && typeIsPointer(first)) made->type = first;
        }
    }
    shell->left = nullptr;
    shell->right = nullptr;
    freeNode(shell);
    return made;
}

// One entry of the sequence and its operands, rebuilt. Explicit stack: the
// depth of a prefix expression is bounded only by the input.
unsigned subtreeCount(const ExprNode *n) {
    unsigned count = 0;
    std::vector<const ExprNode *> work = {n};
    while (!work.empty()) {
        const ExprNode *e = work.back();
        work.pop_back();
        if (e == nullptr) continue;
        ++count;
        uint32_t arity = ic_op_arity(static_cast<int>(e->op));
        if (arity == OPP_UNARY || arity == OPP_BINARY) work.push_back(e->left);
        if (arity == OPP_BINARY) work.push_back(e->right);
    }
    return count;
}

ExprNode *rebuild(Vector *seq, unsigned &at, bool &broken, const std::vector<const ExprNode *> *whole) {
    struct Frame {
        ExprNode *node;
        int missing;  // operands still to attach
    };
    std::vector<Frame> stack;
    ExprNode *result = nullptr;
    for (;;) {
        ExprNode *built = nullptr;
        if (at >= vec_size(seq)) {
            broken = true;
        } else {
            auto *e = static_cast<ExprNode *>(vec_get(seq, at++));
            if (e->srcFile != nullptr) {
                gen.curSrcFile = e->srcFile;
                gen.curSrcLine = e->srcLine;
            }
            if (e->comment != nullptr) {
                gen.pendingComment = e->comment;
            }
            uint32_t arity = ic_op_arity(static_cast<int>(e->op));
            if (whole != nullptr && std::find(whole->begin(), whole->end(), e) != whole->end()) {
                unsigned count = subtreeCount(e);
                if (at - 1 + count > vec_size(seq)) {
                    broken = true;
                } else {
                    built = copyTree(e);
                    at += count - 1;
                }
            } else if (arity == OPP_STRUCTURAL) {
                broken = true;
            } else {
                built = copyNode(e);
                built->left = nullptr;
                built->right = nullptr;
                built->children = nullptr;
                int missing = arity == OPP_BINARY ? 2 : arity == OPP_UNARY ? 1 : 0;
                if (missing > 0) {
                    stack.push_back({built, missing});
                    continue;
                }
            }
        }
        if (broken) {
            // Free what was built so far.
            for (const Frame &f : stack) {
                if (f.node->left != nullptr && f.node != nullptr) {
                    freeTree(f.node->left);
                }
                freeNode(f.node);
            }
            if (built != nullptr) {
                freeTree(built);
            }
            return nullptr;
        }
        // Attach the finished subtree to its parents.
        for (;;) {
            if (stack.empty()) {
                result = built;
                return result;
            }
            Frame &top = stack.back();
            uint32_t arity = ic_op_arity(static_cast<int>(top.node->op));
            if (arity == OPP_BINARY && top.missing == 2) {
                top.node->left = built;
                top.missing = 1;
                break;
            }
            if (arity == OPP_BINARY) {
                top.node->right = built;
            } else {
                top.node->left = built;
            }
            built = typedFromShell(top.node);
            stack.pop_back();
        }
    }
}

}  // namespace

ExprNode *seqToTree(Vector *seq) { return seqToTree(seq, {}); }

ExprNode *seqToTree(Vector *seq, const std::vector<const ExprNode *> &whole) {
    if (seq == nullptr || vec_size(seq) == 0) {
        return nullptr;
    }
    unsigned at = 0;
    bool broken = false;
    ExprNode *tree = rebuild(seq, at, broken, whole.empty() ? nullptr : &whole);
    if (broken) {
        alert_report(3507);
        return nullptr;
    }
    return tree;
}

void seqFree(Vector *seq) {
    if (seq == nullptr) {
        return;
    }
    for (unsigned i = 0; i < vec_size(seq); ++i) {
        freeNode(static_cast<ExprNode *>(vec_get(seq, i)));
    }
    vec_free(seq);
}
