#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "alert.h"
#include "icode.h"
#include "rulegen.h"
#include "rulegen_ops.h"
#include "testsupport.h"

using namespace ruletab;

namespace {

// The fixtures name operators as the rule source does.
int fixture_ops(std::string_view name) { return rulegen_operator_code(name); }

// "op<N>" is operator N, for keys placed by their numbers alone.
int numbered_ops(std::string_view name) {
    if (name.substr(0, 2) != "op") return -1;
    return std::stoi(std::string(name.substr(2)));
}

struct GenRun {
    bool ok = false;
    rulegen::Tables tables;
    std::vector<unsigned> messages;
    std::string err;
};

GenRun generate(const std::string &source, rulegen::OperatorLookup ops = fixture_ops) {
    GenRun r;
    alert_set_limit(UINT32_MAX);
    testing::internal::CaptureStderr();
    r.ok = rulegen::generate(source, "rules.qr", ops, r.tables);
    r.err = testing::internal::GetCapturedStderr();
    r.messages = qeltest::message_numbers(r.err);
    return r;
}

const std::string kHead = "goal stmt = 93\ngoal any = 251\ngoal rewrite = 252\ngoal val\n";

}  // namespace

TEST(RuleGen, FixtureGivesTheHandWorkedTables) {
    GenRun r = generate(qeltest::read_file(QEL_TEST_DATA "/fixture.qr"));
    ASSERT_TRUE(r.ok) << r.err;
    const rulegen::Tables &t = r.tables;
    EXPECT_EQ(t.goals.at("val"), 94u);
    EXPECT_EQ(t.goals.at("con"), 95u);
    ASSERT_EQ(t.rules.size(), 11u);

    // Rows: the words that the source names.
    const CodeRule &assign = t.rules[1];
    EXPECT_EQ(assign.w[kPred1], 1u);                     // ISBYTE
    EXPECT_EQ(assign.w[kPred1 + 1], 15u | kPredNegated); // !IS_VOLAT
    EXPECT_EQ(assign.w[kPred1 + 2], 0u);
    EXPECT_EQ(assign.w[kClobber], 0x61u);
    EXPECT_EQ(assign.w[kOperator], 42u);
    EXPECT_EQ(assign.w[kLeftGoal], 94u);
    EXPECT_EQ(assign.w[kRightGoal], 94u);
    EXPECT_EQ(assign.w[kFlags], 0x201u);
    EXPECT_EQ(assign.w[kOperandCount], 1u);
    EXPECT_EQ(t.rules[3].w[kOperator], 95u);             // chain rule: the goal it goes through
    EXPECT_EQ(t.rules[3].w[kFlags], 6u);
    EXPECT_EQ(t.rules[4].w[kFlags], 0x18004u);
    EXPECT_EQ(t.rules[4].w[kRangeLow], 1u);
    EXPECT_EQ(t.rules[4].w[kRangeHigh], 1u);
    EXPECT_EQ(t.rules[5].w[kRangeLow], 0xFFFFFFFFu);
    EXPECT_EQ(t.rules[5].w[kRangeHigh], 0xFFFFFFFFu);
    const CodeRule &inc = t.rules[6];
    EXPECT_EQ(inc.w[kMode], 0x104u);
    EXPECT_EQ(inc.w[kResult], 1u);
    EXPECT_EQ(inc.w[kRightGoal], kRuleGoalBase + 4);     // @one
    EXPECT_EQ(inc.w[kFlags], 0x2003u);
    EXPECT_EQ(inc.w[kOperandCount], 2u);

    // Texts: shared copies, the operand array, "" distinct from none.
    RuleTables v = t.view();
    EXPECT_STREQ(ruleTextIn(v, assign.w[kMainText]), "movf R,w\nmovwf L");
    EXPECT_STREQ(ruleOperandTextIn(v, 1, 0), "L");
    EXPECT_STREQ(ruleOperandTextIn(v, 3, 0), "");
    EXPECT_EQ(ruleOperandTextIn(v, 2, 1), nullptr);
    EXPECT_STREQ(ruleOperandTextIn(v, 6, 0), "XN");
    EXPECT_STREQ(ruleOperandTextIn(v, 6, 1), "XN");
    EXPECT_EQ(t.operand_refs[0], t.operand_refs[1]);
    EXPECT_EQ(ruleTextIn(v, t.rules[2].w[kMainText]), nullptr);
    EXPECT_STREQ(ruleTextIn(v, t.rules[8].w[kMainText]), "[v ___WNON `(uc 0 ef2`uc`uc ] ");
    EXPECT_STREQ(ruleOperandTextIn(v, 8, 0), "-> ( ___WNON (2 , L R `W9N ]");

    // Lists: one list of two (the two constant leaves), closed by two zeros.
    EXPECT_EQ(t.lists, (std::vector<int16_t>{0, 4, -5, 0, 0}));

    // Slots at the home slots (goal * operator) mod 6061; the chain rules are
    // listed under every operator their goal covers.
    struct Slot { unsigned home, goal, op; int next; };
    const Slot slots[] = {
        {1674, 93, 18, -7}, {3906, 93, 42, -1},   {1974, 94, 21, -6},  {801, 94, 73, -6},
        {1365, 94, 79, -2}, {1459, 94, 80, -3},   {1539, 95, 80, 1},   {4518, 251, 18, -10},
        {4481, 251, 42, -10}, {1646, 251, 79, -9}, {4788, 252, 19, -8},
    };
    unsigned used = 0;
    for (const RuleSlot &s : t.slots) used += s.next != 0;
    EXPECT_EQ(used, std::size(slots));
    for (const Slot &s : slots) {
        const RuleSlot &got = t.slots[s.home];
        EXPECT_EQ(unsigned(got.goal), s.goal) << s.home;
        EXPECT_EQ(unsigned(got.op), s.op) << s.home;
        EXPECT_EQ(got.next, s.next) << s.home;
        EXPECT_EQ(ruleLookupIn(v, s.goal, s.op), s.next);
    }
}

