#include "matcher.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "alert.h"
#include "exprnode.h"
#include "icode.h"
#include "predicates.h"
#include "skiplist.h"
#include "symtypes.h"
#include "treewalk.h"

using namespace ruletab;

namespace {

enum : unsigned { kMsgTooDeep = 701, kMsgBadOperand = 703, kMsgBadKind = 704, kMsgUncovered = 712 };
constexpr unsigned kMaxLevels = 9;

// Flag word bits of a rule.
enum : uint32_t {
    kSharedPref = 0x8, kCall = 0x10, kShareLeft = 0x20, kShareRight = 0x40, kPassReserved = 0x80, kTextRegs = 0x100,
    kValueLeft = 0x200, kValueRight = 0x400, kResBelow = 0x800, kResRight = 0x1000, kResX = 0x2000, kResReg = 0x4000,
    kRange = 0x10000,
};
// Node flags.
enum : uint32_t { kFixedOrder = 0x80, kNoLeftFirst = 0x100, kLeftFirst = 0x80000 };

// A register set in a memo key: equal sets give equal keys. A set without
// members above 63 is its mask; any other is the shared set that
// internRegSet gives for it, which is the same for equal sets.
struct SetKey {
    uint64_t value;
    bool shared;
    bool operator==(const SetKey &o) const = default;
};
SetKey setKey(const RegisterSet *s) {
    if (!s) return SetKey{0, true};
    if (!s->list || skiplist_count(s->list) == 0) return SetKey{s->mask, false};
    return SetKey{reinterpret_cast<uintptr_t>(internRegSet(s)), true};
}

struct MemoKey {
    const ExprNode *node;
    unsigned goal;
    SetKey b, c, d;
    bool operator==(const MemoKey &o) const = default;
};
struct MemoKeyHash {
    size_t operator()(const MemoKey &k) const {
        size_t h = std::hash<const void *>()(k.node) ^ (size_t{k.goal} * 0x9e3779b97f4a7c15u);
        for (const SetKey &p : {k.b, k.c, k.d})
            h = (h ^ (p.value * 2 + (p.shared ? 1 : 0))) * 0x100000001b3u;
        return h;
    }
};
struct MemoValue {
    int code;
    RegisterSet *missing;  // code 2 with these registers
};

// An open table that keeps its slots from one match to the next (a slot of
// an earlier match counts as free).
template <class Key, class Value, class Hash>
class OpenTable {
public:
    void clear() {
        if (++gen_ == 0) {
            for (Slot &s : slots_) s.gen = 0;
            gen_ = 1;
        }
        count_ = 0;
    }
    const Value *find(const Key &key) const {
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t i = slotOf(key) & mask;; i = (i + 1) & mask) {
            const Slot &s = slots_[i];
            if (s.gen != gen_) return nullptr;
            if (s.key == key) return &s.value;
        }
    }
    void put(const Key &key, Value value) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = slotOf(key) & mask;; i = (i + 1) & mask) {
            Slot &s = slots_[i];
            if (s.gen != gen_) {
                s = Slot{key, value, gen_};
                ++count_;
                return;
            }
            if (s.key == key) {
                s.value = value;
                return;
            }
        }
    }

private:
    static size_t slotOf(const Key &key) {
        uint64_t h = Hash()(key);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdu;
        return static_cast<size_t>(h ^ (h >> 33));
    }
    struct Slot {
        Key key;
        Value value;
        uint32_t gen;
    };
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
        const uint32_t live = gen_;
        count_ = 0;
        for (const Slot &s : old)
            if (s.gen == live) put(s.key, s.value);
    }
    std::vector<Slot> slots_;
    uint32_t gen_ = 1;
    size_t count_ = 0;
};

// The failures of one match by key.
using MemoTable = OpenTable<MemoKey, MemoValue, MemoKeyHash>;

// A success depends on the key and on the two pieces of the match's own
// state that its checks read: the registers noted missing so far and
// whether a call's registers were found wanting.
struct SuccessKey {
    MemoKey key;
    SetKey missing;
    bool callRegsFailed;
    bool operator==(const SuccessKey &o) const = default;
};
struct SuccessKeyHash {
    size_t operator()(const SuccessKey &k) const {
        size_t h = MemoKeyHash()(k.key);
        h = (h ^ (k.missing.value * 2 + (k.missing.shared ? 1 : 0))) * 0x100000001b3u;
        return h ^ (k.callRegsFailed ? 0x5bd1e995u : 0);
    }
};

// What a success left behind, replayed when the same match is asked for
// again: the labels of every node that it wrote (a subtree node's labels
// are the last ones written, which a failed try may have left) and the
// order of every argument list it reordered, the registers noted missing
// and the call flag after it, and how deep it went (a replay that would
// have gone past the depth limit is matched again).
struct NodeLevel {
    int16_t rule;
    int32_t reg, operand, scratch;
};
struct NodeLabels {
    ExprNode *node;
    uint32_t orderFlags;
    int32_t ruleCount;
    uint32_t firstLevel;
    RegisterSet *used, *result, *reserved;  // shared sets
};
struct ListOrder {
    ExprNode *node;
    uint32_t first, count;
};
struct Success {
    uint32_t firstLabels, labelCount, firstOrder, orderCount;
    RegisterSet *missingAfter;  // shared set
    bool callRegsFailedAfter;
    unsigned depth;
};

// The state of one match: the answers found so far, and the scratch sets,
// which stay made from one match to the next and are emptied when taken.
struct MatchRun {
    MemoTable memo;
    std::vector<RegisterSet *> temps;
    size_t tempsUsed = 0;
    // Successes: their table and the arrays their records point into.
    OpenTable<SuccessKey, uint32_t, SuccessKeyHash> successIndex;
    std::vector<Success> successes;
    std::vector<NodeLabels> labels;
    std::vector<NodeLevel> levels;
    std::vector<ListOrder> orders;
    std::vector<ExprNode *> orderItems;
    // The nodes whose labels the matches under way wrote, and the argument
    // lists they reordered, in the order of the writes.
    std::vector<ExprNode *> written, reordered;
    // The deepest nesting reached by the current match, and the number of
    // times a match stopped at the depth limit.
    unsigned deepest = 0;
    unsigned stoppedDeep = 0;
    void clear() {
        memo.clear();
        successIndex.clear();
        successes.clear();
        labels.clear();
        levels.clear();
        orders.clear();
        orderItems.clear();
        written.clear();
        reordered.clear();
        deepest = 0;
        stoppedDeep = 0;
    }
};
MatchRun g_run;
MatchRun &run() { return g_run; }

