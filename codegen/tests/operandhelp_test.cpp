#include <gtest/gtest.h>

#include "asmwriter.h"
#include "icode.h"
#include "operandhelp.h"

TEST(OperandHelpers, SuffixesNamesAndMnemonics) {
    EXPECT_STREQ(classSuffixOf(0), "");
    EXPECT_STREQ(classSuffixOf(1), "a");
    EXPECT_STREQ(classSuffixOf(2), "l");
    EXPECT_STREQ(classSuffixOf(3), "f");
    EXPECT_STREQ(classSuffixOf(4), "");
    EXPECT_STREQ(regPrintName(1, kQel14), "wreg");
    EXPECT_STREQ(regPrintName(27, kQel14), "indf");
    EXPECT_STREQ(regPrintName(27, kQel14E), "indf0");
    EXPECT_STREQ(regPrintName(28, kQel12), "indf1");
    EXPECT_STREQ(regPrintName(19, kQel12), "wtemp0");

    struct Case { uint32_t op; bool uns; int pos; int family; const char *text; };
    const Case cases[] = {
        {OP_POSTINC, false, 3, kQel14E, "addwfc"}, {OP_POSTINC, false, 3, kQel14, "incf"},
        {OP_POSTINC, false, 1, kQel14, ""},        {OP_POSTINC, false, 9, kQel14, "decf"},
        {OP_POSTDEC, false, 3, kQel14E, "subwfb"}, {OP_POSTDEC, false, 4, kQel12, "subwf"},
        {OP_ADD, false, 1, kQel14, "n"},           {OP_ASG_ADD, false, 3, kQel14, "addwfc"},
        {OP_SUB, false, 2, kQel14, "decf"},        {OP_ASG_SUB, false, 3, kQel14, "subwfb"},
        {OP_SHR, true, 1, kQel14, "c"},            {OP_ASG_SHR, false, 1, kQel14, "s"},
        {OP_EQ, false, 2, kQel14, "n"},            {OP_LT, false, 2, kQel14, ""},
        {OP_AND, false, 5, kQel14, "andwf"},       {OP_ASG_OR, false, 1, kQel14, "iorwf"},
        {OP_XOR, false, 1, kQel14, "xorwf"},
    };
    for (const Case &c : cases) EXPECT_STREQ(opMnemonicOf(c.op, c.uns, c.pos, c.family), c.text) << c.op << " " << c.pos;
    EXPECT_EQ(opMnemonicOf(OP_MUL, false, 1, kQel14), nullptr);
}

TEST(OperandHelpers, MaskBitByte) {
    EXPECT_EQ(maskBitByteOf(1024), 1u);
    EXPECT_EQ(maskBitByteOf(~1024), 1u);
    EXPECT_EQ(maskBitByteOf(3), 0u);
    EXPECT_EQ(maskBitByteOf(0), 0u);
    EXPECT_EQ(maskBitByteOf(INT32_MIN), 3u);
    EXPECT_EQ(maskBitByteOf(0x10000), 2u);
}
