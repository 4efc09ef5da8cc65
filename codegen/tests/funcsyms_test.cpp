// Compiler-made symbols: frame symbols and their names, value companions,
// function-pointer parameters, parameter layout, string and absolute symbols.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alert.h"
#include "funcsyms.h"
#include "exprnode.h"
#include "genmar.h"
#include "icode.h"
#include "stringcache.h"
#include "symtypes.h"

namespace funcsyms_test {

namespace {

std::vector<std::string> g_lines;
void capture(const char *line) { g_lines.emplace_back(line); }

struct SymRun {
    SymRun() {
        gen_reset();
        symReset();
        g_lines.clear();
        alert_set_limit(100000);
        alert_set_output_hook(capture);
    }
    ~SymRun() { alert_set_output_hook(nullptr); }
};

// Reports of a function at an absolute address declared with another type.
unsigned count1098() {
    unsigned n = 0;
    for (const std::string &l : g_lines)
        n += l.find("1098") != std::string::npos || l.find("absolute address 0x100") != std::string::npos;
    return n;
}

// A function type of the given result with parameters of the given types.
TypeNode *funcType(const char *result, std::vector<const char *> params) {
    TypeNode *f = typeDerive(parseTypeString(result), TK_FUNCTION);
    for (const char *p : params) vec_push(f->members, parseTypeString(p));
    return f;
}

Symbol *function(const char *name, TypeNode *type, int storage, const char *file) {
    Symbol *f = symNew(name);
    f->type = type;
    f->storage = storage;
    f->srcFile = sc_intern(file);
    return f;
}

TEST(FuncSyms, FrameSymbolsAreNamedAfterTheLabelAndTypedByTheResult) {
    SymRun run;
    Symbol *f = function("_f", funcType("i", {}), 4, "a.c");
    f->labelName = sc_intern("_f");
    Symbol *p = funcParamSym(f);
    Symbol *a = funcAutoSym(f);
    EXPECT_STREQ(p->asmName, "?_f");
    EXPECT_STREQ(a->asmName, "??_f");
    EXPECT_EQ(p->type, typeNamed("i"));
    EXPECT_EQ(p->storage, 1);
    EXPECT_EQ(a->storage, 2);
    EXPECT_EQ(p->owner, f);
    EXPECT_TRUE(p->flags & SF_MADE);
    EXPECT_TRUE(p->flags & SF_NO_PREFIX);
    EXPECT_EQ(p->kind, 'F');
    EXPECT_EQ(funcParamSym(f), p);  // made once
}

TEST(FuncSyms, CollidingStaticFramesTakeTheFileName) {
    struct Case {
        const char *file;
        const char *want;  // with %u for the frame symbol's serial
    } cases[] = {
        {"dir/two.c", "?two@f"},
        {"dir/tw-o.c", "?_f_F%u"},
    };
    for (const Case &c : cases) {
        SymRun run;
        gen.curSrcFile = sc_intern("one.c");
        funcFrameSyms(function("_f", funcType("v", {}), 5, "one.c"));
        gen.curSrcFile = sc_intern(c.file);
        Symbol *g = function("_f", funcType("v", {}), 5, c.file);
        Symbol *p = funcParamSym(g);
        EXPECT_EQ(std::string(p->asmName), std::string(sc_printf(c.want, p->serial))) << c.file;
        EXPECT_EQ(std::string(funcAutoSym(g)->asmName).substr(0, 2), "??");
        EXPECT_NE(std::string(funcAutoSym(g)->asmName), "??_f");
    }
}

TEST(FuncSyms, FunctionPointerParametersAreMadeOnce) {
    SymRun run;
    Symbol *fp = function("_fp", typeDerive(funcType("v", {"c", "i"}), TK_POINTER), 4, "a.c");
    funcPtrParamSyms(fp);
    ASSERT_EQ(fp->params.size(), 2u);
    EXPECT_STREQ(fp->params[0]->asmName, "_fp$0");
    EXPECT_STREQ(fp->params[1]->asmName, "_fp$1");
    EXPECT_EQ(fp->params[1]->type, typeNamed("i"));
    EXPECT_EQ(fp->params[0]->owner, fp);
    funcPtrParamSyms(fp);
    EXPECT_EQ(fp->params.size(), 2u);
}

TEST(FuncSyms, ValueCompanionOfAFunctionReturningAPointer) {
    SymRun run;
    Symbol *f = function("_f", funcType("*uc", {}), 4, "a.c");
    Symbol *v = valueSym(f);
    EXPECT_STREQ(v->asmName, "sp__f");
    EXPECT_EQ(valueSym(f), v);
    EXPECT_EQ(v->valueCompanion, v);
    TypeNode *t = typeUnqual(v->type);
    ASSERT_EQ(t->kind, TK_POINTER);
    EXPECT_NE(t, typeUnqual(typeUnqual(f->type)->inner));  // a fresh pointer node
    EXPECT_EQ(t->inner, typeNamed("uc"));
    // The parameter area holds the result too, but its pointer is sized with
    // the arguments stored there: the two never share one type record.
    TypeNode *area = typeUnqual(funcParamSym(f)->type);
    ASSERT_EQ(area->kind, TK_POINTER);
    EXPECT_NE(area, t);
    EXPECT_EQ(area->inner, typeNamed("uc"));
}

TEST(FuncSyms, LayoutPutsTheFirstByteParameterInARegister) {
    SymRun run;
    Symbol *f = function("_f", funcType("v", {"uc", "i", "l"}), 4, "a.c");
    for (const char *t : {"uc", "i", "l"}) {
        Symbol *s = symNew("p");
        s->type = parseTypeString(t);
        s->owner = f;
        f->params.push_back(s);
    }
    EXPECT_EQ(layoutParams(f), 6u);
    EXPECT_EQ(f->params[0]->storage, 2);
    EXPECT_NE(f->params[0]->paramReg, 0u);
    EXPECT_EQ(f->params[0]->locFlags & LF_IN_REGISTER, LF_IN_REGISTER);
    EXPECT_EQ(f->params[1]->storage, 1);
    EXPECT_EQ(f->params[1]->offset, 0);
    EXPECT_EQ(f->params[2]->offset, 2);
    EXPECT_TRUE(f->params[2]->flags & SF_MEM_PARAM);
    EXPECT_EQ(f->params[2]->locFlags & LF_STATE_MASK, LF_IN_MEMORY);
    // Laid out again from scratch: the same answer.
    EXPECT_EQ(layoutParams(f), 6u);
    EXPECT_EQ(f->params[2]->offset, 2);
}

TEST(FuncSyms, StringAndAbsoluteFunctionSymbolsAreShared) {
    SymRun run;
    Symbol *s = strLabelSym(7);
    EXPECT_STREQ(s->asmName, "STR_7");
    EXPECT_EQ(strLabelSym(7), s);
    EXPECT_NE(strLabelSym(8), s);

    TypeNode *ft = funcType("v", {"uc"});
    Symbol *a = absFuncSym(0x100, ft);
    EXPECT_EQ(absFuncSym(0x100, ft), a);
    EXPECT_EQ(count1098(), 0u);
    EXPECT_EQ(a->address, 0x100u);
    EXPECT_EQ(a->params.size(), 1u);
    EXPECT_EQ(absFuncSym(0x100, funcType("i", {})), a);
    absFuncSym(0x100, funcType("i", {}));
    EXPECT_EQ(count1098(), 1u);  // once per position
}

TEST(FuncSyms, TemporariesJoinTheFunctionsAutos) {
    SymRun run;
    Symbol *f = function("_f", funcType("v", {}), 4, "a.c");
    gen.curFunc = f;
    Symbol *t = newTempVar(parseTypeString("b"));
    EXPECT_EQ(t->type, typeNamed("uc"));
    EXPECT_EQ(std::string(t->asmName), std::string(sc_printf("_f$%u", t->serial)));
    EXPECT_EQ(t->storage, 2);
    ASSERT_EQ(f->autos.size(), 1u);
    EXPECT_EQ(f->autos[0], t);
    EXPECT_TRUE(f->temps.empty());
}

}  // namespace

namespace {

TEST(FuncSyms, CallTargets) {
    SymRun run;
    TypeNode *ft = funcType("v", {"uc"});
    Symbol *f = function("_f", ft, 4, "a.c");
    ExprNode *direct = newOpNode0(OP_CALL);
    direct->left = newIdNode(f);
    EXPECT_EQ(callTargetSym(direct), f);

    // Through a pointer before the pointer graph is complete: the pointer
    // itself, with its parameter symbols made.
    Symbol *fp = function("_fp", typeDerive(ft, TK_POINTER), 4, "a.c");
    ExprNode *viaPointer = newOpNode0(OP_CALL);
    viaPointer->left = newOpNode0(OP_DEREF);
    viaPointer->left->left = newIdNode(fp);
    viaPointer->left->left->type = fp->type;
    EXPECT_EQ(callTargetSym(viaPointer), fp);
    EXPECT_EQ(fp->params.size(), 1u);

    // Once it is complete and nothing is known of the targets: a function
    // at address 0 of the pointed-to type.
    gen.pointGraphCompleted = true;
    Symbol *abs = callTargetSym(viaPointer);
    EXPECT_STREQ(abs->asmName, "Absolute function");
    EXPECT_EQ(abs->address, 0u);
}

}  // namespace

}  // namespace funcsyms_test