[[gnu::noinline]] RegisterSet *newTemp() {
    RegisterSet *s = regset_new();
    g_run.temps.push_back(s);
    ++g_run.tempsUsed;
    return s;
}
inline RegisterSet *temp() {
    MatchRun &r = g_run;
    if (r.tempsUsed < r.temps.size()) [[likely]] {
        RegisterSet *s = r.temps[r.tempsUsed++];
        if (s->iter) set_iter_end(s);
        if (s->list) set_clear(s);
        s->mask = 0;
        s->cursor = 0;
        s->cmpfunc = set_member_cmp;
        return s;
    }
    return newTemp();
}
RegisterSet *copy(const RegisterSet *a) {
    RegisterSet *s = temp();
    if (a) set_assign(s, a);
    return s;
}
RegisterSet *unite(const RegisterSet *a, const RegisterSet *b) {
    RegisterSet *s = copy(a);
    if (b) set_union(s, b);
    return s;
}
RegisterSet *minus(const RegisterSet *a, const RegisterSet *b) {
    RegisterSet *s = copy(a);
    if (b) set_diff(s, b);
    return s;
}
RegisterSet *inter(const RegisterSet *a, const RegisterSet *b) {
    RegisterSet *s = copy(a);
    if (b) set_intersect(s, b);
    else set_clear(s);
    return s;
}
bool empty(const RegisterSet *a) { return set_empty(a); }
bool meets(const RegisterSet *a, const RegisterSet *b) { return a && b && set_intersects(a, b); }
bool within(const RegisterSet *a, const RegisterSet *b) { return empty(a) || (b && set_superset(b, a)); }
bool isReal(unsigned r) { return r >= 1 && r <= 34; }

RegisterSet *&nodeSet(RegisterSet *&field) {
    if (!field) field = regset_new();
    return field;
}
RegisterSet *used(ExprNode *n) { return nodeSet(nodeLabels(n).usedRegs); }
RegisterSet *result(ExprNode *n) { return nodeSet(nodeLabels(n).resultRegs); }
RegisterSet *reserved(ExprNode *n) { return nodeSet(nodeLabels(n).reservedRegs); }
RegisterSet *leaf(ExprNode *n) { return nodeSet(nodeLabels(n).leafRegs); }

void noteMissing(const RegisterSet *s) {
    RegModel &m = regmodel();
    if (!m.missingRegs) m.missingRegs = regset_new();
    if (s) set_union(m.missingRegs, s);
}
RegisterSet *missing() {
    RegModel &m = regmodel();
    if (!m.missingRegs) m.missingRegs = regset_new();
    return m.missingRegs;
}

const CodeRule &row(unsigned n) { return ruleRowIn(*matchcontext().tables, n); }
int lookup(unsigned goal, unsigned op) { return ruleLookupIn(*matchcontext().tables, goal, op); }
bool isBinary(const ExprNode *n) { return ic_op_arity(static_cast<int>(n->op)) == OPP_BINARY; }

unsigned symRegister(const ExprNode *n) {
    MatchContext &c = matchcontext();
    if (n && n->sym && (n->sym->locFlags & 0x2) && c.symRegister) return c.symRegister(n->sym);
    return 0;
}

// The rule's own checks at a node: its constant range or its predicates.
bool ownChecks(const CodeRule &r, const ExprNode *n) {
    if (r.w[kFlags] & kRange) {
        if (!n || n->op != OP_CONST) return false;
        int32_t v = n->value;
        return static_cast<int32_t>(r.w[kRangeLow]) <= v && v <= static_cast<int32_t>(r.w[kRangeHigh]);
    }
    for (unsigned i = kPred1; i <= kPred4; ++i) {
        uint32_t p = r.w[i];
        if (p == 0) break;
        bool holds = evalPredicate(n, p & kPredIdMask) != 0;
        if (holds == ((p & kPredNegated) != 0)) return false;
    }
    return true;
}

// A leaf whose rules write no code of their own: the parent's text reaches
// it by name.
bool readByName(const ExprNode *n) {
    if (!n || n->op != OP_ID || n->ruleCount <= 0) return false;
    for (int i = 0; i < n->ruleCount; ++i) {
        unsigned kind = row(static_cast<unsigned>(ruleNumAt(n, i))).w[kFlags] & 7;
        if (kind != 1 && kind != 4) return false;  // below, named
    }
    return true;
}

unsigned topG(const ExprNode *n) { return n && n->ruleCount > 0 ? static_cast<unsigned>(ruleOperandRegAt(n, n->ruleCount - 1)) : 0; }

