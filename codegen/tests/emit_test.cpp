#include "mktype.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "alert.h"
#include "asmwriter.h"
#include "emit.h"
#include "funcentry.h"
#include "exprnode.h"
#include "banksel.h"
#include "genmar.h"
#include "icode.h"
#include "matcher.h"
#include "pcreader.h"
#include "predicates.h"
#include "regmodel.h"
#include "rulegen.h"
#include "rulegen_ops.h"
#include "symtypes.h"
#include "targetmem.h"
#include "testsupport.h"

namespace {

// Fixture rules. Leaves: 1 a constant, 2 a byte variable, 3 a word variable,
// 4 a label constant; chain rules into wreg (5, 6) and into a register pair
// (7); statements: 8 an add with the mnemonic from the operator, 9 a word
// copy through byte shares, 10 a branch with a local label, 11 a rule that
// must never be emitted, 12 a statement whose template is all escapes;
// 13 a byte multiplication handed to a run-time routine, 14 a multiplication
// by 3 that stays, 15-17 the any goal.
const char kGrammar[] = R"(goal stmt = 93
goal any = 251
goal rewrite = 252
goal mem
goal memw
goal wval
goal wpair
goal con
goal lab
rule con: CONST
    flags kind=named leaf
    operand "VN"
rule mem: ID
    if ISBYTE
    flags kind=named leaf
    operand "SN"
rule memw: ID
    if WORD
    flags kind=named leaf
    operand "SN"
rule lab: CONST
    flags kind=named leaf
    operand "lSN"
rule wval: mem
    result wreg
    clobber wreg status
    flags kind=result result-x
    template "movf L,w"
    operand "XN"
rule wval: con
    result wreg
    clobber wreg
    flags kind=result result-x
    template "movlw L"
    operand "XN"
rule wpair: memw
    result wtemp0
    flags kind=result result-x
    template "movf ~0/2L,w\nmovwf X0N\nmovf ~1/2L,w\nmovwf X1N"
    operand "XN"
rule stmt: =+(mem, con)
    if ISBYTE
    clobber wreg status
    template "movlw R\nONwf L,f"
rule stmt: =(memw, wpair)
    template "movf ~0/2R,w\nmovwf ~0/2L\nmovf ~1/2R,w\nmovwf ~1/2L"
rule stmt: $(wval, lab)
    clobber status
    template "skipz\rgoto uNN0\ngoto R\n\buNN0:"
rule stmt: )(memw)
    template "#error - a word return has no rule"
rule stmt: =-(mem, con)
    template "E32RE34R"
rule con: CONST[3..3]
    label three
    flags kind=named leaf
    operand "VN"
rule rewrite: *(any, @three)
    if ISBYTE
    flags kind=none
rule rewrite: *(any, any)
    if ISBYTE
    declare "[v ___WNON `(uc 0 ef2`uc`uc ] "
    replace "-> ( ___WNON (2 , L R `W9N ]"
rule rewrite: %(any, any)
    replace "% L R"
rule any: ID
rule any: CONST
rule any: stmt
)";

class EmitTest : public testing::Test {
protected:
    void SetUp() override {
        gen_reset();
        symReset();
        regmodel_reset();
        asmwriter_reset();
        emitstate_reset();
        entrystate_reset();
        entryfacts() = EntryFacts{};
        targetmodel_reset();
        predicateHooks() = PredicateHooks{};
        alert_set_limit(UINT32_MAX);
        testing::internal::CaptureStderr();
        bool ok = rulegen::generate(kGrammar, "fixture.qr", rulegen_operator_code, tables_);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ok) << err;
        view_ = tables_.view();
        matchcontext() = MatchContext{};
        matchcontext().tables = &view_;
        matchcontext().mFlags = 0x204;
        matchcontext().emitStatement = emitStatement;
        targetmodel().family = kQel14;
        initRegSets(false);
        out_ = open_memstream(&buf_, &size_);
        asmwriter().out = out_;
        byte_ = mkType(5, 1, 2, 0, 0, nullptr, "uc");
        word_ = mkType(5, 2, 2, 0, 0, nullptr, "ui");
        a_.name = a_.asmName = "_a";
        b_.name = b_.asmName = "_b";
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
    ExprNode *node(uint32_t op, TypeNode *t, ExprNode *l = nullptr, ExprNode *r = nullptr, int32_t v = 0) {
        ExprNode *n = newNode();
        n->op = op;
        n->type = t;
        n->left = l;
        n->right = r;
        n->value = v;
        return n;
    }
    ExprNode *id(Symbol *s, TypeNode *t) {
        ExprNode *n = node(OP_ID, t);
        n->sym = s;
        return n;
    }
    ExprNode *k(int32_t v, TypeNode *t = nullptr) { return node(OP_CONST, t ? t : typeLong(), nullptr, nullptr, v); }
    // Matches a statement and emits it; the assembly text.
    std::string emit(ExprNode *tree) {
        std::string before = text();
        genStatement(tree);
        std::string all = text();
        freeTree(tree);
        return all.substr(before.size());
    }

