// The built-in code rules, emitted: the assembly they write for ordinary
// statements is accepted by the assembler of each family.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "alert.h"
#include "asmhead.h"
#include "asmwriter.h"
#include "emit.h"
#include "exprnode.h"
#include "genmar.h"
#include "icode.h"
#include "matcher.h"
#include "mktype.h"
#include "predicates.h"
#include "regmodel.h"
#include "symtypes.h"
#include "targetmem.h"
#include "testsupport.h"
#include "vector.h"

namespace {

struct Chip {
    const char *name;
    int family;
};
const Chip kChips[] = {{"QL12C20", kQel12}, {"QL14C80", kQel14}, {"QL14EC13", kQel14E}};

class CodeRulesAsmTest : public testing::TestWithParam<Chip> {
protected:
    void SetUp() override {
        gen_reset();
        symReset();
        regmodel_reset();
        asmwriter_reset();
        emitstate_reset();
        targetmodel_reset();
        predicateHooks() = PredicateHooks{};
        alert_set_limit(UINT32_MAX);
        out_ = open_memstream(&buf_, &size_);
        asmwriter().out = out_;
        uint32_t flags = 4;
        emitAsmHeader(GetParam().name, GetParam().family, flags);
        matchcontext() = MatchContext{};
        matchcontext().mFlags = flags;
        matchcontext().emitStatement = emitStatement;
        targetmodel().family = GetParam().family;
        initRegSets(GetParam().family == kQel12);
        // TEMPREG: how temporaries in the frame are written without a function.
        asmPrintf("\tglobal\tbtemp,fptable,stringtab,TEMPREG\n\tpsect\ttext0,class=CODE,delta=2\n");
        schar_ = mkType(5, 1, 1, 0, 0, nullptr, "c");
        uchar_ = mkType(5, 1, 2, 0, 0, nullptr, "uc");
        sint_ = mkType(5, 2, 1, 0, 0, nullptr, "i");
        uint_ = mkType(5, 2, 2, 0, 0, nullptr, "ui");
        um_ = mkType(5, 3, 2, 0, 0, nullptr, "um");
        slong_ = mkType(5, 4, 1, 0, 0, nullptr, "l");
        ulong_ = mkType(5, 4, 2, 0, 0, nullptr, "ul");
        void_ = mkType(5, 0, 0, 0, 0, nullptr, "v");
        func_ = mkType(2, 1, 0, 0, 0, &uchar_, nullptr);
        ptr_ = mkType(1, 1, 2, 0, 0, &uchar_, nullptr);
    }
    void TearDown() override {
        asmwriter().out = stdout;
        std::fclose(out_);
        std::free(buf_);
        matchcontext() = MatchContext{};
        emitstate_reset();
        asmwriter_reset();
        regmodel_reset();
    }
    std::string text() {
        std::fflush(out_);
        return std::string(buf_, size_);
    }
    ExprNode *node(uint32_t op, TypeNode *t, ExprNode *l = nullptr, ExprNode *r = nullptr) {
        ExprNode *n = newNode();
        n->op = op;
        n->type = t;
        n->left = l;
        n->right = r;
        return n;
    }
    ExprNode *k(TypeNode *t, int32_t v) {
        ExprNode *n = node(OP_CONST, t);
        n->value = v;
        return n;
    }
    // A fresh global object of a type, declared global in the output.
    ExprNode *id(TypeNode *t) {
        syms_.emplace_back();
        Symbol &s = syms_.back();
        names_.push_back("_v" + std::to_string(names_.size()));
        s.name = s.asmName = s.labelName = names_.back().c_str();
        s.type = t;
        asmPrintf("\tglobal\t%s\n", s.asmName);
        ExprNode *n = node(OP_ID, t);
        n->sym = &s;
        return n;
    }
    ExprNode *call(TypeNode *t) {
        ExprNode *fn = id(&func_);
        asmPrintf("\tglobal\t?%s,??%s\n", fn->sym->asmName, fn->sym->asmName);  // its frame
        ExprNode *area = node(OP_ADD, &uint_, node(OP_ADDR, &uint_, id(&uchar_)), k(&uchar_, 1));
        ExprNode *arg = node(OP_ASSIGN, &uchar_, node(OP_DEREF, &uchar_, area), id(&uchar_));
        ExprNode *args = node(OP_CALLARGS, &void_);
        args->children = vec_new();
        vec_push(args->children, arg);
        ExprNode *c = node(OP_CALL, t, fn, args);
        c->callee = fn->sym;
        return c;
    }
    // Emits a statement; false (and message 712) when no rule covers it.
    bool emit(ExprNode *tree) {
        bool ok = tryMatch(tree, 93, regmodel().availRegs) == 0;
        if (ok) emitStatement(tree);
        return ok;
    }