// The registers named by the operand texts of a node's rule at a level.
RegisterSet *operandTextRegs(ExprNode *node, int level, unsigned *lastReg) {
    RegisterSet *s = temp();
    if (lastReg) *lastReg = 0;
    if (level < 0 || level >= node->ruleCount) return s;
    unsigned rule = static_cast<unsigned>(ruleNumAt(node, level));
    unsigned count = row(rule).w[kOperandCount];
    for (unsigned i = 0; i < count; ++i) {
        const char *t = ruleOperandTextIn(*matchcontext().tables, rule, i);
        for (const char *p = t; p && *p; ++p) {
            char c = *p;
            if (c == ';') break;
            if (c == '~') {
                if (p[1] == '~' || p[1] == 'X' || p[1] == 'Y' || p[1] == 'G') ++p;
                continue;
            }
            if (c == 'G' || c == 'S' || c == 'X' || c == 'Y') {
                const char *q = p + 1;
                unsigned part = 9;
                while (*q >= '0' && *q <= '9') part = static_cast<unsigned>(*q++ - '0');
                ExprNode *target = nullptr;
                int lv = level;
                if (*q == 'N') target = node;
                else if (*q == 'L') {
                    if (level > 0) target = node, lv = level - 1;
                    else target = node->left, lv = target ? target->ruleCount - 1 : -1;
                } else if (*q == 'R') target = node->right, lv = target ? target->ruleCount - 1 : -1;
                if (!target) continue;
                p = q;
                unsigned reg = 0;
                if (c == 'G') reg = target->op == OP_REG ? static_cast<unsigned>(target->value)
                                   : (lv >= 0 ? static_cast<unsigned>(ruleOperandRegAt(target, lv)) : 0);
                else if (c == 'X') reg = lv >= 0 ? static_cast<unsigned>(ruleRegAt(target, lv)) : 0;
                else if (c == 'Y') reg = lv >= 0 ? static_cast<unsigned>(ruleScratchRegAt(target, lv)) : 0;
                else if (target->op == OP_REG) reg = static_cast<unsigned>(target->value);
                if (reg >= 1 && reg <= 33 && part != 9 && part < qeltarget::kRegisters[reg].part_count)
                    reg = qeltarget::kRegisters[reg].parts[part];
                if (reg >= 1 && reg <= 43) {
                    set_union(s, regSet(reg));
                    if (c != 'Y' && lastReg) *lastReg = reg;
                }
                continue;
            }
            if (c == 'L' || c == 'R') {
                ExprNode *target = c == 'R' ? node->right : (level > 0 ? node : node->left);
                if (target) set_union(s, result(target));
            }
        }
    }
    return s;
}

unsigned operandRegAt(ExprNode *node, int n) {
    if (n <= 0) return 0;
    const CodeRule &r = row(static_cast<unsigned>(ruleNumAt(node, n - 1)));
    switch (r.w[kFlags] & 7) {
    case 1:
        if (n < 2) return topG(node->left);
        return static_cast<unsigned>(ruleOperandRegAt(node, n - 2));
    case 2: return topG(node->right);
    case 3: return static_cast<unsigned>(ruleRegAt(node, n - 1));
    case 5:
        if (node->op == OP_REG) return static_cast<unsigned>(node->value);
        if (node->op == OP_ID) {
            unsigned reg = symRegister(node);
            if (reg) return reg;
        }
        alert_report(kMsgBadOperand, node->sym && node->sym->name ? node->sym->name : "?");
        alert_report(kMsgBadKind, 5u);
        return 0;
    case 6: return 0;
    case 7: alert_report(kMsgBadKind, 7u); return 0;
    default: {
        unsigned last = 0;
        RegisterSet *collected = operandTextRegs(node, n - 1, &last);
        const char *first = ruleOperandTextIn(*matchcontext().tables, static_cast<unsigned>(ruleNumAt(node, n - 1)), 0);
        if (first) {
            const char *semi = std::strchr(first, ';');
            if (semi && std::strchr(semi, ':')) return last;
        }
        unsigned x = static_cast<unsigned>(ruleRegAt(node, n - 1));
        if (last && !set_equal(collected, regSet(last)) && isReal(x) && chooseReg(collected, x) == x) return x;
        return last;
    }
    }
}

void setNodeResultRegs(ExprNode *node) {
    int n = node->ruleCount;
    const CodeRule &r = row(static_cast<unsigned>(ruleNumAt(node, n - 1)));
    uint32_t f = r.w[kFlags];
    ExprNode *below = node;
    int belowLevel = n - 2;
    if (n - 1 == 0) {
        below = r.w[kLeftGoal] ? node->left : node;
        belowLevel = below && below != node ? below->ruleCount - 1 : -1;
    }
    RegisterSet *res = temp(), *rsv = temp();
    if ((f & kValueLeft) && below) {
        set_union(res, result(below));
        set_union(rsv, reserved(below));
    }
    if ((f & kResBelow) && below) {
        unsigned g = belowLevel >= 0 ? static_cast<unsigned>(ruleOperandRegAt(below, belowLevel)) : 0;
        if (g) set_union(res, regSet(g));
    }
    if ((f & kValueRight) && node->right) {
        set_union(res, result(node->right));
        set_union(rsv, reserved(node->right));
    }
    if ((f & kResRight) && node->right && topG(node->right)) set_union(res, regSet(topG(node->right)));
    unsigned x = static_cast<unsigned>(ruleRegAt(node, n - 1));
    if ((f & kResX) && isReal(x)) set_union(res, regSet(x));
    if ((f & kPassReserved) && ruleScratchRegAt(node, n - 1)) set_union(rsv, regSet(static_cast<unsigned>(ruleScratchRegAt(node, n - 1))));
    if (f & kResReg) {
        unsigned reg = node->op == OP_REG ? static_cast<unsigned>(node->value) : symRegister(node);
        if (reg) set_union(res, regSet(reg));
    }
    if (f & kTextRegs) set_union(res, operandTextRegs(node, n - 1, nullptr));
    set_assign(result(node), res);
    set_assign(reserved(node), rsv);
}

void labelRegNeeds(ExprNode *n) {
    if (!n) return;
    set_clear(leaf(n));
    n->height = 1;
    if (n->op == OP_ID) {
        unsigned reg = symRegister(n);
        if (reg) set_union(leaf(n), regSet(reg));
        return;
    }
    if (n->op == OP_REG) {
        set_union(leaf(n), regSet(static_cast<unsigned>(n->value)));
        return;
    }
    uint32_t arity = ic_op_arity(static_cast<int>(n->op));
    if (arity != OPP_LEAF && n->left) {
        labelRegNeeds(n->left);
        set_union(leaf(n), leaf(n->left));
        n->height = n->left->height + (n->op == OP_ADDR ? 0 : 1);
    }
    if (arity == OPP_BINARY && n->right) {
        labelRegNeeds(n->right);
        set_union(leaf(n), leaf(n->right));
        if (n->right->height + 1 >= n->height) n->height = n->right->height + 1;
    }
    if (n->children)
        for (unsigned i = 0; i < n->children->count; ++i) {
            ExprNode *c = static_cast<ExprNode *>(n->children->items[i]);
            labelRegNeeds(c);
            set_union(leaf(n), leaf(c));
        }
}