    rulegen::Tables tables_;
    ruletab::RuleTables view_{};
    TypeNode byte_, word_;
    Symbol a_, b_;
    char *buf_ = nullptr;
    size_t size_ = 0;
    FILE *out_ = nullptr;
};

}  // namespace

TEST_F(EmitTest, OperatorMnemonicOperandsAndTabs) {
    std::string s = emit(node(OP_ASG_ADD, &byte_, id(&a_, &byte_), k(5, &byte_)));
    EXPECT_EQ(s, "\tmovlw\t05h\n\taddwf\t_a,f\n");
}

TEST_F(EmitTest, ByteSharesOfMemoryAndOfARegisterPair) {
    std::string s = emit(node(OP_ASSIGN, &word_, id(&b_, &word_), id(&a_, &word_)));
    EXPECT_EQ(s,
              "\tmovf\t_a,w\n\tmovwf\tbtemp+0\n\tmovf\t_a+1,w\n\tmovwf\tbtemp+1\n"
              "\tmovf\tbtemp+0,w\n\tmovwf\t_b\n\tmovf\tbtemp+1,w\n\tmovwf\t_b+1\n");
}

TEST_F(EmitTest, LocalLabelsAtTheMarginAndPerLevel) {
    ExprNode *branch = node(OP_JUMP_IF, &byte_, id(&a_, &byte_), k(40));
    branch->label = 12;
    std::string s = emit(branch);
    EXPECT_EQ(s, "\tmovf\t_a,w\n\tskipz\n\tgoto\tu120\n\tgoto\tl40\nu120:\n");
    gen.curLevelMask = 2;
    branch = node(OP_JUMP_IF, &byte_, id(&a_, &byte_), k(41));
    branch->label = 12;
    s = emit(branch);
    EXPECT_EQ(s, "\tmovf\t_a,w\n\tskipz\n\tgoto\tu12_20\n\tgoto\tl41\nu12_20:\n");
    // A node without a label gets a fresh one, the same for every use.
    gen.curLevelMask = 1;
    gen.labelCounter = 30;
    s = emit(node(OP_JUMP_IF, &byte_, id(&a_, &byte_), k(42)));
    std::string fresh = std::to_string(gen.labelCounter);
    EXPECT_EQ(s, "\tmovf\t_a,w\n\tskipz\n\tgoto\tu" + fresh + "0\n\tgoto\tl42\nu" + fresh + "0:\n");
}

TEST_F(EmitTest, ErrorRulesAndDryRuns) {
    // A "#error" rule reports the template and writes no code.
    testing::internal::CaptureStderr();
    std::string s = emit(node(OP_RETURN, &word_, id(&a_, &word_)));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s, "");
    EXPECT_EQ(qeltest::message_numbers(err), std::vector<unsigned>{1137}) << err;
    // A dry run writes nothing, yet numbers labels and moves the argument offset.
    gen.dryRun = true;
    asmwriter().dryRun = true;
    ExprNode *branch = node(OP_JUMP_IF, &byte_, id(&a_, &byte_), k(40));
    ASSERT_EQ(tryMatch(branch, 93, regmodel().availRegs), 0);
    emitStatement(branch);
    EXPECT_NE(branch->label, 0u);
    freeTree(branch);
    ExprNode *v = id(&a_, &word_);
    emitTemplate(v, "movwf I+N\nI3N", 0);
    EXPECT_EQ(emitstate().paramOffset, 5);
    EXPECT_EQ(text(), "");
    freeTree(v);
}

