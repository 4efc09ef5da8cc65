#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alert.h"
#include "regmodel.h"
#include "testsupport.h"

namespace {

RegisterSet *setOf(std::initializer_list<unsigned> members) {
    RegisterSet *s = regset_new();
    for (unsigned m : members) set_add(s, m);
    return s;
}

std::vector<unsigned> membersOf(const RegisterSet *s) {
    std::vector<unsigned> out;
    Vector *v = set_members(s);
    for (unsigned i = 0; i < v->count; ++i) out.push_back(unsigned(vec_as_int(v->items[i])));
    vec_free(v);
    return out;
}

class RegModelTest : public testing::Test {
protected:
    void SetUp() override { regmodel_reset(); }
    void TearDown() override { regmodel_reset(); }
};

}  // namespace

TEST_F(RegModelTest, SetsOfRegistersClassesAndMasks) {
    struct Case {
        unsigned n;
        std::vector<unsigned> members;
    };
    const Case cases[] = {
        {0, {}}, {1, {1}}, {18, {6, 7}}, {19, {8, 9}}, {25, {8, 9, 10, 11}}, {27, {2, 3}},
        {29, {1, 2, 3}}, {31, {2, 3, 9}}, {33, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 32}},
        {34, {}}, {35, {8, 9, 10, 11, 12, 13, 14, 15}}, {37, {8, 9, 10, 11, 12, 13}}, {40, {2, 3, 4, 5}},
        {42, {1, 2, 3, 4, 5}}, {46, {46}},
    };
    for (const Case &c : cases) EXPECT_EQ(membersOf(regSet(c.n)), c.members) << c.n;
    // Cached and interned: one object per number and per equal set.
    EXPECT_EQ(regSet(19), regSet(19));
    EXPECT_EQ(regSetOfMask(0x180), regSet(19));
    EXPECT_EQ(membersOf(regSetOfMask(0x61)), (std::vector<unsigned>{1, 6, 7}));
    RegisterSet *s = setOf({8, 9});
    EXPECT_EQ(internRegSet(s), regSet(19));
    set_free(s);
}

TEST_F(RegModelTest, ChoosesWithinClasses) {
    RegisterSet *b0b3 = setOf({8, 11});
    EXPECT_EQ(chooseReg(b0b3, 35), 8u);
    RegisterSet *none = regset_new();
    EXPECT_EQ(chooseReg(none, 35), 45u);  // the memory alternative
    EXPECT_EQ(chooseReg(none, 1), 0u);
    EXPECT_EQ(chooseReg(none, 47), 47u);
    // A register the function already uses is preferred among equals.
    regmodel().funcUsedRegs = setOf({11});
    EXPECT_EQ(chooseReg(b0b3, 35), 11u);
    RegisterSet *words = setOf({8, 9, 10, 11});
    EXPECT_EQ(chooseReg(words, 36), 19u);
    EXPECT_EQ(chooseRegIn(words, 36, regSet(20)), 20u);
    EXPECT_EQ(chooseRegIn(words, 36, regSet(21)), 46u);  // only the memory alternative
    EXPECT_EQ(chooseRegIn(words, 19, regSet(21)), 0u);
    // Preferring: the first member that meets the preference, else the first; "last" takes the last.
    EXPECT_EQ(chooseRegPreferring(words, regSet(20), none, 36, false), 20u);
    EXPECT_EQ(chooseRegPreferring(words, regSet(1), none, 36, false), 19u);
    EXPECT_EQ(chooseRegPreferring(words, none, none, 36, true), 46u);
    EXPECT_EQ(chooseRegPreferring(words, none, regSet(20), 36, false), 20u);
    // A real register that cannot be had is noted as missing.
    EXPECT_EQ(chooseRegPreferring(none, none, none, 27, false), 0u);
    EXPECT_EQ(membersOf(regmodel().missingRegs), (std::vector<unsigned>{2, 3}));
    // Cut classes have no memory alternative.
    EXPECT_TRUE(classHasMemory(35));
    initRegSets(true);
    EXPECT_FALSE(classHasMemory(35));
    EXPECT_EQ(chooseReg(none, 35), 0u);
    EXPECT_FALSE(dropMemoryAlternative(27));
    for (RegisterSet *x : {b0b3, none, words}) set_free(x);
}

