#include "regstmt.h"

#include "asmwriter.h"
#include "exprnode.h"
#include "funcsyms.h"
#include "genmar.h"
#include "opnode.h"
#include "regmodel.h"
#include "sdbwriter.h"
#include "simplify.h"
#include "symtypes.h"

namespace {

const char *asmNameOf(const Symbol *s) { return s->asmName != nullptr ? s->asmName : (s->name ? s->name : ""); }

bool comments() { return gen.asmComments && !gen.dryRun; }

}  // namespace

ExprNode *genLoadReg(Symbol *sym, unsigned reg) {
    if ((sym->locFlags & 0x4) != 0 && sym->reg == reg) return newOpNode0(OP_EMPTY);
    if (comments()) asmPrintf("; %s loaded to %s\n", asmNameOf(sym), regName(reg));
    ExprNode *tree = newOpNode(OP_ASSIGN, newRegNode(sym, reg), newIdNode(sym));
    return tree != nullptr ? simplify(tree) : nullptr;
}

ExprNode *genStoreReg(Symbol *sym, unsigned reg) {
    const unsigned line = gen.curSrcLine;
    holdSdbLine();
    if (comments()) asmPrintf(";%s stored from %s\n", asmNameOf(sym), regName(reg));
    ExprNode *tree = newOpNode(OP_ASSIGN, newIdNode(sym), newRegNode(sym, reg));
    if (tree != nullptr) tree = simplify(tree);
    gen.curSrcLine = line;
    return tree;
}