RegisterSet *childResult(ExprNode *c) {
    if (!c) return temp();
    if (c->ruleCount > 0) return result(c);
    // A child without levels: what its own children hold.
    RegisterSet *s = temp();
    for (ExprNode *k : {c->left, c->right})
        if (k) {
            set_union(s, result(k));
            set_union(s, reserved(k));
        }
    return s;
}

int finish(const MemoKey &key, int code) {
    MatchRun &r = run();
    if (code & 2) r.memo.put(key, MemoValue{2, internRegSet(missing())});
    else r.memo.put(key, MemoValue{code, nullptr});
    --matchcontext().matchDepth;
    return code;
}

int matchList(ExprNode *node, unsigned goal, RegisterSet *B, RegisterSet *C, RegisterSet *D, RegisterSet *M) {
    Vector *list = node->children;
    RegisterSet *avail = copy(M), *R = copy(C);
    for (unsigned i = 0; list && i < list->count; ++i) {
        ExprNode *child = static_cast<ExprNode *>(list->items[i]);
        int code;
        if (child->op == OP_ASSIGN && child->left && child->left->op == OP_REG &&
            !set_member(avail, static_cast<uintptr_t>(child->left->value)))
            code = 2;
        else
            code = matchNode(child, goal, avail, R, D);
        if (code == 0) {
            set_diff(avail, result(child));
            set_union(R, reserved(child));
            continue;
        }
        if (code != 2 || i == 0) return code;
        // Try the failing child before the one whose result holds the missing register.
        RegisterSet *rebuilt = copy(B);
        for (unsigned j = 0; j + 1 < i; ++j) set_diff(rebuilt, result(static_cast<ExprNode *>(list->items[j])));
        ExprNode *prev = static_cast<ExprNode *>(list->items[i - 1]);
        if (!meets(result(prev), missing())) return 2;
        if (matchNode(child, goal, rebuilt, R, D) != 0 || meets(result(child), used(prev))) return 2;
        run().reordered.push_back(node);
        list->items[i - 1] = child;
        list->items[i] = prev;
        avail = minus(rebuilt, result(child));
        set_union(R, reserved(child));
        --i;  // the moved child is matched again at its new place
    }
    return 0;
}

}  // namespace

MatchContext &matchcontext() {
    static MatchContext c;
    return c;
}

unsigned operandReg(ExprNode *node) { return operandRegAt(node, node->ruleCount); }

unsigned operandRegLevel(ExprNode *node, int n) { return node && n <= node->ruleCount ? operandRegAt(node, n) : 0; }

ExprNode *addCallRegs(RegisterSet *set, ExprNode *node) {
    if (node && node->op == OP_CALL) {
        MatchContext &c = matchcontext();
        RegisterSet *regs = c.calleeRegs ? c.calleeRegs(node) : nullptr;
        set_union(set, regs ? regs : regSet(qeltarget::kAllReg));
    }
    return node;
}