namespace {

// Output of a template for a node, with the writer's line finished.
std::string expand(ExprNode *n, const char *tmpl, int level = 0) {
    emitTemplate(n, tmpl, level);
    if (!asmwriter().line.empty()) asmPutc('\n');
    return "";
}

}  // namespace

TEST_F(EmitTest, PlaceholderTable) {
    TypeNode ptr = mkType(TK_POINTER, 2, 2, 0, 0, &word_, nullptr);
    TypeNode slong = mkType(5, 4, 1, 0, 0, nullptr, "l");
    struct Case {
        const char *tmpl;
        ExprNode *node;
        const char *want;
    } cases[] = {
        {"movlw VN\n", k(0x1234, &word_), "\tmovlw\t01234h\n"},
        {"movlw V1N\n", k(0x1234, &word_), "\tmovlw\t012h\n"},
        {"movlw V/2N\n", k(0x1234, &word_), "\tmovlw\t034h\n"},
        {"movlw V1/2N\n", k(0x1234, &word_), "\tmovlw\t012h\n"},
        {"dw V/2N,V1/2N\n", k(0x1234, &word_), "\tdw\t034h,012h\n"},
        {"dw VN\n", k(-2, &slong), "\tdw\t-2\n"},
        {"movlw V3N\n", k(-2, &slong), "\tmovlw\t0FFh\n"},
        {"x WN PN BN ZN\n", id(&a_, &ptr), "\tx\tw w 2 2\n"},
        {"AN\n", k(1, &slong), "\ta\n"},
        {"bsf x,TN\n", k(0x400, &word_), "\tbsf\tx,10\n"},
        {"bcf x,TN\n", k(0xfffb, &word_), "\tbcf\tx,2\n"},
        {"movf SN,w\n", id(&a_, &word_), "\tmovf\t_a,w\n"},
        {"movf S+1N,w\n", id(&a_, &word_), "\tmovf\t_a+1,w\n"},
        {"x ~~ a`b\n", k(0), "\tx\t~ a;b\n"},
        {"a;b\n", k(0), "\ta\n"},
        {"a;;b\n", k(0), "\ta;\n"},
        {"Z=0one\nZ=1two\n", k(0), "\tone\n"},
        {"Z=1one\nZ=0two\n", k(0), "\ttwo\n"},
        {"rlf x,fV--N\n", k(3, &byte_), "\trlf\tx,f\n\trlf\tx,f\n\trlf\tx,f\n"},
        {"Z+SN\nmovwf Z-\n", id(&a_, &byte_), "\tmovwf\t_a\n"},
        {"ZN\n", k(7, &word_), "\t2\n"},
        {"HN\n", k(0), "\t(\n"},
        {"DN\n", k(0), "\t0\n"},
    };
    for (const Case &c : cases) {
        std::string before = text();
        expand(c.node, c.tmpl);
        EXPECT_EQ(text().substr(before.size()), c.want) << c.tmpl;
        emitstate().shareIndex = emitstate().shareCount = 0;
        freeTree(c.node);
    }
}

