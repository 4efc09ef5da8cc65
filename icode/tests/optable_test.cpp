#include <gtest/gtest.h>

#include <cstring>

#include "icode.h"

TEST(OperatorTable, SearchedNamesAreSortedAndFound) {
    for (int c = 1; c < IC_OP_LAST_SEARCHED; ++c) {
        EXPECT_LT(std::strcmp(ic_op_names[c - 1], ic_op_names[c]), 0) << c;
    }
    for (int c = 0; c < IC_OP_LAST_SEARCHED; ++c) {
        EXPECT_EQ(ic_op_lookup(ic_op_names[c]), c) << ic_op_names[c];
    }
}

TEST(OperatorTable, NamesThatAreNoOperators) {
    for (const char *name : {"RECIP", "CONST", "ID", "TYPE", "<<>=", "=!", "~~", "[z", "zz", "\x7f"}) {
        EXPECT_EQ(ic_op_lookup(name), -1) << name;
    }
}

TEST(OperatorTable, PropertyWords) {
    struct Row {
        int code;
        const char *name;
        uint32_t props;
    };
    const Row rows[] = {
        {OP_NONE, "", 0xC},          {OP_NOT, "!", 0x627},         {OP_ADD, "+", 0x12849},
        {OP_EQ, "==", 0x68},         {OP_SUB, "-", 0x10808},       {OP_MOD, "%", 0x408},
        {OP_SHL, "<<", 0x10888},     {OP_SHR, ">>", 0x10488},      {OP_SWITCH, "[\\", 0xC008},
        {OP_ASM, "[;", 0x8030},      {OP_RECIP, "RECIP", 0x4},     {OP_CALLRESULT, "CALLRESULT", 0xC000},
        {OP_CALLSEQ, ";(", 0x4108},  {OP_SHR_ASSIGN_INT, ">><=", 0x8008},
    };
    for (const Row &r : rows) {
        EXPECT_STREQ(ic_op_name(r.code), r.name);
        EXPECT_EQ(ic_op_props(r.code), r.props) << r.name;
    }
    // "==" sorts among the assignments but has no side effect.
    EXPECT_EQ(ic_op_props(OP_EQ) & OPP_SIDE_EFFECT, 0u);
    EXPECT_EQ(ic_op_props(OP_SUB) & (OPP_COMMUTATIVE | OPP_ASSOCIATIVE), 0u);
    for (int c = OP_COUNT; c < IC_OP_TABLE_SIZE; ++c) {
        EXPECT_EQ(ic_op_props(c), 0u);
        EXPECT_STREQ(ic_op_name(c), "");
    }
    EXPECT_EQ(ic_op_props(-1), 0u);
    EXPECT_EQ(ic_op_props(1000), 0u);
}

TEST(OperatorTable, RecordKinds) {
    for (const char *name : {"[;", "[a", "[c", "[e", "[f", "[i", "[n", "[p", "[s", "[u", "[v", "{", "}"}) {
        int code = ic_op_lookup(name);
        ASSERT_GE(code, 0) << name;
        EXPECT_TRUE(ic_is_record(code)) << name;
    }
    EXPECT_FALSE(ic_is_record(OP_NONE));
    EXPECT_FALSE(ic_is_record(OP_SEMI2));
    EXPECT_FALSE(ic_is_record(OP_SWITCH));
}

TEST(TypeStrings, Grammar) {
    struct Case {
        const char *text;
        bool ok;
        const char *prefix;
        const char *base;
        IcBaseKind kind;
    };
    const Case cases[] = {
        {"i", true, "", "i", IC_BASE_BASIC},
        {"V*uc", true, "V*", "uc", IC_BASE_BASIC},
        {"*(v", true, "*(", "v", IC_BASE_BASIC},
        {"DVi", true, "DV", "i", IC_BASE_BASIC},
        {"S12", true, "", "S12", IC_BASE_STRUCT},
        {"*CS3", true, "*C", "S3", IC_BASE_STRUCT},
        {"E4", true, "", "E4", IC_BASE_ENUM},
        {"F17", true, "", "F17", IC_BASE_NUMBERED},
        {"_size_t", true, "", "_size_t", IC_BASE_NAME},
        {"", false, "", "", IC_BASE_NAME},
        {"5i", false, "", "", IC_BASE_NAME},
        {"**", false, "", "", IC_BASE_NAME},
        {"V", false, "", "", IC_BASE_NAME},
        {"*.i", false, "", "", IC_BASE_NAME},
    };
    for (const Case &c : cases) {
        IcTypeString t;
        ASSERT_EQ(ic_type_parse(c.text, t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t.prefix, c.prefix) << c.text;
            EXPECT_EQ(t.base, c.base) << c.text;
            EXPECT_EQ(ic_type_base_kind(t.base), c.kind) << c.text;
        }
    }
}

TEST(TypeStrings, BasicNamesAndQualifiers) {
    EXPECT_EQ(ic_basic_name(9), "ui");
    EXPECT_EQ(ic_basic_name(4), "c");
    EXPECT_EQ(ic_basic_name(24), "v");
    EXPECT_EQ(ic_basic_name(22), "");
    EXPECT_EQ(ic_basic_name(0), "");
    for (int code : {2, 3, 4, 5, 8, 9, 13, 16, 18, 20, 24}) {
        EXPECT_EQ(ic_basic_code(ic_basic_name(code)), code);
    }
    EXPECT_EQ(ic_basic_code("uu"), -1);
    EXPECT_EQ(ic_basic_code("q"), -1);
    EXPECT_EQ(ic_basic_code("?"), -1);
    EXPECT_EQ(ic_qualifier_bits('D'), 0x80000u);
    EXPECT_EQ(ic_qualifier_bits('C'), 0x80000u);
    EXPECT_EQ(ic_qualifier_bits('V'), 0x2u);
    EXPECT_EQ(ic_qualifier_bits('Q'), 0u);
}