TEST(RuleLookup, FollowsTheIndexAndTheRuleGoals) {
    GenRun r = generate(qeltest::read_file(QEL_TEST_DATA "/fixture.qr"));
    ASSERT_TRUE(r.ok) << r.err;
    RuleTables v = r.tables.view();
    // An empty home slot gives 0 without probing.
    EXPECT_EQ(ruleLookupIn(v, 94, 42), 0);
    EXPECT_EQ(ruleLookupIn(v, 93, 0), 0);
    // A rule goal: a chain rule fits every operator; an operator rule only its
    // own operator, not one it is also listed under.
    EXPECT_EQ(ruleLookupIn(v, kRuleGoalBase + 3, 19), -3);
    EXPECT_EQ(ruleLookupIn(v, kRuleGoalBase + 6, 21), -6);
    EXPECT_EQ(ruleLookupIn(v, kRuleGoalBase + 6, 73), 0);
    EXPECT_EQ(ruleLookupIn(v, kRuleGoalBase + 99, 21), 0);
    EXPECT_EQ(ruleLookupIn(v, kRuleGoalBase, 21), 0);
    // Candidates in list order.
    unsigned out[8];
    ASSERT_EQ(ruleCandidatesIn(v, ruleLookupIn(v, 95, 80), out, 8), 2u);
    EXPECT_EQ(out[0], 4u);
    EXPECT_EQ(out[1], 5u);
    ASSERT_EQ(ruleCandidatesIn(v, -7, out, 8), 1u);
    EXPECT_EQ(out[0], 7u);
}

TEST(RuleLookup, ProbingWrapsFromTheLastSlotToTheFirst) {
    // (101, [\) and (202, ..) both have home slot 6060; (202, [\) 6059 and (233, --) 6058.
    GenRun r = generate("goal stmt = 93\ngoal a = 101\ngoal b = 202\ngoal c = 233\n"
                     "rule stmt: [\\(a, b)\nrule stmt: --(c)\nrule a: [\\\nrule b: ..\nrule b: [\\\nrule c: --\n");
    ASSERT_TRUE(r.ok) << r.err;
    RuleTables v = r.tables.view();
    EXPECT_EQ(r.tables.slots[6060].goal, 101);
    EXPECT_EQ(r.tables.slots[0].goal, 202);
    EXPECT_EQ(r.tables.slots[0].op, 30);
    EXPECT_EQ(ruleLookupIn(v, 202, 30), -4);
    EXPECT_EQ(ruleLookupIn(v, 101, 60), -3);
    EXPECT_EQ(ruleLookupIn(v, 202, 60), -5);
    EXPECT_EQ(ruleLookupIn(v, 233, 26), -6);
    // A key that is not there runs through the full cluster, wraps, and stops at the empty slot 1.
    EXPECT_EQ(ruleLookupIn(v, 101, 30), 0);
}