namespace {

// Instruction cycles of a delay sequence, run on a small model of the
// instructions it uses (8-bit counters; skips and jumps take two cycles).
long delayCycles(const std::string &code, std::string &why) {
    std::vector<std::vector<std::string>> prog;
    std::map<std::string, size_t> labels;
    size_t at = 0;
    while (at < code.size()) {
        size_t end = code.find('\n', at);
        std::string ln = code.substr(at, end - at);
        at = end == std::string::npos ? code.size() : end + 1;
        if (!ln.empty() && ln[0] != '\t' && ln.back() == ':') {
            labels[ln.substr(0, ln.size() - 1)] = prog.size();
            continue;
        }
        std::vector<std::string> words;
        std::string w;
        for (char c : ln) {
            if (c == ';') break;
            if (c == '\t' || c == ' ') {
                if (!w.empty()) words.push_back(w);
                w.clear();
            } else {
                w += c;
            }
        }
        if (!w.empty()) words.push_back(w);
        if (!words.empty() && words[0] != "opt") prog.push_back(words);
    }
    // Decoded once: the loop runs tens of millions of steps.
    enum Kind { Banksel, Movlw, Movwf, Decfsz, Goto, Nop2, Clrwdt };
    struct Step {
        Kind kind;
        unsigned value = 0;  // literal, memory cell or target
    };
    std::map<std::string, unsigned> cells;
    auto cell = [&](std::string op) {
        if (op.size() > 2 && op.compare(op.size() - 2, 2, ",f") == 0) op.resize(op.size() - 2);
        return cells.emplace(op, static_cast<unsigned>(cells.size())).first->second;
    };
    std::vector<Step> steps;
    for (const auto &in : prog) {
        const std::string &op = in[0];
        if (op == "banksel") {
            steps.push_back({Banksel});
        } else if (op == "movlw") {
            long v = std::stol(in.at(1));
            if (v < 0 || v > 255) return why = "literal out of range: " + in.at(1), -1;
            steps.push_back({Movlw, static_cast<unsigned>(v)});
        } else if (op == "movwf" || op == "decfsz") {
            steps.push_back({op == "movwf" ? Movwf : Decfsz, cell(in.at(1))});
        } else if (op == "goto") {
            auto l = labels.find(in.at(1));
            if (l == labels.end()) return why = "no label " + in.at(1), -1;
            steps.push_back({Goto, static_cast<unsigned>(l->second)});
        } else if (op == "nop2" || op == "clrwdt") {
            steps.push_back({op == "nop2" ? Nop2 : Clrwdt});
        } else {
            return why = "unknown " + op, -1;
        }
    }
    std::vector<unsigned> mem(cells.size(), 0);
    unsigned wreg = 0;
    long cycles = 0;
    for (size_t pc = 0; pc < steps.size();) {
        const Step &in = steps[pc];
        if (++cycles > 60000000) return why = "runaway", -1;
        switch (in.kind) {
        case Banksel:
            // The counter's bank is selected before the timed code starts.
            --cycles;
            ++pc;
            break;
        case Movlw:
            wreg = in.value;
            ++pc;
            break;
        case Movwf:
            mem[in.value] = wreg;
            ++pc;
            break;
        case Decfsz: {
            unsigned &m = mem[in.value];
            m = (m - 1) & 0xff;
            pc += m == 0 ? 2 : 1;
            if (m == 0) ++cycles;
            break;
        }
        case Goto:
            pc = in.value;
            ++cycles;
            break;
        case Nop2:
            ++cycles;
            ++pc;
            break;
        case Clrwdt:
            ++pc;
            break;
        }
    }
    return cycles;
}

}  // namespace

