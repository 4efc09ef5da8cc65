// Constant expressions of #if: grouping, arithmetic, constants, defined, sizeof.
#include <gtest/gtest.h>

#include <cstdint>

#include <vector>

#include "alert.h"
#include "evaluate.h"
#include "macrotab.h"
#include "options.h"
#include "scan_input.h"

using namespace prexeltest;

namespace {

struct Result {
    int32_t value;
    std::string err;
    bool line_end_kept;
};

Result evaluate(const std::string &expr) {
    ScanInput in(expr + "\nnext\n");
    Result r{};
    r.err = reports_of([&] { r.value = eval_if(); });
    // The line of the expression ends where it did: the next line is intact.
    skip_line();
    r.line_end_kept = next_unit() == 'n';
    return r;
}

}  // namespace

TEST(PrexelEvaluate, GroupingAndArithmetic) {
    struct Case {
        const char *expr;
        int32_t value;
    } cases[] = {
        {"1 + 2 * 3", 7},
        {"1 | 2 ^ 3", 1},  // "^" binds tighter than "|"
        {"1 | 1 ^ 1", 1},
        {"3 ^ 1 & 2", 3},  // and "&" tighter than "^"
        {"1 ? 2 : 0 ? 3 : 4", 3},
        {"!!0", 0},
        {"- -1", 1},
        {"~0", -1},
        {"~1 == -2", 1},
        {"-1 < 0", 1},
        {"-1 < 0u", 0},
        {"-6 / 2", -3},  // signed operands divide as signed values
        {"-4 / 2 < 0", 1},
        {"-7 % 2", -1},
        {"-6u / 2", 2147483645},
        {"(-2147483647 - 1) / -1", -2147483647 - 1},
        {"-2147483647 - 1 - 1", 2147483647},
        {"65536 * 65536 + 3", 3},
        {"1 << 33", 2},
        {"-1 >> 28", -1},
        {"-1u >> 28", 15},
        {"0xFFFFFFFF > 0", 1},
        {"4294967295 == -1", 1},
        {"0x1F", 31},
        {"010", 8},
        {"12lu + 0", 12},
        {"(1 + 2) * (3 - 1)", 6},
        {"1 ) + 2", 3},
        {"0 || 2 && 3", 1},
        {"1 \\\n + 1", 2},
        {"undefined_name + 5", 5},
    };
    for (const Case &c : cases) {
        Result r = evaluate(c.expr);
        EXPECT_EQ(r.value, c.value) << c.expr;
        EXPECT_EQ(r.err, "") << c.expr;
        EXPECT_TRUE(r.line_end_kept) << c.expr;
    }
}

TEST(PrexelEvaluate, ErrorsGiveOneAndLeaveTheLineEnd) {
    struct Case {
        const char *expr;
        std::vector<unsigned> messages;
        int32_t value = 1;
    } cases[] = {
        {"1 / 0", {175, 990}, 0},
        {"7 % 0", {990}, 0},
        {"0 && 1 / 0", {}, 0},
        {"1 || 1 / 0", {}, 1},
        {"0 ? 1 / 0 : 2", {}, 2},
        {"1 ? 2 : 1 / 0", {}, 2},
        {"09", {117}},
        {"1 +", {120}},
        {"* 2", {120}},
        {"(1", {122}},
        {"1 : 2", {123}},
        {"1 @ 2", {124}},
        {"1 \x80 2", {125}},
        {"\"s\"", {126}},
        {"1 = 1", {128}},
        {"1 \\ 2", {129}},
        {"1.5", {119}},
        {"1 ? 2", {1424}},
        {"(1 ? 2) : 3", {1424}},
    };
    for (const Case &c : cases) {
        Result r = evaluate(c.expr);
        EXPECT_EQ(r.value, c.value) << c.expr;
        for (unsigned m : c.messages) {
            EXPECT_TRUE(has_report(r.err, m)) << c.expr << ": " << r.err;
        }
        if (c.messages.empty()) {
            EXPECT_EQ(r.err, "") << c.expr;
        }
        EXPECT_TRUE(r.line_end_kept) << c.expr;
    }
    Result deep = evaluate(std::string(130, '(') + "1" + std::string(130, ')'));
    EXPECT_EQ(deep.value, 1);
    EXPECT_TRUE(has_report(deep.err, 121)) << deep.err;
}