TEST(RuleGen, RefusesWithFileAndLine) {
    struct Case {
        const char *name;
        std::string source;
        unsigned message;
        unsigned line;
    };
    const Case cases[] = {
        {"unknown operator", kHead + "rule stmt: =>=>(val)\n", 3552, 5},
        {"unknown nonterminal", kHead + "rule stmt: =(val, nothing)\n", 3553, 5},
        {"unknown rule goal", kHead + "rule nowhere: ID\n", 3553, 5},
        {"unknown predicate", kHead + "rule stmt: ID\n    if ISBYTE NOTAPRED\n", 3554, 6},
        {"unknown register", kHead + "rule stmt: ID\n    result wreg2\n", 3555, 6},
        {"unknown clobber", kHead + "rule stmt: ID\n    clobber wreg temp1\n", 3555, 6},
        {"unknown escape", kHead + "rule stmt: ID\n    template \"movf L,w\\nE99N\"\n", 3556, 5},
        {"unknown flag", kHead + "rule stmt: ID\n    flags value-left sideways\n", 3557, 6},
        {"unknown operand kind", kHead + "rule stmt: ID\n    flags kind=seven\n", 3557, 6},
        {"unknown mode", kHead + "rule stmt: ID\n    mode QEL16\n", 3565, 6},
        {"template without selector", kHead + "rule stmt: ID\n    template \"movf G,w\"\n", 3558, 5},
        {"escape without number", kHead + "rule stmt: ID\n    template \"EN\"\n", 3558, 5},
        {"bad operand text", kHead + "rule stmt: ID\n    operand \"~9\"\n", 3558, 5},
        {"unreachable rule", kHead + "rule stmt: ID\nrule val: REG\n", 3559, 6},
        {"unterminated text", kHead + "rule stmt: ID\n    template \"movf\n", 3551, 6},
        {"three operand texts", kHead + "rule stmt: ID\n    operand \"a\" \"b\" \"c\"\n", 3569, 6},
        {"five predicates", kHead + "rule stmt: ID\n    if ISBYTE WORD ALWAYS NOTFLOAT ISPTR\n", 3563, 6},
        {"unknown label", kHead + "rule stmt: =(val, @nolabel)\nrule val: ID\n", 3564, 5},
        {"range on no constant", kHead + "rule stmt: ID[1..2]\n", 3551, 5},
        {"empty range", kHead + "rule stmt: CONST[3..2]\n", 3551, 5},
        {"goal twice", kHead + "goal val\n", 3561, 5},
        {"goal out of range", kHead + "goal big = 260\n", 3561, 5},
        {"number taken", kHead + "goal other = 251\n", 3561, 5},
        {"unknown attribute", kHead + "rule stmt: ID\n    cost 3\n", 3562, 6},
        {"attribute outside a rule", kHead + "    result wreg\n", 3551, 5},
    };
    for (const Case &c : cases) {
        GenRun r = generate(c.source);
        EXPECT_FALSE(r.ok) << c.name;
        ASSERT_FALSE(r.messages.empty()) << c.name;
        EXPECT_EQ(r.messages[0], c.message) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find("rules.qr: " + std::to_string(c.line) + ":"), std::string::npos) << c.name << "\n" << r.err;
    }
}