TEST_F(EmitTest, DelayLoopsTakeExactlyTheRequestedCycles) {
    // The built-in's call: its first argument assignment holds the count and
    // names the counter temporary.
    static Symbol frame, func;
    frame.name = frame.asmName = "cnt";
    func.name = func.asmName = "_f";
    gen.curFunc = &func;
    entryfacts().autoArea = [](Symbol *) { return &frame; };
    // The counter's bank is chosen by its name (tag 1): it is selected once.
    entryfacts().bankTag = [](const Symbol *s) { return s == &frame ? 1 : 0; };
    auto delayCode = [&](uint32_t count) {
        ExprNode *el = node(OP_ASSIGN, &byte_, id(&a_, &byte_), k(static_cast<int32_t>(count)));
        el->ruleCount = 1;
        nodeLabels(el).ruleRegs[0] = 44;
        el->label = 7;
        ExprNode *args = node(OP_CALLARGS, &byte_);
        args->children = vec_new();
        vec_push(args->children, el);
        ExprNode *call = node(OP_CALL, &byte_, id(&b_, &byte_), args);
        std::string before = text();
        expandEscape(call, 76, 0, 0);
        std::string code = text().substr(before.size());
        freeTree(el);
        vec_free(args->children);
        args->children = nullptr;
        freeTree(call);
        return code;
    };
    std::string why;
    for (uint32_t c : {1u, 2u, 3u, 5u, 7u, 8u, 9u, 10u, 11u, 12u, 100u, 255u, 256u, 257u, 1000u, 1791u, 1792u, 1793u,
                       1800u, 2313u, 2314u, 2315u, 2316u, 10000u, 100001u, 197118u, 197119u, 197120u, 197121u,
                       197122u, 197123u, 300000u, 1000003u, 25000000u, 50463242u, 50463243u}) {
        std::string code = delayCode(c);
        EXPECT_EQ(delayCycles(code, why), static_cast<long>(c)) << c << " " << why << "\n" << code;
    }
    // Small counts are nop blocks; 7 is already a loop of one counter.
    EXPECT_EQ(delayCode(0), "");
    EXPECT_EQ(delayCode(3), "\topt asmopt_off\n\tnop2\t;2 cycle nop\n\topt asmopt_on\n"
                            "\topt asmopt_off\n\tclrwdt\n\topt asmopt_on\n");
    EXPECT_EQ(delayCode(7), "\topt\tasmopt_off\n\tmovlw\t2\n\tmovwf\t(cnt+0),f\nu77:\n\tdecfsz\t(cnt+0),f\n\tgoto\tu77\n"
                            "\topt\tasmopt_on\n");
    auto count = [](const std::string &s, const char *what) {
        size_t n = 0;
        for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(delayCode(1792), "decfsz"), 1u);
    EXPECT_EQ(count(delayCode(1793), "decfsz"), 2u);
    EXPECT_EQ(count(delayCode(197121), "decfsz"), 3u);
    // Too long: message 1274 and no code; a dry run writes nothing at all.
    testing::internal::CaptureStderr();
    EXPECT_EQ(delayCode(50463244), "");
    EXPECT_EQ(qeltest::message_numbers(testing::internal::GetCapturedStderr()), std::vector<unsigned>{1274});
    gen.dryRun = asmwriter().dryRun = true;
    EXPECT_EQ(delayCode(1000), "");
}

TEST_F(EmitTest, ImmediateAndFileForms) {
    std::string want[2] = {"lw|lw|||movlw|+1", "wf|f|,w|,f|incf|"};
    for (int held = 0; held < 2; ++held) {
        // The same constant, once as it stands and once held in btemp.
        ExprNode *c = k(9, &byte_);
        c->ruleCount = 1;
        nodeLabels(c).ruleOperandRegs[0] = held ? 8 : 0;
        std::string got;
        for (unsigned code : {32u, 33u, 34u, 35u, 37u, 38u}) {
            std::string before = asmwriter().line;
            expandEscape(c, code, 0, 0);
            got += asmwriter().line.substr(before.size()) + (code == 38 ? "" : "|");
        }
        asmwriter().line.clear();
        EXPECT_EQ(got, want[held]);
        freeTree(c);
    }
    // An address is immediate; a sum is immediate when both sides are.
    ExprNode *sum = node(OP_ADD, &word_, node(OP_ADDR, &word_, id(&a_, &byte_)), k(2));
    EXPECT_TRUE(isImmediateOperand(sum, 0));
    sum->right->op = OP_ID;
    sum->right->sym = &b_;
    sum->right->value = 0;
    EXPECT_FALSE(isImmediateOperand(sum, 0));
    freeTree(sum);
}

