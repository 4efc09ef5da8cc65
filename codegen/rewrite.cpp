// The rewrite phase: operations that have no instruction sequence on the
// target are replaced by calls of run-time routines. Rules of the rewrite
// goal hold, as intermediate code, the declaration of the routine and the
// expression that replaces the matched subtree.
#include <cstring>
#include <string>

#include "alert.h"
#include "emit.h"
#include "exprnode.h"
#include "genmar.h"
#include "icode.h"
#include "matcher.h"
#include "pcreader.h"
#include "regmodel.h"
#include "ruletables.h"
#include "simplify.h"

using namespace ruletab;

namespace {

enum : unsigned { kMsgEndlessRewrite = 1059 };
constexpr int kMaxRounds = 20;

const RuleTables &tables() { return *matchcontext().tables; }

// Reads the records of a text (declarations of run-time routines).
void readTextRecords(ExprNode *node, const char *text) {
    if (!text || !*text) return;
    std::string expanded = expandRuleText(node, text);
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

}  // namespace

ExprNode *applyRewrite(ExprNode *node) {
    if (!node) return nullptr;
    EmitState &st = emitstate();
    if (st.hooks.setSourceFromNode) st.hooks.setSourceFromNode(node);
    if (node->op != OP_ASM && tryMatch(node, kRewriteGoal, regSet(qeltarget::kAllReg)) == 0 && node->ruleCount > 0) {
        unsigned rule = static_cast<unsigned>(node->ruleNums[node->ruleCount - 1]);
        const CodeRule &row = ruleRowIn(tables(), rule);
        // Labels of rewrite texts belong to no module.
        int module = gen.moduleCounter;
        gen.moduleCounter = 0;
        readTextRecords(node, ruleTextIn(tables(), row.w[kMainText]));
        const char *replacement = row.w[kOperandCount] >= 1 ? ruleOperandTextIn(tables(), rule, 0) : nullptr;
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
    for (int round = 0; round < kMaxRounds; ++round) {
        if (!tree) return tree;
        ExprNode *r = applyRewrite(tree);
        if (!r) return simplifyTree(tree);
        tree = simplifyTree(r);
    }
    alert_report_once(kMsgEndlessRewrite);
    return tree;
}