    TypeNode schar_, uchar_, sint_, uint_, um_, slong_, ulong_, void_, func_, ptr_;
    std::deque<Symbol> syms_;
    std::deque<std::string> names_;
    char *buf_ = nullptr;
    size_t size_ = 0;
    FILE *out_ = nullptr;
};

TEST_P(CodeRulesAsmTest, EmittedStatementsAssemble) {
    struct Case {
        const char *what;
        ExprNode *tree;
    };
    std::vector<Case> cases = {
        {"byte = 5", node(OP_ASSIGN, &uchar_, id(&uchar_), k(&uchar_, 5))},
        {"byte = a + b - c",
         node(OP_ASSIGN, &uchar_, id(&uchar_),
              node(OP_SUB, &uchar_, node(OP_ADD, &uchar_, id(&uchar_), id(&uchar_)), id(&uchar_)))},
        {"byte = (a ^ b) + 9",
         node(OP_ASSIGN, &uchar_, id(&uchar_), node(OP_ADD, &uchar_, node(OP_XOR, &uchar_, id(&uchar_), id(&uchar_)),
                                                    k(&uchar_, 9)))},
        {"byte = -a", node(OP_ASSIGN, &schar_, id(&schar_), node(OP_NEG, &schar_, id(&schar_)))},
        {"byte |= 0x10", node(OP_ASG_OR, &uchar_, id(&uchar_), k(&uchar_, 0x10))},
        {"byte >>= 3", node(OP_ASG_SHR, &schar_, id(&schar_), k(&uchar_, 3))},
        {"byte <<= 6", node(OP_ASG_SHL, &uchar_, id(&uchar_), k(&uchar_, 6))},
        {"word = 1000", node(OP_ASSIGN, &uint_, id(&uint_), k(&uint_, 1000))},
        {"word = a + b", node(OP_ASSIGN, &uint_, id(&uint_), node(OP_ADD, &uint_, id(&uint_), id(&uint_)))},
        {"word -= 300", node(OP_ASG_SUB, &sint_, id(&sint_), k(&sint_, 300))},
        {"word = byte", node(OP_ASSIGN, &sint_, id(&sint_), node(OP_CONV, &sint_, id(&schar_)))},
        {"word >>= 8", node(OP_ASG_SHR, &sint_, id(&sint_), k(&uchar_, 8))},
        {"24-bit += a", node(OP_ASG_ADD, &um_, id(&um_), id(&um_))},
        {"long -= 100000", node(OP_ASG_SUB, &slong_, id(&slong_), k(&slong_, 100000))},
        {"long = a + b", node(OP_ASSIGN, &ulong_, id(&ulong_), node(OP_ADD, &ulong_, id(&ulong_), id(&ulong_)))},
        {"long <<= 1", node(OP_ASG_SHL, &ulong_, id(&ulong_), k(&uchar_, 1))},
        {"label", node(OP_LABEL, &void_, k(&uint_, 12))},
        {"jump", node(OP_JUMP, &void_, k(&uint_, 12))},
        {"if (a < b) signed byte",
         node(OP_JUMP_IF, &void_, node(OP_LT, &uchar_, id(&schar_), id(&schar_)), k(&uint_, 12))},
        {"if (a >= 7)", node(OP_JUMP_IF, &void_, node(OP_GE, &uchar_, id(&uchar_), k(&uchar_, 7)), k(&uint_, 12))},
        {"if (a == 1000)", node(OP_JUMP_IF, &void_, node(OP_EQ, &uchar_, id(&uint_), k(&uint_, 1000)), k(&uint_, 12))},
        {"if (a > b) long",
         node(OP_JUMP_IF, &void_, node(OP_GT, &uchar_, id(&slong_), id(&slong_)), k(&uint_, 12))},
        {"if (a < 5) word", node(OP_JUMP_IF, &void_, node(OP_LT, &uchar_, id(&uint_), k(&uint_, 5)), k(&uint_, 12))},
        {"x = *p", node(OP_ASSIGN, &uchar_, id(&uchar_), node(OP_DEREF, &uchar_, id(&ptr_)))},
        {"*p = x + 1", node(OP_ASSIGN, &uchar_, node(OP_DEREF, &uchar_, id(&ptr_)),
                            node(OP_ADD, &uchar_, id(&uchar_), k(&uchar_, 1)))},
        {"*ip = 1000", node(OP_ASSIGN, &uint_, node(OP_DEREF, &uint_, id(&ptr_)), k(&uint_, 1000))},
        {"p = &x", node(OP_ASSIGN, &ptr_, id(&ptr_), node(OP_ADDR, &ptr_, id(&uchar_)))},
        {"call", call(&void_)},
        {"byte = call", node(OP_ASSIGN, &uchar_, id(&uchar_), call(&uchar_))},
    };
    for (const Case &c : cases) EXPECT_TRUE(emit(c.tree)) << GetParam().name << ": " << c.what;
    asmPrintf("\tend\n");
    std::string source = text();
    qeltest::ScratchDir dir;
    qeltest::write_file(dir / "t.as", source);
    qeltest::RunResult r = qeltest::run_program(
        qeltest::stage_program("vessik"),
        {"--chip=" + std::string(GetParam().name), "-C" + std::string(QEL_SOURCE_DIR) + "/dat/korrin.ini",
         "-o" + (dir / "t.obj").string(), (dir / "t.as").string()});
    EXPECT_EQ(r.status, 0) << r.err << "\n" << source;
    if (std::getenv("QEL_SHOW_ASM")) std::printf("%s", source.c_str());
}

INSTANTIATE_TEST_SUITE_P(Chips, CodeRulesAsmTest, testing::ValuesIn(kChips),
                         [](const testing::TestParamInfo<Chip> &i) { return std::string(i.param.name); });

}  // namespace