TEST_F(RegModelTest, AvailableRegistersLeaveTheReservedBtempBytes) {
    regmodel().reservedBtempRegs = setOf({8, 10, 11, 12, 13, 14, 15});
    initRegSets(false);
    EXPECT_EQ(membersOf(regmodel().availRegs), (std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7, 9, 17, 32}));
    EXPECT_EQ(regSet(33), regmodel().availRegs);
    EXPECT_TRUE(classHasMemory(35));
}

TEST_F(RegModelTest, RegisterListsAndNames) {
    alert_set_limit(UINT32_MAX);
    testing::internal::CaptureStderr();
    RegisterSet *s = parseRegList("WREG,FSR0");
    RegisterSet *t = parseRegList("allreg fsr1\tnothing");
    RegisterSet *u = parseRegList("cstack");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(membersOf(s), (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(membersOf(t), (std::vector<unsigned>{4, 5}));
    EXPECT_EQ(u, nullptr);
    EXPECT_EQ(qeltest::message_numbers(err), (std::vector<unsigned>{749, 749, 749}));
    set_free(s);
    set_free(t);

    struct Name { unsigned long n; const char *text; };
    const Name names[] = {{1, "wreg"}, {8, "btemp+0"}, {0, "0"}, {44, "TEMPREG"}, {46, "TEMPREG2"},
                          {40, "(fsr0|fsr1)"}, {35, "(btemp+0|btemp+1|btemp+2|btemp+3|btemp+4|btemp+5|btemp+6|btemp+7|TEMPREG1)"},
                          {0x10000, "U10000"}, {0x1ABCD, "U1ABCD"}};
    for (const Name &n : names) EXPECT_STREQ(regName(n.n), n.text) << n.n;
    EXPECT_STREQ(appendRegName("a", "-", 1), "a-wreg");
    EXPECT_STREQ(appendRegName("a", "-", 44), "a-T");
    EXPECT_STREQ(appendRegName("a", "-", 47), "a-T3");
    EXPECT_STREQ(appendRegName("a", "-", 36), "a");

    struct Text { std::initializer_list<unsigned> members; const char *text; };
    const Text texts[] = {{{}, "[]"}, {{1, 2, 3, 4, 5}, "[wreg-fsr1h]"}, {{8, 9}, "[wtemp0]"},
                          {{1, 3}, "[wreg+fsr0h]"}, {{1, 2, 4}, "[wreg+fsr0l+fsr1l]"},
                          {{1, 4, 5, 9}, "[wreg+fsr1l+fsr1h+btemp+1]"}, {{2, 3, 9}, "[fsr0btemp1]"},
                          {{6, 7, 8, 46}, "[status,2-btemp+0+TEMPREG2]"}};
    for (const Text &x : texts) {
        RegisterSet *set = setOf(x.members);
        EXPECT_STREQ(regSetText(set), x.text);
        set_free(set);
    }
}

TEST_F(RegModelTest, TemporariesFollowTheCursor) {
    EXPECT_EQ(allocTempReg(44, 2, 0), 44u);
    EXPECT_EQ(allocTempReg(45, 0, 0), 46u);
    EXPECT_EQ(allocTempReg(44, 0, 0), 47u);
    EXPECT_EQ(regmodel().tempCursor, 4u);
}

// Spans released once their values are dead are taken again, first fit; the
// one kept stays taken, and the high-water mark is what the frame reserves.
TEST_F(RegModelTest, ReleasedTemporariesAreTakenAgain) {
    resetTemps();
    const size_t mark = regmodel().tempLog.size();
    EXPECT_EQ(allocTempReg(44, 2, 0), 44u);  // an operand's value, bytes 0-1
    EXPECT_EQ(allocTempReg(44, 2, 0), 46u);  // the other operand's, bytes 2-3
    EXPECT_EQ(allocTempReg(44, 2, 0), 48u);  // the node's own result, bytes 4-5
    releaseTempsSince(mark, mark + 2);       // the operands are consumed
    EXPECT_EQ(allocTempReg(44, 4, 0), 44u);  // four free bytes below the result
    EXPECT_EQ(allocTempReg(45, 0, 0), 50u);  // a byte: above the result
    EXPECT_EQ(regmodel().tempCursor, 7u);
    releaseTempsSince(mark, mark - 1);       // nothing kept
    EXPECT_EQ(allocTempReg(44, 6, 0), 44u);
    resetTemps();
    EXPECT_EQ(regmodel().tempCursor, 0u);
    EXPECT_EQ(allocTempReg(45, 0, 0), 44u);
}