namespace {

// A sum, difference or bitwise chain of one operator whose right operand
// needs code of its own, with no side effect or volatile access whose order
// could change.
bool chainGoesFirst(ExprNode *node) {
    ExprNode *l = node->left, *r = node->right;
    switch (node->op) {
    case OP_ADD: case OP_SUB: case OP_AND: case OP_OR: case OP_XOR: break;
    default: return false;
    }
    if (!l || !r || l->op != node->op || ic_op_arity(static_cast<int>(r->op)) == OPP_LEAF) return false;
    return nodeEffects(node) == 0;
}

// Matches a node that no answer is known for; the caller has counted the
// level in matchDepth, which this takes back.
int matchFresh(ExprNode *node, unsigned goal, RegisterSet *B, RegisterSet *C, RegisterSet *D, const MemoKey &key) {
    MatchContext &ctx = matchcontext();
    RegisterSet *M = unite(B, leaf(node));
    if (node->op == OP_CALLARGS) {
        int code = matchList(node, goal, B, C, D, M);
        if (code) return finish(key, code);
    }
    int found = lookup(goal, node->op);
    if (found == 0) return finish(key, 1);
    RegisterSet *P = inter(D, regSet(qeltarget::kAllReg));
    if (!empty(P) && !meets(P, B) && !meets(P, leaf(node))) {
        if (empty(missing())) noteMissing(D);
        return finish(key, 2);
    }
    // The candidate list is walked in place, up to 512 rules: the loop
    // stops at the first rule that covers the node.
    RuleCandidates candidates(*ctx.tables, found);
    int V = 0;
    ExprNode *left = node->left, *right = isBinary(node) ? node->right : nullptr;
    for (unsigned ci = 0, r; ci < 512 && (r = candidates.next()) != 0; ++ci) {
        const CodeRule &rule = row(r);
        uint32_t f = rule.w[kFlags];
        unsigned kind = f & 7;
        unsigned w9 = rule.w[kResult], w11 = rule.w[kScratch];
        unsigned lg = rule.w[kLeftGoal], rg = rule.w[kRightGoal];
        bool opRule = rule.w[kOperator] <= kLastOperator;
        if ((rule.w[kMode] & ctx.mFlags) != rule.w[kMode]) { V |= 1; continue; }
        if (opRule && lg) {
            bool ok = left && lookup(lg, left->op) != 0;
            if (ok && lg > kLastGoal) ok = ownChecks(row(lg - kRuleGoalBase), left);
            if (ok && rg) ok = right && lookup(rg, right->op) != 0;
            if (!ok) { V |= 1; continue; }
        }
        if (!ownChecks(rule, node)) { V |= 1; continue; }
        RegisterSet *clob = regSetOfMask(rule.w[kClobber]);
        if (!within(clob, B)) { noteMissing(minus(clob, B)); V |= 2; continue; }
        if (w9 && (isReal(w9) || (w9 <= qeltarget::kLastClass && !classHasMemory(w9))) && !meets(regSet(w9), B)) {
            noteMissing(regSet(w9));
            V |= meets(C, regSet(w9)) ? 4 : 2;
            continue;
        }
        RegisterSet *callRegs = nullptr;
        if (f & kCall) {
            callRegs = temp();
            addCallRegs(callRegs, node);
            set_intersect(callRegs, regSet(qeltarget::kAllReg));
            if (!within(callRegs, B)) {
                noteMissing(callRegs);
                ctx.callRegsFailed = true;
                V |= 2;
                break;
            }
        }
        if (rule.w[kOperator] == OP_REG && kind == 5) {
            unsigned reg = static_cast<unsigned>(node->value);
            if (set_member(B, reg) && !empty(D) && !chooseReg(D, reg)) { V |= 4; continue; }
        }
        RegisterSet *lp = nullptr, *rp = nullptr;
        if (kind == 1) lp = copy(D);
        else if (kind == 2) rp = copy(D);
        else if (kind != 3) {
            if (f & kValueLeft) lp = copy(D);
            if (f & kValueRight) rp = copy(D);
        }
        if (!lp) lp = temp();
        if (!rp) rp = temp();
        if (rule.w[kLeftReg]) lp = empty(lp) ? copy(regSet(rule.w[kLeftReg])) : inter(lp, regSet(rule.w[kLeftReg]));
        if (rule.w[kRightReg]) rp = empty(rp) ? copy(regSet(rule.w[kRightReg])) : inter(rp, regSet(rule.w[kRightReg]));
        unsigned y = 0;
        if (w11) {
            y = chooseReg(C, w11);
            if (!y && !empty(D)) y = chooseReg(inter(B, D), w11);
            if (!y) { noteMissing(regSet(w11)); V |= 4; continue; }
        }
        // A temporary that holds the result is never one that the rule's
        // code destroys on the way (the string table's address bytes).
        const bool tempResult = w9 >= qeltarget::kFirstClass && w9 <= qeltarget::kLastClass && meets(clob, regSet(w9));
        RegisterSet *Bx = tempResult ? minus(B, clob) : B;
        unsigned t = 0;
        if (w9) {
            t = kind == 3 ? chooseRegIn(Bx, w9, D) : chooseReg(Bx, w9);
            if (!t) {
                noteMissing(regSet(w9));
                V |= (meets(C, regSet(w9)) && (kind != 3 || !meets(B, D))) ? 2 : 4;
                continue;
            }
        }
        RegisterSet *Mx = unite(B, leaf(node));
        RegisterSet *ty = temp();
        if (isReal(t) || t > qeltarget::kLastClass) set_add(ty, t);
        if (y) set_add(ty, y);
        bool lpEmpty = empty(lp), rpEmpty = empty(rp);
        if (lpEmpty) lp = (f & kShareLeft) ? copy(Mx) : minus(Mx, ty);
        if (rpEmpty) rp = (f & kShareRight) ? copy(Mx) : minus(Mx, ty);
        if (f & kSharedPref) {
            if (lpEmpty && !rpEmpty) lp = copy(rp);
            if (rpEmpty && !lpEmpty) rp = copy(lp);
        }
        RegisterSet *S = (f & (kPassReserved | kValueLeft)) ? copy(C) : temp();
        if (y) set_add(S, y);
        if (!(f & kShareLeft) && t) set_remove(S, t);

        if (opRule) {
            run().written.push_back(node);
            node->ruleCount = 0;
            set_clear(used(node));
            set_clear(result(node));
            set_clear(reserved(node));
            node->flags &= ~kLeftFirst;
            if (lg && (!rg || !right)) {
                int code = left ? matchNode(left, lg, B, S, lp) : 1;
                if (code) { V |= code; continue; }
            } else if (lg) {
                if (ic_op_props(static_cast<int>(node->op)) & 0x100) node->flags |= kFixedOrder;
                bool fixed = node->flags & kFixedOrder;
                // Down a chain of one operator whose operands need working
                // out, the chain goes first: taken right first, every
                // operand's value would be held at once while the chain
                // below is worked out.
                if (!fixed && !(node->flags & kNoLeftFirst) && chainGoesFirst(node) &&
                    matchNode(left, lg, B, S, lp) == 0) {
                    RegisterSet *R = unite(S, reserved(left));
                    RegisterSet *T = ((f & kShareLeft) && (f & kShareRight) && w9) ? copy(regSet(w9)) : temp();
                    if (matchNode(right, rg, minus(B, result(left)), R, minus(rp, reserved(left))) == 0 &&
                        !meets(reserved(left), result(right)) && !meets(result(left), minus(used(right), T))) {
                        node->flags |= kLeftFirst;
                    }
                }
                int code = (node->flags & kLeftFirst) ? 0 : matchNode(right, rg, B, S, rp);
                if (code) { V |= code; continue; }
                RegisterSet *M2, *R2, *Q;
                if (!(f & kSharedPref)) {
                    M2 = minus(B, result(right));
                    R2 = minus(S, result(right));
                    Q = minus(empty(lp) ? M2 : lp, reserved(right));
                } else {
                    M2 = copy(B);
                    R2 = copy(S);
                    Q = copy(regSet(topG(right)));
                }
                if (!(f & (kPassReserved | kValueLeft))) set_union(R2, reserved(right));
                int codeL = (node->flags & kLeftFirst) ? 0 : matchNode(left, lg, M2, R2, Q);
                bool accepted = (node->flags & kLeftFirst) || (codeL == 0 && !fixed && !meets(used(left), result(right)));
                if (!accepted) {
                    if (codeL == 1) { V |= 1; continue; }
                    V &= ~1;
                    RegisterSet *lp2 = minus(lp, result(right));
                    code = matchNode(left, lg, B, S, lp2);
                    if (code && !set_equal(lp2, lp)) code = matchNode(left, lg, B, S, lp);
                    if (code) { V |= code; continue; }
                    RegisterSet *R = unite(S, reserved(left));
                    code = matchNode(right, rg, minus(B, result(left)), R, minus(rp, reserved(left)));
                    if (code == 2 && !fixed) code = matchNode(right, rg, B, R, minus(rp, used(left)));
                    if (code) code = matchNode(right, rg, B, R, rp);
                    if (code) { V |= code; continue; }
                    if (node->op != OP_COLON) {
                        RegisterSet *T = ((f & kShareLeft) && (f & kShareRight) && w9) ? copy(regSet(w9)) : temp();
                        if (!fixed && !meets(reserved(right), result(left)) && !meets(result(right), minus(used(left), T))) {
                            // right operand first
                        } else if (!(node->flags & kNoLeftFirst) && !meets(reserved(left), result(right)) &&
                                   !meets(result(left), minus(used(right), T))) {
                            node->flags |= kLeftFirst;
                        } else {
                            V |= 2;
                            continue;
                        }
                    }
                }
                // A bit-field's new value read by name is read after the
                // field's address is worked out: reaching it must leave
                // that address alone (on Qel12 the bank of a direct access
                // is selected in FSR, which may hold it).
                if (left->op == OP_BITFIELD && readByName(right) && meets(used(right), result(left))) {
                    V |= 2;
                    continue;
                }
                if (!((f & kShareLeft) && (f & kShareRight))) {
                    RegisterSet *a = inter(unite(result(right), reserved(right)), B);
                    RegisterSet *b = unite(result(left), reserved(left));
                    if (y) set_add(b, y);
                    b = inter(b, B);
                    if (meets(a, result(left)) || meets(b, result(right))) { V |= 2; continue; }
                }
            }
        } else {
            int code = matchNode(node, rule.w[kOperator], B, S, lp);
            if (code) {
                if (code != 1 && code != 2 && (!(code & 2) || within(missing(), B))) {
                    if (ctx.callRegsFailed && !within(regSet(qeltarget::kAllReg), B)) break;
                }
                if (code & 2) code = matchNode(node, rule.w[kOperator], B, S, kind == 1 ? D : lp);
                if (code) { V |= code; continue; }
            }
            if (w9 && w9 <= qeltarget::kLastClass) {
                RegisterSet *Mp = (f & kShareLeft) ? copy(B) : minus(minus(B, result(node)), reserved(node));
                unsigned reg = chooseRegPreferring(Mp, nullptr, kind == 3 ? D : nullptr, w9, true);
                if (!reg) {
                    int again = matchNode(node, rule.w[kOperator], w9 < qeltarget::kFirstClass ? Mp : B, S, lp);
                    if (again) { noteMissing(regSet(w9)); V |= 2; continue; }
                }
            }
        }
        // This level's result register.
        unsigned X = 0;
        if (w9) {
            if (opRule) {
                RegisterSet *res = temp(), *rsv = temp();
                for (ExprNode *c : {lg ? left : nullptr, rg ? right : nullptr})
                    if (c) {
                        set_union(res, childResult(c));
                        set_union(rsv, reserved(c));
                    }
                set_assign(result(node), res);
                set_assign(reserved(node), rsv);
            }
            RegisterSet *R = copy(C);
            if (right && rg && !(f & kShareRight)) set_union(R, reserved(right));
            if (lg && opRule && !(f & kShareLeft)) R = copy(reserved(left));
            if (!opRule && !(f & kShareLeft)) set_union(R, reserved(node));
            if (f & kShareLeft) {
                unsigned t2 = chooseRegPreferring(Bx, result(node), kind == 3 ? D : nullptr, w9, false);
                if (t2 && (!right || !rg || (f & kShareRight) || !meets(regSet(t2), result(right)))) X = t2;
            }
            if (!X) {
                RegisterSet *Mc = minus(Bx, R);
                if (!(f & kShareLeft)) set_diff(Mc, result(node));
                if (right && rg) {
                    if (f & kShareRight) set_union(Mc, result(right));
                    else set_diff(Mc, result(right));
                }
                if (kind == 3) {
                    X = chooseRegPreferring(Mc, nullptr, D, w9, true);
                    if (!X) { V |= 4; continue; }
                } else {
                    X = chooseReg(Mc, w9);
                    if (!X) { noteMissing(regSet(w9)); V |= 4; continue; }
                }
            }
        }
        // Commit.
        int n = node->ruleCount;
        if (n >= static_cast<int>(kMaxLevels)) { V |= 1; continue; }
        run().written.push_back(node);
        nodeLabels(node).ruleNums[n] = static_cast<int16_t>(r);
        nodeLabels(node).ruleRegs[n] = static_cast<int32_t>(X);
        nodeLabels(node).ruleScratchRegs[n] = static_cast<int32_t>(y);
        node->ruleCount = n + 1;
        unsigned G = operandRegAt(node, n + 1);
        if (!G && node->op == OP_REG) G = static_cast<unsigned>(node->value);
        nodeLabels(node).ruleOperandRegs[n] = static_cast<int32_t>(G);
        setNodeResultRegs(node);
        if (isReal(X)) set_union(used(node), regSet(X));
        if (y) set_union(used(node), regSet(y));
        if (callRegs) set_union(used(node), callRegs);
        if (n == 0 && lg) {
            if (left) set_union(used(node), used(left));
            if (right && rg) set_union(used(node), used(right));
        }
        if (!empty(D) && isReal(G) && !meets(regSet(G), D)) {
            if (empty(missing())) noteMissing(D);
            node->ruleCount = n;
            V |= 4;
            continue;
        }
        set_union(used(node), regSetOfMask(rule.w[kClobber]));
        set_union(used(node), leaf(node));
        if (node->op == OP_CALLARGS && node->children)
            for (unsigned i = 0; i < node->children->count; ++i) {
                ExprNode *c = static_cast<ExprNode *>(node->children->items[i]);
                set_union(used(node), used(c));
                set_union(result(node), result(c));
                set_union(reserved(node), reserved(c));
            }
        --ctx.matchDepth;
        return 0;
    }
    if (V == 0) V = 7;
    else if (V & ~1) V &= ~1;
    if (empty(C) && !empty(D)) {
        V &= ~4;
        if (V == 0) V = 2;
    }
    if (node->op == OP_ADDR && !empty(leaf(node))) noteMissing(leaf(node));
    return finish(key, V);
}

unsigned alertCount() { return alert_error_count() + alert_warning_count(); }

// Keeps what the success just found left behind (the labels and orders
// written since the given marks), under its key.
void keepSuccess(const SuccessKey &key, size_t writtenFrom, size_t reorderedFrom, unsigned depth) {
    MatchRun &r = run();
    // Each node once, with the labels it holds now: the earlier writes are
    // spent. The enclosing match sees the same nodes through the shortened log.
    auto distinct = [](std::vector<ExprNode *> &log, size_t from) {
        std::sort(log.begin() + static_cast<std::ptrdiff_t>(from), log.end());
        log.erase(std::unique(log.begin() + static_cast<std::ptrdiff_t>(from), log.end()), log.end());
    };
    distinct(r.written, writtenFrom);
    distinct(r.reordered, reorderedFrom);
    Success s{};
    s.firstLabels = static_cast<uint32_t>(r.labels.size());
    for (size_t i = writtenFrom; i < r.written.size(); ++i) {
        ExprNode *n = r.written[i];
        NodeLabels l{n, n->flags & (kLeftFirst | kFixedOrder), n->ruleCount, static_cast<uint32_t>(r.levels.size()),
                     internRegSet(used(n)), internRegSet(result(n)), internRegSet(reserved(n))};
        for (int k = 0; k < n->ruleCount && k < static_cast<int>(kMaxLevels); ++k)
            r.levels.push_back(NodeLevel{ruleNumAt(n, k), ruleRegAt(n, k), ruleOperandRegAt(n, k), ruleScratchRegAt(n, k)});
        r.labels.push_back(l);
    }
    s.labelCount = static_cast<uint32_t>(r.labels.size()) - s.firstLabels;
    s.firstOrder = static_cast<uint32_t>(r.orders.size());
    for (size_t i = reorderedFrom; i < r.reordered.size(); ++i) {
        ExprNode *n = r.reordered[i];
        ListOrder o{n, static_cast<uint32_t>(r.orderItems.size()), n->children ? n->children->count : 0};
        for (uint32_t k = 0; k < o.count; ++k) r.orderItems.push_back(static_cast<ExprNode *>(n->children->items[k]));
        r.orders.push_back(o);
    }
    s.orderCount = static_cast<uint32_t>(r.orders.size()) - s.firstOrder;
    s.missingAfter = internRegSet(missing());
    s.callRegsFailedAfter = matchcontext().callRegsFailed;
    s.depth = depth;
    r.successIndex.put(key, static_cast<uint32_t>(r.successes.size()));
    r.successes.push_back(s);
}

// Puts back what a kept success left behind.
void replaySuccess(const Success &s) {
    MatchRun &r = run();
    for (uint32_t i = 0; i < s.labelCount; ++i) {
        const NodeLabels &l = r.labels[s.firstLabels + i];
        ExprNode *n = l.node;
        n->flags = (n->flags & ~(kLeftFirst | kFixedOrder)) | l.orderFlags;
        n->ruleCount = l.ruleCount;
        for (int k = 0; k < l.ruleCount && k < static_cast<int>(kMaxLevels); ++k) {
            const NodeLevel &v = r.levels[l.firstLevel + static_cast<uint32_t>(k)];
            nodeLabels(n).ruleNums[k] = v.rule;
            nodeLabels(n).ruleRegs[k] = v.reg;
            nodeLabels(n).ruleOperandRegs[k] = v.operand;
            nodeLabels(n).ruleScratchRegs[k] = v.scratch;
        }
        set_assign(used(n), l.used);
        set_assign(result(n), l.result);
        set_assign(reserved(n), l.reserved);
        r.written.push_back(n);
    }
    for (uint32_t i = 0; i < s.orderCount; ++i) {
        const ListOrder &o = r.orders[s.firstOrder + i];
        for (uint32_t k = 0; k < o.count; ++k) o.node->children->items[k] = r.orderItems[o.first + k];
        r.reordered.push_back(o.node);
    }
    set_union(missing(), s.missingAfter);
    matchcontext().callRegsFailed = s.callRegsFailedAfter;
}

// With QEL_CHECK_REPLAY set in the environment, every success that would be
// replayed is matched again instead and must leave the same labels: a
// check of the replay on real programs (at the old, much higher cost).
bool checkReplays() {
    static const bool on = std::getenv("QEL_CHECK_REPLAY") != nullptr;
    return on;
}

bool sameSuccess(const Success &a, const Success &b) {
    const MatchRun &r = run();
    if (a.labelCount != b.labelCount || a.orderCount != b.orderCount || a.missingAfter != b.missingAfter ||
        a.callRegsFailedAfter != b.callRegsFailedAfter)
        return false;
    for (uint32_t i = 0; i < a.labelCount; ++i) {
        const NodeLabels &x = r.labels[a.firstLabels + i], &y = r.labels[b.firstLabels + i];
        if (x.node != y.node || x.orderFlags != y.orderFlags || x.ruleCount != y.ruleCount || x.used != y.used ||
            x.result != y.result || x.reserved != y.reserved)
            return false;
        for (int k = 0; k < x.ruleCount && k < static_cast<int>(kMaxLevels); ++k) {
            const NodeLevel &p = r.levels[x.firstLevel + static_cast<uint32_t>(k)];
            const NodeLevel &q = r.levels[y.firstLevel + static_cast<uint32_t>(k)];
            if (p.rule != q.rule || p.reg != q.reg || p.operand != q.operand || p.scratch != q.scratch) return false;
        }
    }
    for (uint32_t i = 0; i < a.orderCount; ++i) {
        const ListOrder &x = r.orders[a.firstOrder + i], &y = r.orders[b.firstOrder + i];
        if (x.node != y.node || x.count != y.count) return false;
        for (uint32_t k = 0; k < x.count; ++k)
            if (r.orderItems[x.first + k] != r.orderItems[y.first + k]) return false;
    }
    return true;
}

}  // namespace