TEST(PrexelEvaluate, CharacterConstants) {
    struct Case {
        const char *expr;
        int32_t value;
        unsigned extra_chars;
    } cases[] = {
        {"'a'", 97, 0},     {"'\\x41'", 65, 0}, {"'\\101'", 65, 0}, {"'\\n'", 10, 0},
        {"''", 0, 0},       {"'ab'", 0x6162, 1}, {"'\\''", 39, 0},  {"'\\q'", 'q', 0},
        {"'\\xff' == 255", 1, 0}, {"0 && 'ab'", 0, 0},
    };
    for (const Case &c : cases) {
        Result r = evaluate(c.expr);
        EXPECT_EQ(r.value, c.value) << c.expr;
        EXPECT_EQ(has_report(r.err, 174), c.extra_chars > 0) << c.expr << ": " << r.err;
        EXPECT_TRUE(r.line_end_kept) << c.expr;
    }
    // An unclosed constant ends at the line end, which stays.
    Result r = evaluate("'a");
    EXPECT_EQ(r.value, 97);
    EXPECT_TRUE(r.line_end_kept);
}

TEST(PrexelEvaluate, DefinedLooksNamesUpWithoutExpandingThem) {
    macro_define_object(u"EVAL_X", u"0");
    struct Case {
        const char *expr;
        int32_t value;
        bool error;
    } cases[] = {
        {"defined EVAL_X", 1, false},  {"defined ( EVAL_X )", 1, false}, {"defined(EVAL_Y)", 0, false},
        {"!defined EVAL_Y", 1, false}, {"defined 1", 1, true},           {"defined (EVAL_X", 1, true},
    };
    for (const Case &c : cases) {
        Result r = evaluate(c.expr);
        EXPECT_EQ(r.value, c.value) << c.expr;
        EXPECT_EQ(has_report(r.err, 127), c.error) << c.expr;
    }
    macro_table_find(u"EVAL_X", MacroFind::Delete);
}

TEST(PrexelEvaluate, SizeofUsesTheSizeTable) {
    const SizeEntry saved[kSizeRows] = {size_table[0], size_table[1], size_table[2], size_table[3], size_table[4],
                                        size_table[5], size_table[6], size_table[7], size_table[8]};
    std::vector<std::string> args = {"prexel", "-S1,2,2,3,4,4,8", "-SP11,12,13,14,15,16,17,18"};
    parse_options(args);
    alert_set_limit(UINT32_MAX);  // the options set prexel's own limit; these tests report errors on purpose
    struct Case {
        const char *expr;
        int32_t value;
        unsigned message;
    } cases[] = {
        {"sizeof(short long)", 3, 0},     {"sizeof(unsigned long)", 4, 0}, {"sizeof(char *)", 11, 0},
        {"sizeof(short long *)", 14, 0},  {"sizeof(long int)", 4, 0},     {"sizeof ( double )", 8, 0},
        {"sizeof(int (*)())", 18, 0},     {"sizeof(char) - 2 > 0", 1, 0},  {"sizeof(unsigned)", 1, 132},
        {"sizeof(long double)", 1, 131},  {"sizeof(char char)", 1, 0},     {"sizeof(struct)", 1, 130},
        {"sizeof int", 1, 134},           {"sizeof(int * *)", 1, 134},     {"sizeof(int", 1, 134},
    };
    for (const Case &c : cases) {
        Result r = evaluate(c.expr);
        EXPECT_EQ(r.value, c.value) << c.expr;
        if (c.message) {
            EXPECT_TRUE(has_report(r.err, c.message)) << c.expr << ": " << r.err;
        } else {
            EXPECT_EQ(r.err, "") << c.expr;
        }
        EXPECT_TRUE(r.line_end_kept) << c.expr;
    }
    std::copy(std::begin(saved), std::end(saved), size_table);
}
