// The code generator's front: options, the intermediate-code reader, nodes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "alert.h"
#include "exprnode.h"
#include "funcsyms.h"
#include "genmar.h"
#include "icode.h"
#include "pcreader.h"
#include "symtypes.h"
#include "targetmem.h"
#include "testsupport.h"

namespace genfront_test {

namespace {

std::vector<std::string> g_lines;
std::vector<std::string> g_statements;
std::string g_asm;

void capture(const char *line) { g_lines.emplace_back(line); }

// A statement in prefix form, each node as its operator name or value.
void describe(const ExprNode *n, std::string &out) {
    if (n == nullptr) {
        out += "<null>";
        return;
    }
    if (!out.empty()) {
        out += ' ';
    }
    switch (n->op) {
    case OP_CONST:
        out += std::to_string(n->value);
        break;
    case OP_ID:
        out += n->sym->name;
        break;
    case OP_TYPE:
        out += "T";
        break;
    case OP_FCONST:
        out += "F" + std::to_string(n->fvalue);
        break;
    default:
        out += ic_op_name(static_cast<int>(n->op));
        break;
    }
    uint32_t arity = ic_op_arity(static_cast<int>(n->op));
    if (arity == OPP_UNARY || arity == OPP_BINARY) {
        describe(n->left, out);
    }
    if (arity == OPP_BINARY) {
        describe(n->right, out);
    }
}

void recordStatement(FuncInfo *, Vector *seq) {
    ExprNode *tree = seqToTree(seq);
    std::string text;
    describe(tree, text);
    g_statements.push_back(text);
    seqFree(seq);
    freeTree(tree);
}

void recordAsm(const char *text) { g_asm += text; }

FuncInfo *someFunc(Symbol *) {
    static int dummy;
    return reinterpret_cast<FuncInfo *>(&dummy);
}

// A fresh run state whose statements and assembly are recorded.
struct GenRun {
    GenRun() {
        gen_reset();
        symReset();
        g_lines.clear();
        g_statements.clear();
        g_asm.clear();
        alert_set_limit(100000);
        alert_set_output_hook(capture);
        gen.phases.addStatement = recordStatement;
        gen.phases.asmWrite = recordAsm;
        gen.phases.newFunc = someFunc;
    }
    ~GenRun() { alert_set_output_hook(nullptr); }
    void read(const std::string &text, const char *name = "") {
        PcodeReader r;
        ic_source_text(r.src, text);
        r.hasVersionLine = text.rfind("Version", 0) == 0;
        r.inputName = name;
        readLibraryModule(r);
    }
    std::string messages() const {
        std::string all;
        for (const std::string &l : g_lines) {
            all += l;
        }
        return all;
    }
};

const char *const kHead = "Version 3.2 Zarvo Software Intermediate Code\n";

std::string module(const std::string &body) { return std::string(kHead) + body; }

const char *const kFunction =
    "[v _main `(v 1 e ]\n"
    "{\n"
    "[e :U _main ]\n"
    "[f ]\n";

}  // namespace

TEST(GenOptions, OptimisationLettersAndFlags) {
    struct Case {
        std::vector<const char *> args;
        uint32_t flags;  // bits 3 and up
        unsigned level;
        int32_t mask;
    };
    const Case cases[] = {
        {{"-Og0xa"}, MF_GLOBOPT, 10, -1},
        {{"-OG5", "-OG7"}, MF_GLOBOPT, 5, -1},
        {{"-OS"}, MF_SPACEOPT, 1, -1},
        {{"-Og9s"}, MF_GLOBOPT | MF_SPACEOPT, 9, -1},
        {{"-OV0"}, 0, 1, -1},
        {{"-OV6"}, 0, 1, 6},
        {{"-Mglobopt"}, MF_GLOBOPT, 1, -1},
        {{"-M3"}, MF_GLOBOPT, 1, -1},
        {{"-MIEEE_DBL", "-MIEEE_FLT"}, MF_IEEE_DBL | MF_IEEE_FLT, 1, -1},
        {{"-OAF"}, MF_AUTOSTATIC | MF_SPEEDOPT, 1, -1},
    };
    for (const Case &c : cases) {
        GenRun run;
        std::vector<char *> argv{const_cast<char *>("genmar")};
        std::vector<std::string> store(c.args.begin(), c.args.end());
        for (std::string &s : store) {
            argv.push_back(s.data());
        }
        gen_read_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(gen.mFlags & ~7u, c.flags) << c.args[0];
        EXPECT_EQ(gen.globOptLevel, c.level) << c.args[0];
        EXPECT_EQ(gen.optControlMask, c.mask) << c.args[0];
        EXPECT_EQ(run.messages(), "") << c.args[0];
    }
}

TEST(GenOptions, BadOptionsAreReported) {
    struct Case {
        const char *arg;
        const char *number;
    };
    const Case cases[] = {
        {"-M15", "(716)"}, {"-MFOO", "(716) unknown -M flag \"FOO\""}, {"-Oq", "(747)"},
        {"-x", "(717)"},   {"--nosuch", "(717)"},                         {"--addrqual=maybe", "(923)"},
        {"-PKORRINPQL14,2,4096", "(609)"},
    };
    for (const Case &c : cases) {
        GenRun run;
        std::string arg = c.arg;
        char *argv[] = {const_cast<char *>("genmar"), arg.data()};
        gen_read_options(2, argv);
        EXPECT_NE(run.messages().find(c.number), std::string::npos) << c.arg << ": " << run.messages();
    }
}

TEST(GenOptions, ValuesTablesAndInputs) {
    GenRun run;
    std::vector<std::string> args = {"genmar",   "-W9!",      "-B_ext",  "-B_two:3", "-N_f:4:2",
                                     "-Q_f:_g",  "--RUNTIME=init", "--runtime=clear", "--addrqual=REJECT",
                                     "-PKORRINPQL14D84,2,4096,4,8,0,0,1", "-RD", "-F", "-S", "-A",
                                     "out.as", "main.tov", "lib.lpp"};
    std::vector<char *> argv;
    for (std::string &s : args) {
        argv.push_back(s.data());
    }
    gen_read_options(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(gen.warnLevel, 9);
    EXPECT_EQ(gen.objRefTable.at("_ext").count, 1u);
    EXPECT_EQ(gen.objRefTable.at("_two").count, 3u);
    EXPECT_EQ(gen.funcSizeTable.at("_f").autoSize, 4u);
    EXPECT_EQ(gen.funcSizeTable.at("_f").argSize, 2u);
    EXPECT_EQ(gen.objCallTable.at("_f").callee, "_g");
    EXPECT_TRUE(nameRequested("_ext") && nameRequested("_f") && !nameRequested("_g"));
    EXPECT_EQ(gen.runtimeFlags, RT_INIT | RT_CLEAR);
    EXPECT_EQ(gen.addrQualMode, 3);
    EXPECT_EQ(targetmodel().chipName, "QL14D84");
    EXPECT_EQ(targetmodel().family, 2);
    EXPECT_EQ(targetmodel().bankCount, 4u);
    EXPECT_STREQ(gen.constFormat, "%ld");
    EXPECT_TRUE(gen.fnListMode && gen.asmComments && gen.haveAsmOption);
    // "-A" alone takes the next argument as its name.
    EXPECT_STREQ(gen.asmFileName, "out.as");
    EXPECT_EQ(gen.inputs, (std::vector<std::string>{"main.tov", "lib.lpp"}));
    alert_set_level(0);  // "-W9" raised the process's warning threshold: the later tests expect warnings
}

TEST(GenReader, StatementsLabelsAndSwitches) {
    GenRun run;
    run.read(module(std::string(kFunction) +
                    "[e = _x -> 1 `i ]\n"
                    "[e $ < _x -> 10 `i 3 ]\n"
                    "[e $U 3 ]\n"
                    "[e [\\ _x , $ -> 1 `i 3\n , $ -> 2 `i 4\n 5 ]\n"
                    "[e ( _f (2 , :s 1C , . `E1 1 .. ]\n"
                    "[e = _d .0.5 ]\n"
                    "[e = _d ..5 ]\n"
                    "[e = _y -5 ]\n"
                    "[e :U 3 ]\n[e :U 4 ]\n[e :U 5 ]\n"
                    "}\n"));
    EXPECT_EQ(run.messages(), "");
    // Module 1's labels 3, 4 and 5 get program-wide numbers after the
    // label that the declaration of _main took.
    EXPECT_EQ(g_statements, (std::vector<std::string>{
                                ":U _main",
                                "= _x -> 1 T",
                                "$ < _x -> 10 T 3",
                                "$U 3",
                                "[\\ _x , $ -> 1 T 3 , $ -> 2 T 4 5",
                                // a string constant is the address of its compiler-made symbol
                                "( _f (2 , &U Fake , . T 1 ..",
                                "= _d F0.500000",
                                "= _d F0.500000",
                                "= _y -5",
                                ":U 3",
                                ":U 4",
                                ":U 5",
                            }));
    ASSERT_EQ(gen.finishedFuncs.size(), 1u);
    EXPECT_STREQ(gen.finishedFuncs[0]->name, "_main");
    EXPECT_FALSE(gen.inFunction);
    EXPECT_EQ(gen.blockLevel, 0);
}

TEST(GenReader, PragmasAndLevels) {
    GenRun run;
    // Between functions: the pending state is for the next one.
    run.read(module("[p l 9 ]\n"
                    "[p w simple b USR_MODE,1f s text=mytext f _printf 4097 ]\n"
                    "[p x CP=OFF L _v 0x20 mainexit ]\n"
                    "[p w fastest ]\n"
                    "[p r 300 ]\n"
                    "[p q ]\n"
                    "[p b USR_MODE,2 ]\n"
                    "[p b NOSEP ]\n"
                    "[p s text ]\n"
                    "[p addrqual ignore ]\n"));
    std::string m = run.messages();
    for (const char *n : {"(1372)", "(737)", "(738)", "(715)", "(736)", "(735)", "(733)"}) {
        EXPECT_NE(m.find(n), std::string::npos) << n;
    }
    // A configuration setting by name is refused, not dropped, and reading goes on.
    EXPECT_NE(m.find("(3575) configuration setting \"CP=OFF\""), std::string::npos) << m;
    EXPECT_EQ(gen.pendingLevelMask & (1u << 9), 1u << 9);
    EXPECT_EQ(gen.pendingSwitch, 1);
    EXPECT_TRUE(gen.mainExit);
    EXPECT_EQ(gen.addrQualMode, 0);
    EXPECT_STREQ(gen.textPsectTarget, "mytext");
    EXPECT_EQ(symFind("_printf")->printfMask, 4097u);
    EXPECT_EQ(g_asm, "\tGLOBAL __USR_MODE\n\t__USR_MODE\tEQU 01fh\n;\tpragma psect text=mytext\n");
}

TEST(GenReader, BadInputGetsItsMessage) {
    struct Case {
        const char *text;
        const char *number;
    };
    const Case cases[] = {
        {"Version 3.1\n", "(718)"},
        {"Version 4.0\n", "(718)"},
        {"Version 3.2\n[e = _x -> 1 `i ]\n", "(714)"},  // statement outside any function
        {"Version 3.2\n[q 1 ]\n", "(714)"},
        {"Version 3.2\n[v _main `(v 1 e ]\n{\n[e = _x ]\n", "(714)"},  // truncated
        {"Version 3.2\n[v _main `(v 1 e ]\n{\n[e ?? _x ]\n}\n", "(730)"},
        {"Version 3.2\n[v _main `(v 1 e ]\n{\n[e -> _x `9 ]\n}\n", "(1097)"},
        {"Version 3.2\n[v _main `(v 1 e ]\n{\n[e = _x [n ]\n}\n", "(1121)"},
        {"Version 3.2\n[a 1 97", "(714)"},
        {"Version 3.2\n[p w ]", "(737)"},
        // What the records name must exist once: labels of the function,
        // strings and names of the program.
        {"Version 3.2\n[v _main `(v 1 e ]\n{\n[e $U 7 ]\n[e :U 8 ]\n}\n", "(3518)"},
        {"Version 3.2\n[v _main `(v 1 e ]\n{\n[e :U 7 ]\n[e :U 7 ]\n}\n", "(3519)"},
        {"Version 3.2\n[v _f `(v 1 e ]\n{\n[e :U 7 ]\n}\n[v _main `(v 1 e ]\n{\n[e $U 7 ]\n}\n", "(3518)"},
        {"Version 3.2\n[v _p `*Cuc 1 e ]\n[v _main `(v 1 e ]\n{\n[e = _p :s 3 ]\n}\n", "(3580)"},
        {"Version 3.2\n[a 1 97 0 ]\n[a 1 98 0 ]\n", "(3581)"},
        {"Version 3.2\n[v _main `(v 1 e ]\n{\n[e = _zz -> 1 `i ]\n}\n", "(3582)"},
    };
    for (const Case &c : cases) {
        GenRun run;
        run.read(c.text);
        std::vector<std::string> none;
        readInputs(&none);  // the checks over the whole program
        EXPECT_NE(run.messages().find(c.number), std::string::npos) << c.text << " -> " << run.messages();
    }
    // A switch's case and default labels, jumps to the end label and a
    // string given after its use are all in order.
    GenRun good;
    good.read(module("[v _p `*Cuc 1 e ]\n[v _k `uc 1 e ]\n" + std::string(kFunction) +
                     "[e [\\ _k , $ -> 0 `uc 8 , $ -> 1 `uc 9 10 ]\n[e :U 8 ]\n[e :U 9 ]\n[e = _p :s 2 ]\n"
                     "[e $UE 5 ]\n[e :U 10 ]\n[e :UE 5 ]\n}\n[a 2 97 0 ]\n"));
    std::vector<std::string> none;
    readInputs(&none);
    EXPECT_EQ(good.messages(), "");
}

uint32_t g_height = 0;

void recordHeight(FuncInfo *, Vector *seq) {
    ExprNode *tree = seqToTree(seq);
    g_height = std::max(g_height, tree != nullptr ? tree->height : 0u);
    seqFree(seq);
    freeTree(tree);
}

TEST(GenReader, DeepNestingAndLongLinesStayBounded) {
    GenRun run;
    gen.phases.addStatement = recordHeight;
    auto nested = [](int depth) {
        std::string text = std::string(kFunction) + "[e ";
        for (int i = 0; i < depth; ++i) {
            text += "-U ";
        }
        return text + "_x ]\n[e = _y -> 1 `i ]\n}\n";
    };
    g_height = 0;
    run.read(module(nested(4000)));
    EXPECT_EQ(run.messages(), "");
    EXPECT_EQ(g_height, 4000u);
    EXPECT_EQ(gen.finishedFuncs.size(), 1u);

    // Deeper than the limit: a message, the statement dropped, reading goes on.
    GenRun deep;
    gen.phases.addStatement = recordHeight;
    g_height = 0;
    deep.read(module(nested(200000)));
    EXPECT_NE(deep.messages().find("(3505)"), std::string::npos);
    EXPECT_EQ(deep.messages().find("(714)"), std::string::npos) << deep.messages();
    EXPECT_EQ(g_height, 2u);  // only the statement after the dropped one
    EXPECT_EQ(gen.finishedFuncs.size(), 1u);

    // A chain of dereferences is followed by the pointer analysis one level
    // per round: beyond 64 levels the statement is refused, reading goes on.
    for (int chain : {64, 65}) {
        GenRun run2;
        gen.phases.addStatement = recordHeight;
        g_height = 0;
        std::string text = std::string(kFunction) + "[e -U ";
        for (int i = 0; i < chain; ++i) text += ". *U ";
        text += "_x";
        for (int i = 0; i < chain; ++i) text += " 0";
        run2.read(module(text + " ]\n[e = _y -> 1 `i ]\n}\n"));
        EXPECT_EQ(run2.messages().find("(3521)") != std::string::npos, chain > 64) << chain << run2.messages();
        EXPECT_EQ(g_height, chain > 64 ? 2u : static_cast<uint32_t>(2 * chain + 1)) << chain;
    }

    // Conditionals nested in the value taken when true: 64 levels taken, one
    // more refused; a chain in the value taken when false is not limited.
    struct CondCase {
        std::string expr;
        bool refused;
    };
    auto inTrue = [](int k) {
        std::string e;
        for (int i = 0; i < k; ++i) e += "? _c : ";
        e += "1";
        for (int i = 0; i < k; ++i) e += " 0";
        return e;
    };
    std::string inFalse;
    for (int i = 0; i < 300; ++i) inFalse += "? _c : 1 ";
    for (const CondCase &c : {CondCase{inTrue(64), false}, CondCase{inTrue(65), true}, CondCase{inFalse + "0", false}}) {
        GenRun run3;
        gen.phases.addStatement = recordHeight;
        run3.read(module(std::string(kFunction) + "[e " + c.expr + " ]\n}\n"));
        EXPECT_EQ(run3.messages().find("(3522)") != std::string::npos, c.refused) << c.expr.substr(0, 40) << run3.messages();
        EXPECT_EQ(run3.messages().find("(714)"), std::string::npos) << run3.messages();
    }

    GenRun again;
    again.read(module(std::string(kFunction) + "[; " + std::string(3000, 'a') + "\n}\n"));
    EXPECT_NE(again.messages().find("(3502)"), std::string::npos);
}

// A module ends at the block level it began: a body or block left open
// by a truncated input is an error naming the input, and is closed there;
// a "}" that would close the module is refused.
TEST(GenReader, ModulesEndAtTheLevelTheyBegin) {
    struct Case {
        std::string text;
        const char *message;
    };
    const Case cases[] = {
        {module(std::string(kFunction) + "[e = _x -> 1 `i ]\n"),
         "(3515) the intermediate code \"t.tov\" ends inside the body of function _main"},
        {module("{\n"), "(3516) the intermediate code \"t.tov\" ends inside a block"},
        {module("}\n[v _y `i 1 e ]\n"), "(3517) a \"}\" in the intermediate code \"t.tov\" closes no block"},
    };
    for (const Case &c : cases) {
        GenRun run;
        run.read(c.text, "t.tov");
        EXPECT_NE(run.messages().find(c.message), std::string::npos) << c.text << " -> " << run.messages();
        EXPECT_EQ(gen.blockLevel, 0) << c.text;
        EXPECT_FALSE(gen.inFunction) << c.text;
    }
    // The next module's statements belong to its own function.
    GenRun run;
    run.read(cases[0].text, "t.tov");
    run.read(module("[v _g `(v 1 e ]\n{\n[e :U _g ]\n[e = _x -> 2 `i ]\n}\n"), "u.tov");
    ASSERT_EQ(gen.finishedFuncs.size(), 2u);
    EXPECT_STREQ(gen.finishedFuncs[0]->name, "_main");
    EXPECT_STREQ(gen.finishedFuncs[1]->name, "_g");
    EXPECT_EQ(g_statements.size(), 4u);
}

TEST(GenReader, StringsShareTails) {
    GenRun run;
    run.read(module("[a 1 97 98 99 0 ]\n[a 2 98 99 0 ]\n[a 3 120 0 ]\n"));
    // A string's label stands for all its bytes.
    EXPECT_EQ(typeSize(strLabelSym(1)->type), 4u);
    EXPECT_EQ(typeSize(strLabelSym(3)->type), 2u);
    std::vector<std::string> noFiles;
    readInputs(&noFiles);  // string tails only
    ASSERT_EQ(gen.sharedStrings.size(), 1u);
    EXPECT_EQ(gen.sharedStrings[0]->label, 2u);
    EXPECT_EQ(gen.sharedStrings[0]->host->label, 1u);
    EXPECT_EQ(gen.sharedStrings[0]->offset, 1u);
    EXPECT_EQ(gen.stringConsts.size(), 2u);
}

TEST(GenReader, AsmAndCommentLines) {
    GenRun run;
    run.read(module(std::string("[; ;file comment\n") + kFunction +
                    "[; ;inside\n"
                    "[; call _helper ; and x_y _main\n"
                    "}\n"));
    EXPECT_EQ(g_asm, ";file comment\n");
    EXPECT_EQ(gen.objRefTable.count("_helper"), 1u);
    EXPECT_EQ(gen.objRefTable.count("_main"), 0u);
    EXPECT_EQ(gen.objRefTable.count("_y"), 0u);
    EXPECT_TRUE(nameRequested("_helper"));
    ASSERT_EQ(g_statements.size(), 2u);
    EXPECT_EQ(g_statements[1], "[;");
}

TEST(GenNodes, PoolReuseCopyAndSequences) {
    GenRun run;
    nodePoolReset();
    gen.curSrcLine = 10;
    ExprNode *n = newConst(7);
    // A new node has no labels until the matcher makes them; a freed node's
    // label record goes back to its pool and comes again with no levels and
    // its sets kept, emptied.
    EXPECT_EQ(n->labels, nullptr);
    NodeLabels &labels = nodeLabels(n);
    labels.usedRegs = set_new(nullptr);
    set_add(labels.usedRegs, 3);
    labels.ruleNums[0] = 5;
    n->ruleCount = 1;
    const unsigned labelsInUse = nodeLabelsInUse();
    uint32_t firstId = n->id;
    gen.curSrcLine = 20;
    ExprNode *copy = copyNode(n);
    EXPECT_EQ(copy->srcLine, 10u);
    EXPECT_NE(copy->id, firstId);
    freeNode(n);
    EXPECT_EQ(nodeFreeCount(), 1u);
    ExprNode *again = newNode();
    EXPECT_EQ(again, n);
    EXPECT_EQ(again->labels, nullptr);
    EXPECT_EQ(again->ruleCount, 0);
    EXPECT_EQ(nodeLabelsInUse(), labelsInUse - 1);
    NodeLabels &reused = nodeLabels(again);
    EXPECT_EQ(&reused, &labels);
    EXPECT_EQ(reused.ruleNums[0], 0);
    ASSERT_NE(reused.usedRegs, nullptr);
    EXPECT_TRUE(set_empty(reused.usedRegs));
    EXPECT_GT(again->id, copy->id);
    EXPECT_EQ(again->children, nullptr);
    freeNode(again);
    freeNode(copy);

    // A sequence that ends before its operands: a plain line, no tree.
    Vector *seq = vec_new();
    vec_push(seq, newOpNode0(OP_ADD));
    vec_push(seq, newConst(1));
    EXPECT_EQ(seqToTree(seq), nullptr);
    EXPECT_NE(run.messages().find("(3507)"), std::string::npos) << run.messages();
    seqFree(seq);

    // copyTree makes new nodes all the way down.
    ExprNode *tree = newOpNode0(OP_ADD);
    tree->left = newConst(1);
    tree->right = newConst(2);
    ExprNode *dup = copyTree(tree);
    EXPECT_NE(dup->left, tree->left);
    EXPECT_EQ(dup->right->value, 2);
    freeTree(tree);
    freeTree(dup);
    nodePoolFree();
    EXPECT_EQ(nodeFreeCount(), 0u);
}

TEST(GenNodes, CompactSequencesAndSlabsGivenBack) {
    GenRun run;
    // A statement kept as a compact sequence builds the same tree as the
    // sequence of its nodes: fields set on some nodes only, positions that
    // change inside the statement, a comment and in-line assembly.
    auto statement = [] {
        ExprNode *sum = newOpNode0(OP_ADD);
        sum->left = newConst(-7);
        sum->left->srcLine = 12;
        sum->left->comment = "; seven";
        sum->right = newOpNode0(OP_FCONST);
        sum->right->fvalue = 2.5;
        sum->right->flags |= 0x40;
        sum->srcLine = 11;
        sum->srcFile = "a.c";
        return sum;
    };
    ExprNode *tree = statement();
    Vector *nodes = vec_new();
    for (ExprNode *n : {tree, tree->left, tree->right}) vec_push(nodes, n);
    const NodeSeq seq(tree);
    EXPECT_EQ(seq.size(), 3u);
    EXPECT_EQ(seq.rootOp(), static_cast<uint32_t>(OP_ADD));
    EXPECT_STREQ(seq.firstComment(), "; seven");
    ExprNode *fromNodes = seqToTree(nodes);
    ExprNode *fromSeq = seq.toTree();
    ASSERT_NE(fromNodes, nullptr);
    ASSERT_NE(fromSeq, nullptr);
    std::vector<std::pair<const ExprNode *, const ExprNode *>> work = {{fromNodes, fromSeq}};
    while (!work.empty()) {
        auto [a, b] = work.back();
        work.pop_back();
        ASSERT_EQ(a == nullptr, b == nullptr);
        if (a == nullptr) continue;
        EXPECT_EQ(a->op, b->op);
        EXPECT_EQ(a->value, b->value);
        EXPECT_EQ(a->fvalue, b->fvalue);
        EXPECT_EQ(a->flags, b->flags);
        EXPECT_EQ(a->type, b->type);
        EXPECT_EQ(a->srcLine, b->srcLine);
        EXPECT_EQ(a->srcFile, b->srcFile);
        EXPECT_EQ(a->comment, b->comment);
        work.push_back({a->left, b->left});
        work.push_back({a->right, b->right});
    }
    EXPECT_EQ(fromSeq->left->srcLine, 12u);
    EXPECT_EQ(fromSeq->right->srcLine, 0u);
    freeTree(fromNodes);
    freeTree(fromSeq);
    seqFree(nodes);

    ExprNode *asmLine = newOpNode0(OP_ASM);
    asmLine->text = "\tnop";
    const NodeSeq asmSeq(asmLine);
    EXPECT_STREQ(asmSeq.rootAsmText(), "\tnop");
    ExprNode *asmTree = asmSeq.toTree();
    ASSERT_NE(asmTree, nullptr);
    EXPECT_STREQ(asmTree->text, "\tnop");
    freeTree(asmTree);
    freeNode(asmLine);

    // A binary node without its right operand: a broken sequence, no tree.
    ExprNode *half = newOpNode0(OP_ADD);
    half->left = newConst(1);
    const NodeSeq broken(half);
    EXPECT_EQ(broken.toTree(), nullptr);
    EXPECT_NE(run.messages().find("(3507)"), std::string::npos) << run.messages();
    freeTree(half);
    EXPECT_EQ(NodeSeq(nullptr).toTree(), nullptr);

    // Slabs with no live record go back; a live record stays where it is.
    nodePoolFree();
    const unsigned before = nodeRecordsHeld();
    std::vector<ExprNode *> many;
    for (int i = 0; i < 5000; ++i) many.push_back(newConst(i));
    ExprNode *kept = many.back();
    many.pop_back();
    EXPECT_GE(nodeRecordsHeld(), 5000u);
    for (ExprNode *n : many) freeNode(n);
    nodePoolFree();
    EXPECT_LE(nodeRecordsHeld(), before + 2048);
    EXPECT_EQ(kept->value, 4999);
    EXPECT_NE(kept->flags & NF_LIVE, 0u);
    for (int i = 0; i < 3000; ++i) many[static_cast<size_t>(i)] = newConst(i);
    for (int i = 0; i < 3000; ++i) EXPECT_EQ(many[static_cast<size_t>(i)]->value, i);
    for (int i = 0; i < 3000; ++i) freeNode(many[static_cast<size_t>(i)]);
    freeNode(kept);
    nodePoolFree();
}

TEST(GenNodes, CompactSequenceKeepsFieldsWhole) {
    GenRun run;
    // Numbers at their extremes (negative ones too) and pointers that
    // several entries share come back as they went in.
    struct Case {
        int32_t value, level;
        uint32_t flags, height, label, line;
        double fvalue;
    };
    const Case cases[] = {
        {INT32_MIN, INT32_MAX, 0xffffffffu, 1, 0xffffffffu, 0xffffffffu, -0.0},
        {-1, -64, 0x80000000u, 0xffffffffu, 127, 128, 1e300},
        {INT32_MAX, INT32_MIN, 0x7fu, 0x80u, 0x4000u, 1, -2.5},
        {64, -65, 0x80u, 0x3fffu, 1, 0x10000u, 0.0},
    };
    static int places[3];
    auto *sharedSym = reinterpret_cast<Symbol *>(&places[0]);
    auto *ownSym = reinterpret_cast<Symbol *>(&places[1]);
    auto *sharedTargets = static_cast<void *>(&places[2]);
    for (const Case &c : cases) {
        ExprNode *sum = newOpNode0(OP_ADD);
        sum->left = newConst(0);
        sum->right = newConst(0);
        for (ExprNode *n : {sum, sum->left, sum->right}) {
            n->value = c.value;
            n->level = c.level;
            n->flags = c.flags;
            n->height = c.height;
            n->label = c.label;
            n->srcLine = c.line;
            n->fvalue = c.fvalue;
            n->targets = sharedTargets;
        }
        sum->left->sym = sharedSym;
        sum->right->sym = ownSym;
        sum->right->callee = sharedSym;
        const NodeSeq seq(sum);
        NodeSeq::Reader r(seq);
        for (const ExprNode *want : {sum, sum->left, sum->right}) {
            const ExprNode *got = r.next();
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->op, want->op);
            EXPECT_EQ(got->value, c.value);
            EXPECT_EQ(got->level, c.level);
            EXPECT_EQ(got->flags, c.flags | NF_LIVE);
            EXPECT_EQ(got->height, c.height);
            EXPECT_EQ(got->label, c.label);
            EXPECT_EQ(got->srcLine, c.line);
            EXPECT_EQ(std::memcmp(&got->fvalue, &c.fvalue, sizeof c.fvalue), 0);
            EXPECT_EQ(got->targets, sharedTargets);
            EXPECT_EQ(got->sym, want->sym);
            EXPECT_EQ(got->callee, want->callee);
        }
        EXPECT_EQ(r.next(), nullptr);
        freeTree(sum);
    }
}

TEST(GenProgram, RunsOverFilesAndRefusesToOverwriteInputs) {
    qeltest::ScratchDir dir;
    qeltest::write_file(dir / "a.tov",
                        module("[v _x `i 1 e ]\n" + std::string(kFunction) + "[e = _x -> 1 `i ]\n}\n"));
    qeltest::write_file(dir / "bad.tov", "Version 3.1\n");
    auto genmar = qeltest::stage_program("genmar");
    qeltest::RunOptions opts;
    opts.cwd = dir.path();

    auto ok = qeltest::run_program(genmar, {"-Aout.as", "a.tov"}, opts);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(qeltest::read_file(dir / "out.as").find("opt pagewidth 120\n"), std::string::npos);

    // A failed run leaves no output under the output's name.
    auto bad = qeltest::run_program(genmar, {"-Abad.as", "bad.tov"}, opts);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("(718)"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.as"));

    // Writing over the input is refused.
    auto same = qeltest::run_program(genmar, {"a.tov", "a.tov"}, opts);
    EXPECT_EQ(same.status, 1);
    EXPECT_NE(same.err.find("(3503)"), std::string::npos);
    EXPECT_EQ(qeltest::read_file(dir / "a.tov").rfind("Version 3.2", 0), 0u);
    // So is writing the symbolic-debug file over it.
    auto sdbOver = qeltest::run_program(genmar, {"-Da.tov", "-Ax.as", "a.tov"}, opts);
    EXPECT_EQ(sdbOver.status, 1);
    EXPECT_NE(sdbOver.err.find("(3503)"), std::string::npos) << sdbOver.err;
    EXPECT_EQ(qeltest::read_file(dir / "a.tov").rfind("Version 3.2", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.as"));

    // Outputs over files of the kinds genmar reads, from command lines in the
    // wrong order, and over an input through a frame of the information page.
    qeltest::write_file(dir / "lib.lpp", "not read");
    qeltest::write_file(dir / "toc_p.html", "an input");
    struct Misordered {
        std::vector<std::string> args;
        const char *kept;
        const char *message;
    };
    const Misordered misordered[] = {
        {{"a.tov", "lib.lpp"}, "lib.lpp", "(3537)"},             // without -A the second word is the output
        {{"-A", "a.tov", "lib.lpp"}, "a.tov", "(3537)"},         // -A alone takes the next word
        {{"-Dnew.lpp", "-Ax.as", "a.tov"}, nullptr, "(3537)"},  // a library by its name alone
        {{"-Ea.tov", "-Ax.as", "lib.lpp"}, "a.tov", "(3537)"},
        {{"--UDF=p.html", "-Ax.as", "toc_p.html"}, "toc_p.html", "(3503)"},
        {{"a.tov", "y.as", "y.as"}, nullptr, "(3503)"},  // a word after the output
    };
    for (const Misordered &m : misordered) {
        std::string shown;
        for (const std::string &a : m.args) shown += " " + a;
        SCOPED_TRACE(shown);
        const std::string before = m.kept ? qeltest::read_file(dir / m.kept) : std::string();
        auto r = qeltest::run_program(genmar, m.args, opts);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(m.message), std::string::npos) << r.err;
        if (m.kept) {
            EXPECT_EQ(qeltest::read_file(dir / m.kept), before);
        }
        for (const char *made : {"x.as", "y.as", "p.html", "main_p.html", "new.lpp"})
            EXPECT_FALSE(std::filesystem::exists(dir / made)) << made;
    }

    // Arguments from standard input; -F opens no SDB file and writes no head.
    opts.stdin_text = "-F -Dx.sdb -Afl.as a.tov\n";
    auto fromStdin = qeltest::run_program(genmar, {}, opts);
    EXPECT_EQ(fromStdin.status, 0) << fromStdin.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.sdb"));
    EXPECT_EQ(qeltest::read_file(dir / "fl.as"), "");

    // The SDB head.
    opts.stdin_text.reset();
    auto sdb = qeltest::run_program(
        genmar, {"-Og9s", "-Dm.sdb", "-PKORRINPQL14D84,2,4096,4,8,0,0,1", "-Am.as", "a.tov"}, opts);
    EXPECT_EQ(sdb.status, 0) << sdb.err;
    // The head completed the mode flags before the SDB head was written.
    EXPECT_EQ(qeltest::read_file(dir / "m.sdb"),
              "[p GLOBOPT AUTOSTATIC QEL14 QELREGULAR QELMID SPACEOPT ]\n[d version 1.1 ]\n[d chip QL14D84 ]\n"
              "[v _main `(v  1 e 0 0 ]\n{\n} 0\n");

    auto ver = qeltest::run_program(genmar, {"--ver"}, opts);
    EXPECT_EQ(ver.status, 0);
}

// A run ended by a signal while it reads leaves neither its assembly nor
// its symbolic-debug file behind, nor a temporary file of either. The input
// is a pipe that the test holds open, so the run waits in the reader until
// the signal comes.
TEST(GenProgram, ASignalLeavesNoPartialOutputs) {
    auto entries = [](const std::filesystem::path &dir) {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        qeltest::ScratchDir dir;
        const std::string fifo = (dir / "in.tov").string();
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const std::string genmar = qeltest::stage_program("genmar").string();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0 && chdir(dir.path().c_str()) == 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
                execl(genmar.c_str(), "genmar", "-Aout.as", "-Dout.sdb", "in.tov", static_cast<char *>(nullptr));
            }
            _exit(127);
        }
        // Opening the write end waits until the run opens the pipe to read:
        // its outputs are open by then (under names of their own until the
        // run ends well) and its handlers installed.
        int fd = open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_GT(write(fd, "Version 3.2\n", 12), 0);
        EXPECT_EQ(entries(dir.path()).size(), 3u);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.as"));
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(fd);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"in.tov"});
        std::filesystem::remove(fifo);
    }
}

TEST(GenReader, RandomInputNeverCrashes) {
    // Pieces of the format shuffled at random: every run ends, whatever it read.
    const char *const pieces[] = {"[e ", "[v ", "[s ", "[i ", "[a ", "[p ", "[;", "[\\ ", "{\n", "}\n", "]",
                                  "$ ",  ":U ", ":s ", "( ", "-> ", "`i ", "`*", "_x ", "12 ", "-5 ", ".5 ",
                                  "\"7 f.c\n", "\n", "w ", "l 3 ", "s ", ", ", "..", "=+ ", "?? "};
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 300; ++round) {
        GenRun run;
        std::string text = round % 2 == 0 ? std::string(kHead) : std::string();
        int count = static_cast<int>(next() % 60);
        for (int i = 0; i < count; ++i) {
            text += pieces[next() % (sizeof pieces / sizeof pieces[0])];
        }
        run.read(text);
        SUCCEED();
    }
}

}  // namespace genfront_test