TEST_F(EmitTest, EscapeTable) {
    struct Case {
        unsigned code;
        int32_t value;
        uint32_t levelMask;
        const char *want;
    } cases[] = {
        {20, 0x00ff, 1, "skipc"},
        {20, 0x0005, 1, "\tskipnc\n\tmovlw\t6"},
        {25, 0xff00, 1, "skipnc"},
        {25, 0x0100, 1, "\tskipc\n\tmovlw\t2"},
        {18, 0, 1, ""},
        {18, 0, 4, "i2"},
        {87, 1, 1, "00h"},
        {87, 0, 1, "0ffh"},
        {61, 0, 1, "\n"},
    };
    for (const Case &c : cases) {
        gen.curLevelMask = c.levelMask;
        ExprNode *n = k(c.value, &word_);
        std::string before = text();
        expandEscape(n, c.code, 0, 0);
        std::string got = text().substr(before.size()) + asmwriter().line;
        asmwriter().line.clear();
        EXPECT_EQ(got, c.want) << c.code << " " << c.value;
        freeTree(n);
    }
    gen.curLevelMask = 1;
    // Unknown codes report 679, write nothing and keep the share index.
    ExprNode *n = k(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(expandEscape(n, 2, 3, 0), 3);
    EXPECT_EQ(expandEscape(n, 95, 1, 0), 1);
    EXPECT_EQ(qeltest::message_numbers(testing::internal::GetCapturedStderr()), (std::vector<unsigned>{679, 679}));
    // 11, 12 and 19 give share index 0; 12 marks a volatile operand's line.
    TypeNode vol = mkType(TK_QUALIFIER, 1, 0, 0x2, 0, &byte_, nullptr);
    n->type = &vol;
    EXPECT_EQ(expandEscape(n, 12, 2, 0), 0);
    EXPECT_STREQ(emitstate().pendingLineComment, "volatile");
    n->type = &byte_;
    freeTree(n);
}

TEST_F(EmitTest, ShiftAndEqualitySequences) {
    auto run = [&](ExprNode *n, unsigned code) {
        std::string before = text();
        expandEscape(n, code, 0, 0);
        if (!asmwriter().line.empty()) asmPutc('\n');
        std::string got = text().substr(before.size());
        freeTree(n);
        return got;
    };
    auto shift = [&](int by) {
        ExprNode *n = node(OP_ASG_SHL, &byte_, id(&a_, &byte_), k(by));
        n->left->ruleCount = 1;
        nodeLabels(n->left).ruleNums[0] = 2;  // the byte variable's rule: its name
        return run(n, 16);
    };
    EXPECT_EQ(shift(0), "");
    EXPECT_EQ(shift(2), "\tclrc\n\trlf\t_a,f\n\tclrc\n\trlf\t_a,f\n");
    EXPECT_EQ(shift(4), "\tswapf\t_a,f\n\tmovlw\t240\n\tandwf\t_a,f\n");
    EXPECT_EQ(shift(5), "\tswapf\t_a,f\n\trlf\t_a,f\n\tmovlw\t224\n\tandwf\t_a,f\n");
    EXPECT_EQ(shift(7), "\trrf\t_a,f\n\tclrf\t_a\n\trrf\t_a,f\n");
    auto equal = [&](int32_t value, TypeNode *t) {
        ExprNode *l = id(&a_, t);
        l->ruleCount = 1;
        nodeLabels(l).ruleNums[0] = t->size == 1 ? 2 : 3;
        return run(node(OP_EQ, t, l, k(value, t)), 19);
    };
    TypeNode ulong = mkType(5, 4, 2, 0, 0, nullptr, "ul");
    // Zero: the top byte ored with every other, no skips.
    EXPECT_EQ(equal(0, &word_), "\tmovf\t_a+1,w\n\tiorwf\t_a,w\n");
    // A byte of 1 or 255 starts the test with a decrement or increment.
    EXPECT_EQ(equal(0x0100, &word_), "\tdecf\t_a+1,w\n\tiorwf\t_a,w\n");
    EXPECT_EQ(equal(0x12ff, &word_), "\tincf\t_a,w\n\tmovlw\t18\n\tskipnz\n\txorwf\t_a+1,w\n");
    EXPECT_EQ(equal(0x00000034, &ulong),
              "\tmovf\t_a,w\n\txorlw\t52\n\tiorwf\t_a+1,w\n\tiorwf\t_a+2,w\n\tiorwf\t_a+3,w\n");
}

TEST_F(EmitTest, RuleTextsAndFloatBits) {
    ExprNode *mul = node(OP_MUL, &byte_, id(&a_, &byte_), k(5, &byte_));
    EXPECT_STREQ(expandRuleText(mul, "[v ___WNON `(uc 0 ef2`W9N`W9N ] "), "[v ___bmul `(uc 0 ef2`uc`uc ] ");
    EXPECT_STREQ(expandRuleText(mul, "O9R ZN ,, &u `&u"), "CONST 1 ; &U `&u");
    TypeNode sbyte = mkType(5, 1, 1, 0, 0, nullptr, "c");
    mul->type = &sbyte;
    mul->op = OP_MOD;
    EXPECT_STREQ(expandRuleText(mul, "___ANWNON"), "___abmod");
    freeTree(mul);
    EXPECT_EQ(floatBits(1.0, 4), 0x3f800000u);
    EXPECT_EQ(floatBits(1.0, 3), 0x3f8000u);
    EXPECT_EQ(floatBits(-2.0, 3), 0xc00000u);
    EXPECT_EQ(floatBits(0.0, 3), 0u);
    // The 24-bit form rounds the value once, to nearest with ties to even
    // (as the run-time conversion from 32 bits does): not through the 32-bit
    // form, whose rounding can make a tie of a value just below one.
    EXPECT_EQ(floatBits(1.0 + 1.0 / 65536, 3), 0x3f8000u);
    EXPECT_EQ(floatBits(1.0 + 3.0 / 65536, 3), 0x3f8002u);
    EXPECT_EQ(floatBits(1.0 + 1.0 / 65536 - 0x1p-30, 3), 0x3f8000u);
    EXPECT_EQ(floatBits(1.0 + 1.0 / 65536 + 0x1p-30, 3), 0x3f8001u);
    EXPECT_EQ(floatBits(1.0 + 0x1p-24 + 0x1p-40, 4), 0x3f800001u);
    // Too large: infinity; too small to be normal: zero of its sign.
    EXPECT_EQ(floatBits(3.4028e38, 3), 0x7f8000u);
    EXPECT_EQ(floatBits(3.4028e38, 4), 0x7f7fff8bu);
    EXPECT_EQ(floatBits(-1e-39, 3), 0x800000u);
    EXPECT_EQ(floatBits(-0.0, 4), 0x80000000u);
    EXPECT_EQ(floatRound(16777217.0, 4), 16777216.0);
    EXPECT_EQ(floatRound(65537.0, 3), 65536.0);
    EXPECT_EQ(floatRound(0.1, 8), 0.1);
}

TEST_F(EmitTest, RewritesHandMultiplicationsToRunTimeRoutines) {
    Symbol *a = symLookup("_a");
    Symbol *b = symLookup("_b");
    a->type = b->type = &byte_;
    // A multiplication becomes a call of the routine the declaration text
    // names: the replacement as the rule's text reads it, before simplification.
    ExprNode *tree = node(OP_ASSIGN, &byte_, id(a, &byte_), node(OP_MUL, &byte_, id(b, &byte_), k(5, &byte_)));
    tree->right->comment = "b * 5";
    testing::internal::CaptureStderr();
    EXPECT_EQ(applyRewrite(tree), tree);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ExprNode *conv = tree->right;
    ASSERT_EQ(conv->op, static_cast<uint32_t>(OP_CONV));
    EXPECT_STREQ(conv->comment, "b * 5");
    ExprNode *call = conv->left;
    ASSERT_EQ(call->op, static_cast<uint32_t>(OP_CALL));
    ASSERT_EQ(call->left->op, static_cast<uint32_t>(OP_ID));
    EXPECT_STREQ(call->left->sym->name, "___bmul");
    EXPECT_EQ(call->left->sym, symFind("___bmul"));
    EXPECT_EQ(typeUnqual(call->left->sym->type)->kind, static_cast<uint32_t>(TK_FUNCTION));
    ASSERT_EQ(call->right->op, static_cast<uint32_t>(OP_ARGS2));
    ExprNode *comma = call->right->left;
    ASSERT_EQ(comma->op, static_cast<uint32_t>(OP_COMMA));
    EXPECT_EQ(comma->left->sym, b);
    EXPECT_EQ(comma->right->value, 5);
    EXPECT_EQ(conv->right->op, static_cast<uint32_t>(OP_TYPE));
    EXPECT_EQ(typeSize(conv->right->type), 1u);
    // Nothing further to rewrite.
    EXPECT_EQ(applyRewrite(tree), nullptr);
    freeTree(tree);

    // A multiplication by 3 is kept for the instruction rules.
    ExprNode *kept = node(OP_MUL, &byte_, id(b, &byte_), k(3, &byte_));
    EXPECT_EQ(applyRewrite(kept), nullptr);
    EXPECT_EQ(kept->left->sym, b);
    freeTree(kept);

    // Of two operands that both need a routine, the right goes first.
    ExprNode *both = node(OP_ADD, &byte_, node(OP_MUL, &byte_, id(b, &byte_), k(6, &byte_)),
                          node(OP_MUL, &byte_, id(a, &byte_), k(7, &byte_)));
    EXPECT_EQ(applyRewrite(both), both);
    EXPECT_EQ(both->left->op, static_cast<uint32_t>(OP_MUL));
    EXPECT_EQ(both->right->op, static_cast<uint32_t>(OP_CONV));
    EXPECT_EQ(applyRewrite(both), both);
    EXPECT_EQ(both->left->op, static_cast<uint32_t>(OP_CONV));
    EXPECT_EQ(applyRewrite(both), nullptr);
    freeTree(both);

    // A rewrite that keeps offering itself stops after 20 rounds.
    ExprNode *loop = node(OP_MOD, &byte_, id(a, &byte_), id(b, &byte_));
    testing::internal::CaptureStderr();
    loop = nodeRewrite(loop);
    EXPECT_EQ(qeltest::message_numbers(testing::internal::GetCapturedStderr()), std::vector<unsigned>{1059});
    EXPECT_EQ(loop->op, static_cast<uint32_t>(OP_MOD));
    freeTree(loop);
}

TEST_F(EmitTest, TreeReferencesOfRewriteTexts) {
    ExprNode *matched = node(OP_ADD, &byte_, k(1), node(OP_SUB, &byte_, k(2), k(3)));
    auto read = [&](const char *text) {
        PcodeReader r;
        ic_source_text(r.src, text);
        r.hasVersionLine = false;
        r.rewriteNode = matched;
        return readExpr(r);
    };
    for (auto [text, want] : {std::pair{"RL ]", 2}, {"J10N ]", 2}, {"J11N ]", 3}, {"L ]", 1}}) {
        ExprNode *t = read(text);
        ASSERT_NE(t, nullptr) << text;
        EXPECT_EQ(t->value, want) << text;
        EXPECT_NE(t, matched->left);
        freeTree(t);
    }
    // A referenced subtree keeps the types it has: a two-byte value read
    // at an offset into a one-byte object (as a structure member is read)
    // stays two bytes wide, inside a call's arguments too.
    Symbol *a = symLookup("_a");
    a->type = &byte_;
    TypeNode *toWord = typeDerive(&word_, TK_POINTER);
    freeTree(matched->right);
    matched->right = node(OP_DEREF, &word_, node(OP_ADD, toWord, node(OP_ADDR, toWord, id(a, &byte_)), k(1)));
    for (const char *text : {"R ]", "-> R `ul ]"}) {
        ExprNode *t = read(text);
        ASSERT_NE(t, nullptr) << text;
        ExprNode *deref = t->op == OP_CONV ? t->left : t;
        ASSERT_EQ(deref->op, static_cast<uint32_t>(OP_DEREF)) << text;
        EXPECT_EQ(deref->type, &word_) << text;
        EXPECT_EQ(deref->left->left->type, toWord) << text;
        freeTree(t);
    }
    testing::internal::CaptureStderr();
    freeTree(read("J10 ]"));
    freeTree(read("LQ ]"));
    EXPECT_EQ(qeltest::message_numbers(testing::internal::GetCapturedStderr()), (std::vector<unsigned>{1118, 1119}));
    freeTree(matched);
}
