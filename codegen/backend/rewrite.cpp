// The rewrite phase: operations that have no instruction sequence on the
// target are replaced by calls of run-time routines. Rules of the rewrite
// goal hold, as intermediate code, the declaration of the routine and the
// expression that replaces the matched subtree.
#include <algorithm>
#include <cstring>
#include <string>

#include "alert.h"
#include "emit.h"
#include "exprnode.h"
#include "genmar.h"
#include "icode.h"
#include "matcher.h"
#include "opnode.h"
#include "pcreader.h"
#include "regmodel.h"
#include "ruletables.h"
#include "simplify.h"
#include "symtypes.h"
#include "treewalk.h"

using namespace ruletab;

namespace {

enum : unsigned { kMsgEndlessRewrite = 1059, kMsgRoutineUnread = 3520 };
constexpr int kMaxRounds = 20;

const RuleTables &tables() { return *matchcontext().tables; }

// Reads the records of a text (declarations of run-time routines).
void readTextRecords(ExprNode *node, const char *text) {
    if (!text || !*text) return;
    std::string expanded = expandRuleText(node, text);
    // The routine declared must be one the libraries gave the program: the
    // modules are chosen by what the statements read may call.
    if (!gen.fnListMode && expanded.rfind("[v ", 0) == 0) {
        std::string name = expanded.substr(3, expanded.find_first_of(" `", 3) - 3);
        if (gen.unreadLibraryNames.count(name) != 0) alert_report_once(kMsgRoutineUnread, name.c_str());
    }
    PcodeReader r;
    ic_source_text(r.src, expanded);
    r.hasVersionLine = false;
    r.rewriteNode = node;
    for (const char *t = readToken(r); t; t = readToken(r)) {
        int code = ic_op_lookup(t);
        if (code == OP_REC_VAR || code == OP_REC_STRUCT || code == OP_REC_UNION || code == OP_REC_ENUM ||
            code == OP_REC_NAMES) {
            if (gen.phases.readDeclaration) gen.phases.readDeclaration(r, code);
        } else {
            alert_report(714, '[');
            return;
        }
    }
}

ExprNode *readReplacement(ExprNode *node, const char *text) {
    std::string expanded = expandRuleText(node, text);
    PcodeReader r;
    ic_source_text(r.src, expanded);
    r.hasVersionLine = false;
    r.rewriteNode = node;
    return readExpr(r);
}

// An address that may not be worked out twice: it calls, stores or reads a
// volatile object (the address of an object reads nothing).
bool changesOrReads(const ExprNode *n) {
    if (n == nullptr) return false;
    if (n->op == OP_ADDR) {
        const ExprNode *o = n->left;
        while (o != nullptr && (o->op == OP_MEMBER || o->op == OP_BITFIELD)) o = o->left;
        return o != nullptr && o->op == OP_DEREF && changesOrReads(o->left);
    }
    uint32_t p = ic_op_props(static_cast<int>(n->op));
    if (p & OPP_SIDE_EFFECT) return true;
    if (n->op == OP_ID && n->sym != nullptr &&
        ((n->sym->locFlags & 0x10) || volatileType(n->type) || volatileType(n->sym->type)))
        return true;
    if (n->op == OP_DEREF && volatileType(n->type)) return true;
    if (n->children != nullptr)
        for (unsigned i = 0; i < n->children->count; ++i)
            if (changesOrReads(static_cast<const ExprNode *>(n->children->items[i]))) return true;
    uint32_t ar = p & OPP_ARITY;
    if ((ar == OPP_UNARY || ar == OPP_BINARY) && changesOrReads(n->left)) return true;
    return ar == OPP_BINARY && changesOrReads(n->right);
}

// A routine's replacement of a value changed in place (*p *= v becomes
// *p = f(*p, v)) reads and writes the object through its address twice:
// an address that calls, stores or reads a volatile object is worked out
// once first, into a pointer temporary, and the value is changed through
// that (t = p, *t *= v). The sequence in place of the node; nullptr when
// the address may be worked out twice.
ExprNode *addressOnce(ExprNode *node) {
    if (ic_op_plain(static_cast<int>(node->op)) == OP_NONE) return nullptr;
    ExprNode *object = node->left;
    while (object != nullptr && (object->op == OP_MEMBER || object->op == OP_BITFIELD)) object = object->left;
    if (object == nullptr || object->op != OP_DEREF || object->left == nullptr || !changesOrReads(object->left))
        return nullptr;
    ExprNode *address = object->left;
    if (address->type == nullptr || !typeIsPointer(typeUnqual(address->type))) return nullptr;
    ExprNode *t = tempFor(typeUnqual(address->type));
    if (t == nullptr) return nullptr;
    object->left = copyTree(t);
    // What nodeEffects found for the nodes above the address is stale.
    forgetEffectsAbove(node, object->left);
    // A temporary that nothing reads (the value read through it is
    // dropped) takes no store: the node made is the address alone, and the
    // temporary's leaf is gone with the store.
    TypeNode *pointerType = t->type;
    ExprNode *first = newOpNode(OP_ASSIGN, t, address);
    if (first->op == OP_ASSIGN && first->left == t) first->type = pointerType;
    ExprNode *seq = newOpNode(OP_SEQ, first, node);
    seq->type = node->type;
    seq->comment = node->comment;
    node->comment = nullptr;
    return seq;
}

// x op= y that works in y's type, not x's: x /= y or x %= y that divides in
// another type (a divisor of a wider type or of the other class,
// divisionInOtherType), or an integer x updated by a floating y
// (floatIntoInteger). It becomes x = (T)((U)x op y), U y's type: the routine
// of x's own type would give another value. x is read and written once, as
// before.
bool worksInRightType(const ExprNode *node) {
    if (node->left == nullptr) return false;
    const auto op = static_cast<uint32_t>(ic_op_plain(static_cast<int>(node->op)));
    if ((op == OP_DIV || op == OP_MOD) && divisionInOtherType(node->left->type, node->right)) return true;
    return (op == OP_ADD || op == OP_SUB || op == OP_MUL || op == OP_DIV) &&
           floatIntoInteger(node->left->type, node->right);
}

ExprNode *valueInRightType(ExprNode *node) {
    TypeNode *tl = typeUnqual(node->left->type);
    ExprNode *value = opAssignValue(static_cast<uint32_t>(ic_op_plain(static_cast<int>(node->op))), copyTree(node->left), node->right, tl);
    ExprNode *store = newOpNode(OP_ASSIGN, node->left, value);
    store->type = node->type;
    store->comment = node->comment;
    node->comment = nullptr;
    node->left = nullptr;
    node->right = nullptr;
    freeNode(node);
    return store;
}

}  // namespace