TEST(RuleGen, RefusesAKeyTooFarFromItsHomeSlot) {
    // Eight keys share home slot 1859; the eighth would stand 7 slots away.
    const unsigned keys[][2] = {{99, 80}, {110, 72}, {120, 66}, {132, 60}, {143, 13}, {144, 55}, {165, 48}, {169, 11}};
    std::string src = "goal stmt = 93\n";
    std::string stmt_rule = "rule stmt: op1(";
    for (unsigned i = 0; i < 8; ++i) src += "goal g" + std::to_string(i) + " = " + std::to_string(keys[i][0]) + "\n";
    for (unsigned i = 0; i < 8; ++i) {
        src += "rule stmt: op1(g" + std::to_string(i) + ")\n";
        src += "rule g" + std::to_string(i) + ": op" + std::to_string(keys[i][1]) + "\n";
    }
    GenRun r = generate(src, numbered_ops);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.messages, std::vector<unsigned>{3560});
    EXPECT_NE(r.err.find("goal 169 and operator 11 would stand 7 slots"), std::string::npos) << r.err;
    // Seven of them fit, the last at distance 6.
    src.clear();
    src = "goal stmt = 93\n";
    for (unsigned i = 0; i < 7; ++i) src += "goal g" + std::to_string(i) + " = " + std::to_string(keys[i][0]) + "\n";
    for (unsigned i = 0; i < 7; ++i) {
        src += "rule stmt: op1(g" + std::to_string(i) + ")\n";
        src += "rule g" + std::to_string(i) + ": op" + std::to_string(keys[i][1]) + "\n";
    }
    GenRun ok = generate(src, numbered_ops);
    ASSERT_TRUE(ok.ok) << ok.err;
    EXPECT_EQ(ok.tables.slots[1865].goal, 165);
    EXPECT_EQ(ruleLookupIn(ok.tables.view(), 165, 48), -14);
}

TEST(RuleGen, TemplateCheckAcceptsThePlaceholderForms) {
    const char *good[] = {
        "movlw R\nONwf L,w",
        "movlw low(R)\nmovwi [0]GL\nmovlw high(R)\nmovwi [1]GL",
        "movf L,w\nskipz\rgoto uNN0\ngoto R\n\buNN0:",
        "movf ~0/2L,w\niorwf ~1/2L,w",
        "E40L\nmovwf XN;;done",
        "Z=0 movf L\nZ=-1",
        "Z+ incf L\nZ-!",
        "I+N\ncall SN\nI-N",
        "movwf IN\nmovf I>N,w",
        "V--R\nDDL",
        "GJ10N\n~~ok\nX0N",
        "XN;wreg",
        "~!L\n~9L\n~XN\n~U",
    };
    for (const char *t : good) {
        std::string why;
        EXPECT_TRUE(rulegen::check_template(t, why)) << t << ": " << why;
    }
    const char *bad[] = {"movf Gw", "E12", "GJN", "X/L", "~", "E200N"};
    for (const char *t : bad) {
        std::string why;
        EXPECT_FALSE(rulegen::check_template(t, why)) << t;
        EXPECT_FALSE(why.empty()) << t;
    }
}

TEST(RuleGen, EmittedSourceCarriesEveryTable) {
    GenRun r = generate(qeltest::read_file(QEL_TEST_DATA "/fixture.qr"));
    ASSERT_TRUE(r.ok) << r.err;
    std::string cpp = rulegen::emit_cpp(r.tables);
    EXPECT_NE(cpp.find("const CodeRule kRules[11]"), std::string::npos);
    EXPECT_NE(cpp.find("const int16_t kLists[5]"), std::string::npos);
    EXPECT_NE(cpp.find("const RuleSlot kSlots[6061]"), std::string::npos);
    EXPECT_NE(cpp.find("\"movf R,w\\012movwf L\\000\""), std::string::npos) << cpp;
    EXPECT_NE(cpp.find("kRuleTables = {kRules, 10, kLists, 5, kSlots, kPool,"), std::string::npos);
}

TEST(RuleGen, OperatorNamesOfTheRuleSource) {
    EXPECT_EQ(rulegen_operator_code("="), OP_ASSIGN);
    EXPECT_EQ(rulegen_operator_code("[\\"), 60);
    EXPECT_EQ(rulegen_operator_code("CONST"), 80);
    EXPECT_EQ(rulegen_operator_code("RECIP"), 77);
    EXPECT_EQ(rulegen_operator_code("CALLRESULT"), 87);
    EXPECT_EQ(rulegen_operator_code(""), -1);
    EXPECT_EQ(rulegen_operator_code("=>=>"), -1);
}

// Some rule consumes "+" with a template of its own.
static bool addition_has_rules(const RuleTables &t) {
    for (unsigned n = 1; n <= t.rule_count; ++n)
        if (ruleRow(n).w[kOperator] == 21 && ruleMainText(n)) return true;
    return false;
}