// A node's match under a key is worked out once per statement: a failure is
// kept with the registers it found missing, a success with everything it
// wrote, and a later request replays it. Without the successes, a subtree
// would be matched again at every level above it, several times per level
// (each candidate rule and each retry with other register sets).
int matchNode(ExprNode *node, unsigned goal, RegisterSet *B, RegisterSet *C, RegisterSet *D) {
    MatchContext &ctx = matchcontext();
    MatchRun &r = run();
    const unsigned depth = ctx.matchDepth;
    if (ctx.matchDepth++ > 1000) {
        // A cycle of chain rules would recurse without end: the node is not covered.
        alert_report_once(kMsgTooDeep);
        --ctx.matchDepth;
        ++r.stoppedDeep;
        return 1;
    }
    if (depth > r.deepest) r.deepest = depth;
    MemoKey key{node, goal, setKey(B), setKey(C), setKey(D)};
    if (const MemoValue *hit = r.memo.find(key)) {
        --ctx.matchDepth;
        if (hit->missing) {
            noteMissing(hit->missing);
            return 2;
        }
        return hit->code;
    }
    const SuccessKey skey{key, setKey(missing()), ctx.callRegsFailed};
    const uint32_t *kept = r.successIndex.find(skey);
    // A replay stands for a match that went as deep again: one that would
    // have reached the depth limit from here is matched anew.
    if (kept && depth + r.successes[*kept].depth <= 1000 && !checkReplays()) {
        const Success &s = r.successes[*kept];
        replaySuccess(s);
        if (depth + s.depth > r.deepest) r.deepest = depth + s.depth;
        --ctx.matchDepth;
        return 0;
    }
    const size_t writtenFrom = r.written.size(), reorderedFrom = r.reordered.size();
    const unsigned stopsBefore = r.stoppedDeep, alertsBefore = alertCount(), outerDeepest = r.deepest;
    r.deepest = depth;
    int code = matchFresh(node, goal, B, C, D, key);
    const unsigned reach = r.deepest - depth;
    if (outerDeepest > r.deepest) r.deepest = outerDeepest;
    // A match cut short by the depth limit, or one that reported something,
    // is not kept: a replay would differ.
    if (code == 0 && r.stoppedDeep == stopsBefore && alertCount() == alertsBefore) {
        const bool check = kept && checkReplays();
        const uint32_t before = check ? *kept : 0;
        keepSuccess(skey, writtenFrom, reorderedFrom, reach);
        if (check && !sameSuccess(r.successes[before], r.successes.back())) {
            std::fprintf(stderr, "genmar: a replayed match differs from the match (node op %u, goal %u)\n",
                         static_cast<unsigned>(node->op), goal);
            std::abort();
        }
    }
    return code;
}

