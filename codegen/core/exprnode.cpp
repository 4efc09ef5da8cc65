// Expression nodes and the node pool.
#include "exprnode.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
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

void releaseTreeLabels(ExprNode *n) {
    // An explicit stack: the depth of a tree is bounded only by the input.
    std::vector<ExprNode *> work;
    if (n != nullptr) work.push_back(n);
    while (!work.empty()) {
        ExprNode *e = work.back();
        work.pop_back();
        releaseLabels(e);
        uint32_t arity = ic_op_arity(static_cast<int>(e->op));
        if (arity == OPP_LEAF) continue;
        if (e->children != nullptr) {
            for (unsigned i = 0; i < vec_size(e->children); ++i)
                if (auto *c = static_cast<ExprNode *>(vec_get(e->children, i)); c != nullptr) work.push_back(c);
        }
        if (e->left != nullptr) work.push_back(e->left);
        if (arity == OPP_BINARY && e->right != nullptr) work.push_back(e->right);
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
    // A slab that holds no live record goes back to the allocator (the
    // trees of a large function's preparation are gone by the time its code
    // is written, and that memory serves the writing).
    const size_t count = p.slabs.size();
    std::vector<std::unique_ptr<ExprNode[]>> kept;
    bool lastKept = false;
    for (size_t s = 0; s < count; ++s) {
        const size_t used = s + 1 == count ? p.slabUsed : kSlabRecords;
        const ExprNode *slab = p.slabs[s].get();
        if (std::none_of(slab, slab + used, [](const ExprNode &rec) { return (rec.flags & NF_LIVE) != 0; })) continue;
        kept.push_back(std::move(p.slabs[s]));
        lastKept = s + 1 == count;
    }
    p.slabs = std::move(kept);
    // Every slab but the one in use is full: without that one, the next
    // record starts a new slab.
    if (!lastKept) p.slabUsed = kSlabRecords;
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

unsigned nodeRecordsHeld() {
    const Pool &p = pool();
    return p.slabs.empty() ? 0u : static_cast<unsigned>((p.slabs.size() - 1) * kSlabRecords + p.slabUsed);
}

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

// The entries of a vector of nodes, one at a time.
struct VectorEntries {
    Vector *seq;
    unsigned at = 0;
    const ExprNode *next() { return at < vec_size(seq) ? static_cast<const ExprNode *>(vec_get(seq, at++)) : nullptr; }
    // Passes over the next `count` entries; false when fewer are left.
    bool skip(unsigned count) {
        if (at + count > vec_size(seq)) return false;
        at += count;
        return true;
    }
};

// The entries of a compact sequence (never with whole subtrees).
struct CompactEntries {
    NodeSeq::Reader reader;
    const ExprNode *next() { return reader.next(); }
    bool skip(unsigned) { return false; }
};

template <typename Entries>
ExprNode *rebuild(Entries &entries, bool &broken, const std::vector<const ExprNode *> *whole) {
    struct Frame {
        ExprNode *node;
        int missing;  // operands still to attach
    };
    std::vector<Frame> stack;
    ExprNode *result = nullptr;
    for (;;) {
        ExprNode *built = nullptr;
        const ExprNode *e = entries.next();
        if (e == nullptr) {
            broken = true;
        } else {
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
                if (!entries.skip(count - 1)) {
                    broken = true;
                } else {
                    built = copyTree(e);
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
    VectorEntries entries{seq};
    bool broken = false;
    ExprNode *tree = rebuild(entries, broken, whole.empty() ? nullptr : &whole);
    if (broken) {
        alert_report(3507);
        return nullptr;
    }
    return tree;
}

ExprNode *NodeSeq::toTree() const {
    if (count_ == 0) return nullptr;
    CompactEntries entries{Reader(*this)};
    bool broken = false;
    ExprNode *tree = rebuild(entries, broken, nullptr);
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
// ---- compact node sequences ----

namespace {

// The fields an entry may hold, in this order after the entry's operator
// and the mask of present fields. Numbers are kept in as few bytes as they
// need (seven bits a byte, the top bit set where another byte follows); a
// pointer that many entries share (a type, a symbol, a target record, a
// file name) as its number in a table of such pointers; a comment, an
// assembly text and a floating value, which few entries hold and which
// seldom repeat, as their eight bytes.
enum SeqField : uint32_t {
    SQ_FLAGS,
    SQ_HEIGHT,
    SQ_VALUE,
    SQ_LEVEL,
    SQ_LABEL,
    SQ_LINE,  // where it differs from the entry before
    SQ_FILE,  // where it differs from the entry before
    SQ_TYPE,
    SQ_SYM,
    SQ_TARGETS,
    SQ_CALLEE,
    SQ_COMMENT,
    SQ_FVALUE,
    SQ_TEXT,  // in-line assembly only (copies of other nodes take no text)
    SQ_BITFIELD,
};

// The shared pointers of every sequence of the run, numbered as first met.
// Only the values count: a sequence gives back the pointer it was given.
struct SeqPointers {
    std::vector<const void *> byNumber;
    std::unordered_map<const void *, uint32_t> numbers;
};

SeqPointers &seqPointers() {
    static SeqPointers t;
    return t;
}

void putNumber(std::vector<uint8_t> &out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

uint64_t takeNumber(const uint8_t *&p) {
    uint64_t v = 0;
    for (unsigned shift = 0;; shift += 7) {
        const uint8_t b = *p++;
        v |= static_cast<uint64_t>(b & 0x7f) << shift;
        if ((b & 0x80) == 0) return v;
    }
}

// A signed value with its sign in the low bit, so that small negative
// values stay short.
uint64_t signedNumber(int32_t v) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(v)) << 1) ^ static_cast<uint64_t>(v < 0 ? ~0ull : 0ull);
}
int32_t fromSignedNumber(uint64_t w) {
    return static_cast<int32_t>(static_cast<uint32_t>((w >> 1) ^ (0 - (w & 1))));
}

void putShared(std::vector<uint8_t> &out, const void *ptr) {
    SeqPointers &t = seqPointers();
    auto [it, added] = t.numbers.try_emplace(ptr, static_cast<uint32_t>(t.byNumber.size()));
    if (added) t.byNumber.push_back(ptr);
    putNumber(out, it->second);
}

template <typename T> T *takeShared(const uint8_t *&p) {
    return static_cast<T *>(const_cast<void *>(seqPointers().byNumber[static_cast<size_t>(takeNumber(p))]));
}

void putRaw(std::vector<uint8_t> &out, uint64_t w) {
    for (unsigned i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

uint64_t takeRaw(const uint8_t *&p) {
    uint64_t w = 0;
    for (unsigned i = 0; i < 8; ++i) w |= static_cast<uint64_t>(p[i]) << (8 * i);
    p += 8;
    return w;
}

uint64_t ptrWord(const void *p) { return reinterpret_cast<uintptr_t>(p); }
template <typename T> T *wordPtr(uint64_t w) { return reinterpret_cast<T *>(static_cast<uintptr_t>(w)); }

}  // namespace

NodeSeq::NodeSeq(const ExprNode *tree) {
    std::vector<const ExprNode *> work;
    if (tree != nullptr) work.push_back(tree);
    uint32_t line = 0;
    const char *file = nullptr;
    std::vector<uint8_t> &out = bytes_;
    while (!work.empty()) {
        const ExprNode *n = work.back();
        work.pop_back();
        // Every node, then its left and right operands, as they are linked.
        if (n->right != nullptr) work.push_back(n->right);
        if (n->left != nullptr) work.push_back(n->left);
        const uint32_t flags = n->flags & ~static_cast<uint32_t>(NF_LIVE);
        uint64_t fbits = 0;
        std::memcpy(&fbits, &n->fvalue, sizeof fbits);
        const bool asmText = n->op == OP_ASM && n->text != nullptr;
        uint32_t mask = 0;
        auto flag = [&](SeqField f, bool present) {
            if (present) mask |= 1u << f;
        };
        flag(SQ_FLAGS, flags != 0);
        flag(SQ_HEIGHT, n->height != 0);
        flag(SQ_VALUE, n->value != 0);
        flag(SQ_LEVEL, n->level != 0);
        flag(SQ_LABEL, n->label != 0);
        flag(SQ_LINE, n->srcLine != line);
        flag(SQ_FILE, n->srcFile != file);
        flag(SQ_TYPE, n->type != nullptr);
        flag(SQ_SYM, n->sym != nullptr);
        flag(SQ_TARGETS, n->targets != nullptr);
        flag(SQ_CALLEE, n->callee != nullptr);
        flag(SQ_COMMENT, n->comment != nullptr);
        flag(SQ_FVALUE, fbits != 0);
        flag(SQ_TEXT, asmText);
        flag(SQ_BITFIELD, n->bitfield != nullptr);
        putNumber(out, n->op);
        putNumber(out, mask);
        auto has = [&](SeqField f) { return (mask & (1u << f)) != 0; };
        if (has(SQ_FLAGS)) putNumber(out, flags);
        if (has(SQ_HEIGHT)) putNumber(out, n->height);
        if (has(SQ_VALUE)) putNumber(out, signedNumber(n->value));
        if (has(SQ_LEVEL)) putNumber(out, signedNumber(n->level));
        if (has(SQ_LABEL)) putNumber(out, n->label);
        if (has(SQ_LINE)) putNumber(out, n->srcLine);
        if (has(SQ_FILE)) putShared(out, n->srcFile);
        if (has(SQ_TYPE)) putShared(out, n->type);
        if (has(SQ_SYM)) putShared(out, n->sym);
        if (has(SQ_TARGETS)) putShared(out, n->targets);
        if (has(SQ_CALLEE)) putShared(out, n->callee);
        if (has(SQ_COMMENT)) putRaw(out, ptrWord(n->comment));
        if (has(SQ_FVALUE)) putRaw(out, fbits);
        if (has(SQ_TEXT)) putRaw(out, ptrWord(n->text));
        if (has(SQ_BITFIELD)) putShared(out, n->bitfield);
        line = n->srcLine;
        file = n->srcFile;
        if (count_ == 0) {
            rootOp_ = n->op;
            rootAsm_ = n->op == OP_ASM ? n->text : nullptr;
        }
        ++count_;
    }
    out.shrink_to_fit();
}

const ExprNode *NodeSeq::Reader::next() {
    if (index_ >= seq_.count_) return nullptr;
    const uint8_t *p = seq_.bytes_.data() + pos_;
    // The position carries over from the entry before unless given.
    const uint32_t line = node_.srcLine;
    const char *file = node_.srcFile;
    node_ = ExprNode{};
    node_.op = static_cast<uint32_t>(takeNumber(p));
    const auto mask = static_cast<uint32_t>(takeNumber(p));
    auto has = [&](SeqField f) { return (mask & (1u << f)) != 0; };
    node_.flags = (has(SQ_FLAGS) ? static_cast<uint32_t>(takeNumber(p)) : 0u) | NF_LIVE;
    if (has(SQ_HEIGHT)) node_.height = static_cast<uint32_t>(takeNumber(p));
    if (has(SQ_VALUE)) node_.value = fromSignedNumber(takeNumber(p));
    if (has(SQ_LEVEL)) node_.level = fromSignedNumber(takeNumber(p));
    if (has(SQ_LABEL)) node_.label = static_cast<uint32_t>(takeNumber(p));
    node_.srcLine = has(SQ_LINE) ? static_cast<uint32_t>(takeNumber(p)) : line;
    node_.srcFile = has(SQ_FILE) ? takeShared<const char>(p) : file;
    if (has(SQ_TYPE)) node_.type = takeShared<TypeNode>(p);
    if (has(SQ_SYM)) node_.sym = takeShared<Symbol>(p);
    if (has(SQ_TARGETS)) node_.targets = takeShared<void>(p);
    if (has(SQ_CALLEE)) node_.callee = takeShared<Symbol>(p);
    if (has(SQ_COMMENT)) node_.comment = wordPtr<const char>(takeRaw(p));
    if (has(SQ_FVALUE)) {
        const uint64_t fbits = takeRaw(p);
        std::memcpy(&node_.fvalue, &fbits, sizeof fbits);
    }
    if (has(SQ_TEXT)) node_.text = wordPtr<const char>(takeRaw(p));
    if (has(SQ_BITFIELD)) node_.bitfield = takeShared<Symbol>(p);
    pos_ = static_cast<size_t>(p - seq_.bytes_.data());
    ++index_;
    return &node_;
}

const char *NodeSeq::firstComment() const {
    Reader r(*this);
    for (const ExprNode *e = r.next(); e != nullptr; e = r.next())
        if (e->comment != nullptr) return e->comment;
    return nullptr;
}