ExprNode *applyRewrite(ExprNode *node) {
    if (!node) return nullptr;
    EmitState &st = emitstate();
    if (st.hooks.setSourceFromNode) st.hooks.setSourceFromNode(node);
    if (worksInRightType(node)) {
        // The object's address is worked out once first where it must be.
        if (ExprNode *seq = addressOnce(node)) return seq;
        return valueInRightType(node);
    }
    if (node->op != OP_ASM && tryMatch(node, kRewriteGoal, regSet(qeltarget::kAllReg)) == 0 && node->ruleCount > 0) {
        unsigned rule = static_cast<unsigned>(ruleNumAt(node, node->ruleCount - 1));
        const CodeRule &row = ruleRowIn(tables(), rule);
        const char *replacement = row.w[kOperandCount] >= 1 ? ruleOperandTextIn(tables(), rule, 0) : nullptr;
        if (replacement && *replacement)
            if (ExprNode *seq = addressOnce(node)) return seq;
        // Labels of rewrite texts belong to no module.
        int module = gen.moduleCounter;
        gen.moduleCounter = 0;
        readTextRecords(node, ruleTextIn(tables(), row.w[kMainText]));
        ExprNode *tree = nullptr;
        if (replacement && *replacement) tree = readReplacement(node, replacement);
        if (tree) {
            tree->comment = node->comment;
            node->comment = nullptr;
            freeTree(node);
            readTextRecords(tree, ruleTextIn(tables(), row.w[kSecondText]));
        }
        gen.moduleCounter = module;
        if (tree) return tree;
        // An empty replacement keeps the node itself for the instruction
        // rules; its operands may still need routines of their own (the
        // product under a shift by a constant).
    }
    // Nothing here: the children, right operand first.
    if (node->op == OP_ASM) return nullptr;
    if (ic_op_arity(static_cast<int>(node->op)) == OPP_BINARY && node->right) {
        if (ExprNode *r = applyRewrite(node->right)) {
            node->right = r;
            return node;
        }
    }
    if (node->children) {
        bool any = false;
        for (unsigned i = 0; i < node->children->count; ++i)
            if (ExprNode *r = applyRewrite(static_cast<ExprNode *>(node->children->items[i]))) {
                node->children->items[i] = r;
                any = true;
            }
        if (any) return node;
    }
    if (node->left) {
        if (ExprNode *r = applyRewrite(node->left)) {
            node->left = r;
            return node;
        }
    }
    return nullptr;
}

ExprNode *nodeRewrite(ExprNode *tree) {
    if (!tree || tree->op == OP_ASM) return tree;
    tree = simplifyTree(tree);
    // A round replaces one node: a statement of many operations without
    // instructions of their own (a long expression in floating point) takes
    // about two rounds per node, and only a rewrite that never ends goes on
    // past that.
    unsigned nodes = 0;
    findNode(tree, &nodes, [](ExprNode *, void *count) {
        ++*static_cast<unsigned *>(count);
        return false;
    });
    const int rounds = kMaxRounds + 2 * static_cast<int>(std::min(nodes, 100000u));
    for (int round = 0; round < rounds; ++round) {
        if (!tree) return tree;
        ExprNode *r = applyRewrite(tree);
        if (!r) return simplifyTree(tree);
        tree = simplifyTree(r);
    }
    alert_report_once(kMsgEndlessRewrite);
    return tree;
}