namespace {
bool isAssignment(uint32_t op) {
    switch (op) {
    case OP_ASSIGN: case OP_ASG_MOD: case OP_ASG_AND: case OP_ASG_MUL: case OP_ASG_ADD: case OP_ASG_SUB:
    case OP_ASG_DIV: case OP_ASG_SHL: case OP_ASG_SHR: case OP_ASG_XOR: case OP_ASG_OR: case OP_POSTINC:
    case OP_POSTDEC:
        return true;
    default:
        return false;
    }
}
}  // namespace

namespace {
int matchOnce(ExprNode *tree, unsigned goal, RegisterSet *available) {
    MatchRun &r = run();
    r.clear();
    RegModel &m = regmodel();
    if (m.missingRegs) set_clear(m.missingRegs);
    MatchContext &ctx = matchcontext();
    ctx.callRegsFailed = false;
    ctx.matchDepth = 0;
    RegisterSet *none = temp();
    // The destination of a statement's assignment is written, not read: a
    // rule may reach it differently (a store through a pointer that may
    // reach program memory).
    PredicateHooks &hooks = predicateHooks();
    const ExprNode *outerTarget = hooks.storeTarget;
    hooks.storeTarget = goal == kStatementGoal && isAssignment(tree->op) ? tree->left : nullptr;
    int code = matchNode(tree, goal, available ? available : none, none, none);
    hooks.storeTarget = outerTarget;
    r.tempsUsed = 0;
    return code;
}
}  // namespace

