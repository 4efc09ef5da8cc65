// The built-in code rules, emitted: the assembly they write for ordinary
// statements is accepted by the assembler of each family.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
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
#include "sim.h"
#include "testsupport.h"
#include "vector.h"

namespace {

struct Chip {
    const char *name;
    int family;
    std::vector<std::string> placement;   // linker class ranges and psect placement
};
const Chip kChips[] = {
    {"QL12C20", kQel12, {"-ACODE=0h-7FEh", "-ABANK0=010h-01Fh", "-ACOMMON=08h-0Fh", "-pentry=0h"}},
    {"QL14C80", kQel14, {"-ACODE=0h-1FFEh", "-ABANK0=020h-06Fh", "-ACOMMON=070h-07Fh", "-pentry=0h"}},
    {"QL14EC13", kQel14E, {"-ACODE=0h-1FFFh", "-ABANK0=020h-06Fh", "-ACOMMON=070h-07Fh", "-pentry=0h"}},
};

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
        bit_ = mkType(5, 0, 4, 0, 0, nullptr, "b");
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
        vars_.push_back(&s);
        ExprNode *n = node(OP_ID, t);
        n->sym = &s;
        return n;
    }
    ExprNode *call(TypeNode *t) {
        ExprNode *fn = id(&func_);
        asmPrintf("\tglobal\t?%s,??%s\n", fn->sym->asmName, fn->sym->asmName);  // its frame
        // A Qel12 call of a function of another module goes through its stub.
        if (targetmodel().family == kQel12) asmPrintf("\tglobal\tentry_%s\n", fn->sym->asmName);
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

    TypeNode schar_, uchar_, sint_, uint_, um_, slong_, ulong_, void_, func_, ptr_, bit_;
    std::deque<Symbol> syms_;
    std::deque<std::string> names_;
    std::vector<Symbol *> vars_;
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
    TypeNode s5 = mkType(6, 5, 0, 0, 0, nullptr, nullptr), s9 = mkType(6, 9, 0, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(emit(node(OP_ASSIGN, &s5, id(&s5), id(&s5))));
    if (GetParam().family == kQel14E) {
        EXPECT_TRUE(emit(node(OP_ASSIGN, &s9, id(&s9), id(&s9))));
    }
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

// Emitted statements run in the simulator: inputs are stored into their
// variables, the program runs to its idle loop, and the result is read back.
struct Calc {
    std::vector<ExprNode *> statements;
    std::vector<std::pair<ExprNode *, uint32_t>> inputs;
    ExprNode *result;
    uint32_t expect;
};

TEST_P(CodeRulesAsmTest, EmittedStatementsCompute) {
    for (const char *tool : {"vessik", "brolk", "fendrel"})
        if (!std::filesystem::exists(qeltest::stage_program(tool))) GTEST_SKIP() << "no staged " << tool;
    using Build = std::function<Calc()>;
    auto asg = [&](TypeNode *t, ExprNode *to, ExprNode *v) { return node(OP_ASSIGN, t, to, v); };
    auto bin = [&](uint32_t op, TypeNode *t, ExprNode *l, ExprNode *r) { return node(op, t, l, r); };
    // flag = 1; if (cond) goto 9; flag = 0; 9: -- flag ends as the truth of cond.
    auto branch = [&](ExprNode *flag, ExprNode *cond) {
        return std::vector<ExprNode *>{asg(&uchar_, flag, k(&uchar_, 1)), node(OP_JUMP_IF, &void_, cond, k(&uint_, 9)),
                                       asg(&uchar_, node(OP_ID, &uchar_), k(&uchar_, 0)),
                                       node(OP_LABEL, &void_, k(&uint_, 9))};
    };
    auto fixFlag = [&](std::vector<ExprNode *> v, ExprNode *flag) {
        v[2]->left->sym = flag->sym;
        return v;
    };
    std::vector<std::pair<const char *, Build>> cases = {
        {"byte a + b - c", [&] {
             ExprNode *r = id(&uchar_), *a = id(&uchar_), *b = id(&uchar_), *c = id(&uchar_);
             return Calc{{asg(&uchar_, r, bin(OP_SUB, &uchar_, bin(OP_ADD, &uchar_, a, b), c))},
                         {{a, 200}, {b, 100}, {c, 50}}, r, 250};
         }},
        {"byte -a", [&] {
             ExprNode *r = id(&schar_), *a = id(&schar_);
             return Calc{{asg(&schar_, r, node(OP_NEG, &schar_, a))}, {{a, 5}}, r, 0xfb};
         }},
        {"signed byte >>= 3", [&] {
             ExprNode *r = id(&schar_);
             return Calc{{node(OP_ASG_SHR, &schar_, r, k(&uchar_, 3))}, {{r, 0x9c}}, r, 0xf3};
         }},
        {"byte <<= 6", [&] {
             ExprNode *r = id(&uchar_);
             return Calc{{node(OP_ASG_SHL, &uchar_, r, k(&uchar_, 6))}, {{r, 0x0f}}, r, 0xc0};
         }},
        {"word a + b", [&] {
             ExprNode *r = id(&uint_), *a = id(&uint_), *b = id(&uint_);
             return Calc{{asg(&uint_, r, bin(OP_ADD, &uint_, a, b))}, {{a, 0x12ff}, {b, 0x0101}}, r, 0x1400};
         }},
        {"word -= 300", [&] {
             ExprNode *r = id(&sint_);
             return Calc{{node(OP_ASG_SUB, &sint_, r, k(&sint_, 300))}, {{r, 0x0100}}, r, 0xffd4};
         }},
        {"word = signed byte", [&] {
             ExprNode *r = id(&sint_), *a = id(&schar_);
             return Calc{{asg(&sint_, r, node(OP_CONV, &sint_, a))}, {{a, 0xfb}}, r, 0xfffb};
         }},
        {"signed word >>= 8", [&] {
             ExprNode *r = id(&sint_);
             return Calc{{node(OP_ASG_SHR, &sint_, r, k(&uchar_, 8))}, {{r, 0x8123}}, r, 0xff81};
         }},
        {"24-bit += a", [&] {
             ExprNode *r = id(&um_), *a = id(&um_);
             return Calc{{node(OP_ASG_ADD, &um_, r, a)}, {{r, 0x00ffff}, {a, 1}}, r, 0x010000};
         }},
        {"long a + b", [&] {
             ExprNode *r = id(&ulong_), *a = id(&ulong_), *b = id(&ulong_);
             return Calc{{asg(&ulong_, r, bin(OP_ADD, &ulong_, a, b))}, {{a, 0x00ffffff}, {b, 1}}, r, 0x01000000};
         }},
        {"long -= 100000", [&] {
             ExprNode *r = id(&slong_);
             return Calc{{node(OP_ASG_SUB, &slong_, r, k(&slong_, 100000))}, {{r, 0x00010000}}, r, 0xffff7960};
         }},
        {"long <<= 1", [&] {
             ExprNode *r = id(&ulong_);
             return Calc{{node(OP_ASG_SHL, &ulong_, r, k(&uchar_, 1))}, {{r, 0x80000001}}, r, 2};
         }},
        {"signed byte -3 < 2", [&] {
             ExprNode *f = id(&uchar_), *a = id(&schar_), *b = id(&schar_);
             return Calc{fixFlag(branch(f, bin(OP_LT, &uchar_, a, b)), f), {{a, 0xfd}, {b, 2}}, f, 1};
         }},
        {"unsigned byte 253 < 2", [&] {
             ExprNode *f = id(&uchar_), *a = id(&uchar_), *b = id(&uchar_);
             return Calc{fixFlag(branch(f, bin(OP_LT, &uchar_, a, b)), f), {{a, 0xfd}, {b, 2}}, f, 0};
         }},
        {"word 1000 == 1000", [&] {
             ExprNode *f = id(&uchar_), *a = id(&uint_);
             return Calc{fixFlag(branch(f, bin(OP_EQ, &uchar_, a, k(&uint_, 1000))), f), {{a, 1000}}, f, 1};
         }},
        {"word 1256 == 1000", [&] {
             ExprNode *f = id(&uchar_), *a = id(&uint_);
             return Calc{fixFlag(branch(f, bin(OP_EQ, &uchar_, a, k(&uint_, 1000))), f), {{a, 1256}}, f, 0};
         }},
        {"signed long -1 > -2", [&] {
             ExprNode *f = id(&uchar_), *a = id(&slong_), *b = id(&slong_);
             return Calc{fixFlag(branch(f, bin(OP_GT, &uchar_, a, b)), f), {{a, 0xffffffff}, {b, 0xfffffffe}}, f, 1};
         }},
        {"unsigned word 0x1234 >= 0x1235", [&] {
             ExprNode *f = id(&uchar_), *a = id(&uint_);
             return Calc{fixFlag(branch(f, bin(OP_GE, &uchar_, a, k(&uint_, 0x1235))), f), {{a, 0x1234}}, f, 0};
         }},
        {"--byte != 0 at 1", [&] {
             ExprNode *f = id(&uchar_), *a = id(&uchar_);
             ExprNode *dec = node(OP_ASG_SUB, &uchar_, a, k(&uchar_, 1));
             return Calc{fixFlag(branch(f, bin(OP_NE, &bit_, dec, k(&uchar_, 0))), f), {{a, 1}}, f, 0};
         }},
        {"--byte != 0 at 0", [&] {
             ExprNode *f = id(&uchar_), *a = id(&uchar_);
             ExprNode *dec = node(OP_ASG_SUB, &uchar_, a, k(&uchar_, 1));
             return Calc{fixFlag(branch(f, bin(OP_NE, &bit_, dec, k(&uchar_, 0))), f), {{a, 0}}, f, 1};
         }},
        {"word = (a < b) + (c >= 7) + (d == 3)", [&] {
             ExprNode *r = id(&uint_), *a = id(&sint_), *b = id(&sint_), *c = id(&uint_), *d = id(&uchar_);
             ExprNode *lt = node(OP_CONV, &uint_, bin(OP_LT, &bit_, a, b));
             ExprNode *ge = node(OP_CONV, &uint_, bin(OP_GE, &bit_, c, k(&uint_, 7)));
             ExprNode *eq = node(OP_CONV, &uint_, bin(OP_EQ, &bit_, d, k(&uchar_, 3)));
             return Calc{{asg(&uint_, r, bin(OP_ADD, &uint_, bin(OP_ADD, &uint_, lt, ge), eq))},
                         {{a, 0xfffe}, {b, 1}, {c, 6}, {d, 3}, {r, 0x5555}}, r, 2};
         }},
        {"byte = (a != b)", [&] {
             ExprNode *r = id(&uchar_), *a = id(&uchar_), *b = id(&uchar_);
             return Calc{{asg(&uchar_, r, node(OP_CONV, &uchar_, bin(OP_NE, &bit_, a, b)))}, {{a, 4}, {b, 4}, {r, 9}}, r, 0};
         }},
        {"unsigned byte >>= 5", [&] {
             ExprNode *r = id(&uchar_);
             return Calc{{node(OP_ASG_SHR, &uchar_, r, k(&uchar_, 5))}, {{r, 0xe7}}, r, 0x07};
         }},
        {"byte = a - b (borrow)", [&] {
             ExprNode *r = id(&uchar_), *a = id(&uchar_), *b = id(&uchar_);
             return Calc{{asg(&uchar_, r, bin(OP_SUB, &uchar_, a, b))}, {{a, 3}, {b, 5}}, r, 0xfe};
         }},
        {"word a - b", [&] {
             ExprNode *r = id(&uint_), *a = id(&uint_), *b = id(&uint_);
             return Calc{{asg(&uint_, r, bin(OP_SUB, &uint_, a, b))}, {{a, 0x1200}, {b, 0x00ff}}, r, 0x1101};
         }},
        {"word a - b (b low byte 0xff)", [&] {
             ExprNode *r = id(&uint_), *a = id(&uint_), *b = id(&uint_);
             return Calc{{asg(&uint_, r, bin(OP_SUB, &uint_, a, b))}, {{a, 0x0000}, {b, 0xffff}}, r, 0x0001};
         }},
        {"word a + 0x01ff", [&] {
             ExprNode *r = id(&uint_), *a = id(&uint_);
             return Calc{{asg(&uint_, r, bin(OP_ADD, &uint_, a, k(&uint_, 0x1ff)))}, {{a, 0x0001}}, r, 0x0200};
         }},
        {"word a ^ 0x0ff0", [&] {
             ExprNode *r = id(&uint_), *a = id(&uint_);
             return Calc{{asg(&uint_, r, bin(OP_XOR, &uint_, a, k(&uint_, 0x0ff0)))}, {{a, 0x1234}}, r, 0x1dc4};
         }},
        {"-word", [&] {
             ExprNode *r = id(&sint_), *a = id(&sint_);
             return Calc{{asg(&sint_, r, node(OP_NEG, &sint_, a))}, {{a, 0x0100}}, r, 0xff00};
         }},
        {"signed word >>= 1", [&] {
             ExprNode *r = id(&sint_);
             return Calc{{node(OP_ASG_SHR, &sint_, r, k(&uchar_, 1))}, {{r, 0x8001}}, r, 0xc000};
         }},
        {"24-bit -= a", [&] {
             ExprNode *r = id(&um_), *a = id(&um_);
             return Calc{{node(OP_ASG_SUB, &um_, r, a)}, {{r, 0x010000}, {a, 1}}, r, 0x00ffff};
         }},
        {"long >>= 16 (unsigned)", [&] {
             ExprNode *r = id(&ulong_);
             return Calc{{node(OP_ASG_SHR, &ulong_, r, k(&uchar_, 16))}, {{r, 0x89abcdef}}, r, 0x89ab};
         }},
        {"long = unsigned word", [&] {
             ExprNode *r = id(&ulong_), *a = id(&uint_);
             return Calc{{asg(&ulong_, r, node(OP_CONV, &ulong_, a))}, {{a, 0xfde8}}, r, 0xfde8};
         }},
        {"long = a - b", [&] {
             ExprNode *r = id(&slong_), *a = id(&slong_), *b = id(&slong_);
             return Calc{{asg(&slong_, r, bin(OP_SUB, &slong_, a, b))}, {{a, 0}, {b, 1}}, r, 0xffffffff};
         }},
        {"long == 0x10000", [&] {
             ExprNode *f = id(&uchar_), *a = id(&ulong_);
             return Calc{fixFlag(branch(f, bin(OP_EQ, &uchar_, a, k(&ulong_, 0x10000))), f), {{a, 0x10000}}, f, 1};
         }},
        {"unsigned long 0x80000000 < 1", [&] {
             ExprNode *f = id(&uchar_), *a = id(&ulong_);
             return Calc{fixFlag(branch(f, bin(OP_LT, &uchar_, a, k(&ulong_, 1))), f), {{a, 0x80000000}}, f, 0};
         }},
        {"signed word -1 <= -1", [&] {
             ExprNode *f = id(&uchar_), *a = id(&sint_), *b = id(&sint_);
             return Calc{fixFlag(branch(f, bin(OP_LE, &uchar_, a, b)), f), {{a, 0xffff}, {b, 0xffff}}, f, 1};
         }},
        {"signed byte 127 > -128", [&] {
             ExprNode *f = id(&uchar_), *a = id(&schar_), *b = id(&schar_);
             return Calc{fixFlag(branch(f, bin(OP_GT, &uchar_, a, b)), f), {{a, 0x7f}, {b, 0x80}}, f, 1};
         }},
        {"byte != 0", [&] {
             ExprNode *f = id(&uchar_), *a = id(&uchar_);
             return Calc{fixFlag(branch(f, bin(OP_NE, &uchar_, a, k(&uchar_, 0))), f), {{a, 0}}, f, 0};
         }},
        {"*p = *p + 1", [&] {
             ExprNode *x = id(&uchar_), *p = id(&ptr_), *q = id(&ptr_);
             std::vector<ExprNode *> v = {
                 asg(&ptr_, p, node(OP_ADDR, &ptr_, x)), asg(&ptr_, q, node(OP_ADDR, &ptr_, node(OP_ID, &uchar_))),
                 asg(&uchar_, node(OP_DEREF, &uchar_, p),
                     bin(OP_ADD, &uchar_, node(OP_DEREF, &uchar_, q), k(&uchar_, 1)))};
             v[1]->right->left->sym = x->sym;
             return Calc{v, {{x, 41}}, x, 42};
         }},
    };
    // A word changed through a pointer: the carry or borrow of the low bytes
    // reaches the high byte, also when the operand's high byte is 0xff.
    struct WordThroughPointer {
        const char *name;
        uint32_t op, start, operand, expect;
    };
    for (const WordThroughPointer &w : {WordThroughPointer{"*ip += a (carry)", OP_ASG_ADD, 0x12ff, 0x0101, 0x1400},
                                        WordThroughPointer{"*ip += 0xffff", OP_ASG_ADD, 0x0001, 0xffff, 0x0000},
                                        WordThroughPointer{"*ip -= a (borrow)", OP_ASG_SUB, 0x1400, 0x0101, 0x12ff},
                                        WordThroughPointer{"*ip -= 0xffff", OP_ASG_SUB, 0x0001, 0xffff, 0x0002}})
        cases.push_back({w.name, [&, w] {
                             ExprNode *x = id(&uint_), *p = id(&ptr_), *a = id(&uint_), *q = node(OP_ID, &ptr_);
                             q->sym = p->sym;
                             return Calc{{asg(&ptr_, p, node(OP_ADDR, &ptr_, x)),
                                          node(w.op, &uint_, node(OP_DEREF, &uint_, q), a)},
                                         {{x, w.start}, {a, w.operand}}, x, w.expect};
                         }});
    // Stores through a two-byte data pointer held in memory (a pointer whose
    // targets are not known keeps the two-byte size on every family).
    TypeNode bytePtr2 = mkType(1, 2, 2, 0, 0, &uchar_, nullptr), wordPtr2 = mkType(1, 2, 2, 0, 0, &uint_, nullptr),
             longPtr2 = mkType(1, 2, 2, 0, 0, &ulong_, nullptr);
    struct ThroughWidePointer {
        const char *name;
        TypeNode *pointer, *value;
        uint32_t expect;
    };
    for (const ThroughWidePointer &w : {ThroughWidePointer{"*bp2 = a", &bytePtr2, &uchar_, 0xa7},
                                        ThroughWidePointer{"*wp2 = a", &wordPtr2, &uint_, 0xbeef},
                                        ThroughWidePointer{"*lp2 = a", &longPtr2, &ulong_, 0x12345678}})
        cases.push_back({w.name, [&, w] {
                             ExprNode *x = id(w.value), *p = id(w.pointer), *a = id(w.value), *q = node(OP_ID, w.pointer);
                             q->sym = p->sym;
                             return Calc{{asg(w.pointer, p, node(OP_ADDR, w.pointer, x)),
                                          asg(w.value, node(OP_DEREF, w.value, q), a)},
                                         {{x, 0}, {a, w.expect}}, x, w.expect};
                         }});
    // Every variable of these programs lies in bank 0.
    predicateHooks().symRegion = [](const Symbol *) {
        RegionFacts r;
        r.exists = true;
        r.bank = 0;
        return r;
    };
    const std::string ini = std::string(QEL_SOURCE_DIR) + "/dat/korrin.ini";
    const std::string head = text();
    for (const auto &[what, build] : cases) {
        SCOPED_TRACE(std::string(GetParam().name) + ": " + what);
        // One program per case: its own variables, all in bank 0.
        std::fflush(out_);
        size_t start = size_;
        vars_.clear();
        asmPrintf("\tpsect\tentry,class=CODE,delta=2\nstart:\n");
        Calc c = build();
        for (ExprNode *st : c.statements) ASSERT_TRUE(emit(st)) << what;
        asmPrintf("done:\n\tgoto\tdone\nstringtab:\nfptable:\n\treturn\n");
        asmPrintf("\tpsect\ttemps,class=COMMON,space=1\nbtemp:\tds\t8\n");
        asmPrintf("\tpsect\tvars,class=BANK0,space=1\nTEMPREG:\tds\t4\n");
        for (Symbol *v : vars_) asmPrintf("%s:\tds\t%u\n", v->asmName, std::max<uint32_t>(1, v->type->size));
        asmPrintf("\tend\tstart\n");
        std::string source = head + text().substr(start);
        qeltest::ScratchDir dir;
        qeltest::write_file(dir / "p.as", source);
        qeltest::RunOptions here;
        here.cwd = dir.path();
        qeltest::RunResult r = qeltest::run_program(
            qeltest::stage_program("vessik"), {"--chip=" + std::string(GetParam().name), "-C" + ini, "-op.obj", "p.as"},
            here);
        ASSERT_EQ(r.status, 0) << r.err << source;
        std::vector<std::string> link = {"-cs", "-h+p.sym", "-z", "-Q" + std::string(GetParam().name), "-ol.obj"};
        link.insert(link.end(), GetParam().placement.begin(), GetParam().placement.end());
        link.insert(link.end(), {"-DCODE=2", "p.obj"});
        r = qeltest::run_program(qeltest::stage_program("brolk"), link, here);
        ASSERT_EQ(r.status, 0) << r.out << r.err << source;
        r = qeltest::run_program(qeltest::stage_program("fendrel"), {"-i", "-16,2", "l.obj", "p.hex"}, here);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        std::string error;
        qelsim::ChipModel chip;
        ASSERT_TRUE(qelsim::load_chip(ini, GetParam().name, chip, error)) << error;
        qelsim::Image image;
        ASSERT_TRUE(qelsim::load_hex((dir / "p.hex").string(), chip, image, error)) << error;
        qelsim::Symbols symbols;
        ASSERT_TRUE(symbols.load((dir / "p.sym").string(), error)) << error;
        qelsim::Machine m(chip);
        ASSERT_TRUE(m.load(image, error)) << error;
        for (const auto &[var, value] : c.inputs) {
            auto at = symbols.value(var->sym->asmName);
            ASSERT_TRUE(at.has_value());
            for (uint32_t i = 0; i < std::max<uint32_t>(1, var->type->size); ++i)
                ASSERT_TRUE(m.poke(*at + i, static_cast<uint8_t>(value >> (8 * i))));
        }
        qelsim::RunLimits limits;
        limits.max_cycles = 10000;
        EXPECT_EQ(m.run(limits), qelsim::Stop::SelfLoop) << m.describe_stop() << source;
        auto at = symbols.value(c.result->sym->asmName);
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(m.peek_value(*at, c.result->type->size).value_or(0xdeadbeef), c.expect) << source.substr(head.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Chips, CodeRulesAsmTest, testing::ValuesIn(kChips),
                         [](const testing::TestParamInfo<Chip> &i) { return std::string(i.param.name); });

}  // namespace