// The tables built into the code generator come from rules.qr.
TEST(RuleTables, BuiltInRulesCoverTheFirstStatements) {
    const RuleTables &t = kRuleTables;
    ASSERT_GT(t.rule_count, 10u);
    unsigned out[32];
    // Byte assignment, addition and return all have candidates under the statement goal or below.
    EXPECT_GT(ruleCandidatesIn(t, ruleLookup(kStatementGoal, OP_ASSIGN), out, 32), 1u);
    EXPECT_NE(ruleLookup(kStatementGoal, 18), 0);  // ")"
    EXPECT_NE(ruleLookup(kRewriteGoal, 19), 0);   // "*"
    EXPECT_TRUE(addition_has_rules(t));
}

// An instruction that a family lacks appears only in rules restricted to the
// families that have it: addlw and sublw need Qel14 (which Qel14E includes),
// the enhanced instructions Qel14E.
TEST(RuleTables, InstructionsStayWithinTheirFamilies) {
    const RuleTables &t = kRuleTables;
    struct Need { const char *mnemonic; uint32_t mode; };
    const Need needs[] = {
        {"addlw", 0x200}, {"sublw", 0x200}, {"addwfc", 0x400}, {"subwfb", 0x400}, {"lslf", 0x400},
        {"lsrf", 0x400}, {"asrf", 0x400}, {"moviw", 0x400}, {"movwi", 0x400}, {"movlb", 0x400},
        {"movlp", 0x400}, {"brw", 0x400}, {"callw", 0x400}, {"addfsr", 0x400}, {"retfie", 0x200},
    };
    for (unsigned n = 1; n <= t.rule_count; ++n) {
        const char *text = ruleMainText(n);
        if (!text || ruleRow(n).w[kMode] & 1) continue;
        std::string s(text);
        for (const Need &need : needs) {
            size_t at = s.find(need.mnemonic);
            bool word = at != std::string::npos && (at == 0 || !std::isalnum(static_cast<unsigned char>(s[at - 1]))) &&
                        !std::isalnum(static_cast<unsigned char>(s[at + std::strlen(need.mnemonic)]));
            if (word) {
                // A rule for Qel14E alone may use what every Qel14 has.
                const uint32_t mode = ruleRow(n).w[kMode] | ((ruleRow(n).w[kMode] & 0x400) ? 0x200 : 0);
                EXPECT_EQ(mode & need.mode, need.mode) << "rule " << n << ": " << s;
            }
        }
    }
}

// The program: a source it refuses leaves no output; the output is never the source.
TEST(RuleGen, ProgramWritesWholeOutputsOnly) {
    qeltest::ScratchDir dir;
    std::string edf = "--edf=" + std::string(QEL_SOURCE_DIR) + "/dat/en_msgs.txt";
    qeltest::write_file(dir / "bad.qr", "goal stmt = 93\nrule stmt: NOPE\n");
    qeltest::RunResult r = qeltest::run_program(QEL_RULEGEN, {edf, (dir / "bad.qr").string(), (dir / "out.cpp").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3552});
    EXPECT_NE(r.err.find("bad.qr: 2:"), std::string::npos) << r.err;
    EXPECT_EQ(qeltest::list_files(dir.path()), std::vector<std::string>{"bad.qr"});
    qeltest::write_file(dir / "good.qr", "goal stmt = 93\nrule stmt: ID\n");
    r = qeltest::run_program(QEL_RULEGEN, {edf, (dir / "good.qr").string(), (dir / "good.qr").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3568});
    EXPECT_EQ(qeltest::read_file(dir / "good.qr"), "goal stmt = 93\nrule stmt: ID\n");
    r = qeltest::run_program(QEL_RULEGEN, {edf, (dir / "good.qr").string(), (dir / "out.cpp").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(qeltest::read_file(dir / "out.cpp").find("kRuleTables"), std::string::npos);
    r = qeltest::run_program(QEL_RULEGEN, {edf, (dir / "none.qr").string(), (dir / "o2.cpp").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3566});
    r = qeltest::run_program(QEL_RULEGEN, {edf});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3550});
}