int tryMatch(ExprNode *tree, unsigned goal, RegisterSet *available) {
    if (!tree) return 1;
    if (tree->op == OP_ASM) return 0;
    labelRegNeeds(tree);
    int code = matchOnce(tree, goal, available);
    // Within a class the choice leans to the registers that the function's
    // code already uses, which depends on the statements emitted before; a
    // statement found covered before them (the flow blocks' check) must stay
    // covered, so a failed match is tried again choosing by the class order
    // alone.
    RegModel &m = regmodel();
    if (code != 0 && m.funcUsedRegs && !set_empty(m.funcUsedRegs)) {
        RegisterSet *used = m.funcUsedRegs;
        m.funcUsedRegs = nullptr;
        code = matchOnce(tree, goal, available);
        m.funcUsedRegs = used;
    }
    return code;
}

bool coveredByErrorRule(const ExprNode *stmt) {
    if (!stmt) return false;
    for (int i = 0; i < stmt->ruleCount && i < static_cast<int>(kMaxLevels); ++i) {
        const char *t = ruleTextIn(*matchcontext().tables, row(static_cast<unsigned>(ruleNumAt(stmt, i))).w[kMainText]);
        if (t && std::strncmp(t, "#error", 6) == 0) return true;
    }
    return false;
}

void genStatement(ExprNode *tree) {
    if (!tree || tree->op == OP_EMPTY) return;
    if (tryMatch(tree, kStatementGoal, regmodel().availRegs) != 0) {
        alert_report_once(kMsgUncovered);
        return;
    }
    MatchContext &ctx = matchcontext();
    if (ctx.emitStatement) ctx.emitStatement(tree);
}
