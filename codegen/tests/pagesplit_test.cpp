// Functions larger than a program page are cut into pieces of one page each;
// the jumps between the pieces select their page (the end-to-end programs
// with large functions run the result on Qel12).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pagesplit.h"

namespace {

std::string nops(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\tnop\n";
    return s;
}

// A 4-page Qel12 function of about 800 words: a conditional jump forward
// into a later piece, an unconditional jump back into the first piece, and
// a fall-through into the last piece.
std::string bigFunction() {
    return "psect\tmaintext,global,class=CODE,delta=2\n"
           "\tglobal\t__size_of_main\n"
           "\t__size_of_main\tequ\t__end_of_main-_main\n"
           "_main:\n"
           "l1:\n" +
           nops(200) + "\tmovf\t_x,w\n\tskipz\n\tgoto\tl3\n" + "l2:\n" + nops(200) + "\tgoto\tl1\n" + "l3:\n" + nops(200) +
           "\tmovlw\t1\n" + "l4:\n" + nops(200) + "\treturn\n" + "GLOBAL\t__end_of_main\n\t__end_of_main:\n\tsignat\t_main,66\n";
}

PageSplitTarget qel12(uint32_t rom) {
    PageSplitTarget t;
    t.family = 1;
    t.romWords = rom;
    t.banks = 4;
    return t;
}

// Words per psect of a text.
std::map<std::string, uint32_t> wordsByPsect(const std::string &text, const PageSplitTarget &t) {
    std::map<std::string, uint32_t> words;
    std::string current;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl - at);
        at = nl + 1;
        if (line.rfind("psect\t", 0) == 0) {
            current = line.substr(6, line.find(',') == std::string::npos ? std::string::npos : line.find(',') - 6);
            continue;
        }
        words[current] += asmLineWords(line, t);
    }
    return words;
}

TEST(PageSplit, PseudoInstructionsAreSizedForTheChip) {
    struct Case {
        int family;
        uint32_t rom, banks;
        const char *line;
        uint32_t words;
    };
    const Case cases[] = {
        {1, 2048, 4, "\tpagesel\tl5", 2}, {1, 2048, 4, "\tljmp\tl5", 3},   {1, 1024, 2, "\tfcall\t_f", 2},
        {1, 512, 1, "\tljmp\tl5", 1},     {2, 8192, 4, "\tfcall\t_f", 3},  {3, 8192, 8, "\tpagesel\t$", 1},
        {2, 8192, 4, "\tbanksel\t_x", 2}, {1, 2048, 4, "l5:", 0},          {1, 2048, 4, "\tglobal\t_f ; x", 0},
        {1, 2048, 4, "\t__size_of_f\tequ\t3", 0}, {1, 2048, 4, "u10: movwf _x", 1}, {1, 2048, 4, "; only a comment", 0},
    };
    for (const Case &c : cases) {
        PageSplitTarget t;
        t.family = c.family;
        t.romWords = c.rom;
        t.banks = c.banks;
        EXPECT_EQ(asmLineWords(c.line, t), c.words) << c.line;
    }
}

TEST(PageSplit, FunctionThatFitsAPageIsLeftAlone) {
    const std::string small = "psect\ttext3,local,class=CODE,delta=2\n_f:\nl1:\n" + nops(300) + "\treturn\n";
    EXPECT_EQ(splitFunctionText(small, "_f", qel12(2048)), small);
    // One page of program memory: nothing to gain.
    const std::string big = bigFunction();
    EXPECT_EQ(splitFunctionText(big, "_main", qel12(512)), big);
}

TEST(PageSplit, PiecesFitAPageAndJumpsBetweenThemSelectTheirPage) {
    const PageSplitTarget t = qel12(2048);
    const std::string out = splitFunctionText(bigFunction(), "_main", t);
    ASSERT_NE(out, bigFunction());
    // Every piece fits a page; the pieces are psects of the same class.
    std::map<std::string, uint32_t> words = wordsByPsect(out, t);
    ASSERT_GE(words.size(), 3u) << out;
    for (const auto &[name, n] : words) {
        EXPECT_EQ(name.rfind("maintext", 0), 0u) << name;
        EXPECT_LE(n, 512u) << name;
    }
    EXPECT_NE(out.find("psect\tmaintext_1,global,class=CODE,delta=2\n"), std::string::npos) << out;
    // The conditional jump selects the target's page before its test and
    // its own page again when it is not taken.
    EXPECT_NE(out.find("\tmovf\t_x,w\n\tpagesel\tl3\n\tskipz\n\tgoto\tl3\n\tpagesel\t$\n"), std::string::npos) << out;
    // The jump back is a long jump; the piece it ends needs no jump after it.
    EXPECT_NE(out.find("\tljmp\tl1\n__pieceend_main_"), std::string::npos) << out;
    EXPECT_EQ(out.find("\tgoto\tl1\n"), std::string::npos) << out;
    // Falling into the next piece jumps there.
    EXPECT_NE(out.find("\tmovlw\t1\n\tljmp\tl4\n"), std::string::npos) << out;
    // The size counts every piece.
    EXPECT_NE(out.find("__size_of_main\tequ\t(__pieceend_main_0-_main)+"), std::string::npos) << out;
}

// Two labels of one address: a cut there takes both into the new piece, so
// that a jump to the first does not land past the end of the piece before.
TEST(PageSplit, LabelsOfTheCutAddressAllGoWithTheCut) {
    const PageSplitTarget t = qel12(2048);
    std::string text = bigFunction();
    text.replace(text.find("l2:\n"), 4, "l2:\nl7:\n");
    const std::string out = splitFunctionText(text, "_main", t);
    ASSERT_NE(out, text);
    EXPECT_NE(out.find("__piece_main_1:\nl2:\nl7:\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("l2:\n__pieceend"), std::string::npos) << out;
}

// A piece of exactly half a page whose jump into a later piece becomes a
// long jump outgrows half a page and would no longer pack two to a page:
// the function is cut again with a smaller limit (here at l0).
TEST(PageSplit, PiecesStayWithinHalfAPageAfterTheirJumpsGrow) {
    const PageSplitTarget t = qel12(2048);
    const std::string text = "psect\tmaintext,global,class=CODE,delta=2\n\tglobal\t__size_of_main\n"
                             "\t__size_of_main\tequ\t__end_of_main-_main\n_main:\nl1:\n" +
                             nops(128) + "l0:\n" + nops(127) +
                             "\tgoto\tl3\nl2:\n" + nops(200) + "\tgoto\tl1\nl3:\n" + nops(200) +
                             "\treturn\nGLOBAL\t__end_of_main\n\t__end_of_main:\n\tsignat\t_main,66\n";
    const std::string out = splitFunctionText(text, "_main", t);
    ASSERT_NE(out.find("psect\tmaintext_1,"), std::string::npos);
    for (const auto &[name, n] : wordsByPsect(out, t)) EXPECT_LE(n, 256u) << name;
}

}  // namespace

namespace {

// Straight-line statements with no label between them (a long run of
// assignments): the cuts go where statements start.
TEST(PageSplit, StatementsWithoutLabelsAreCutWhereTheyStart) {
    std::string text = "psect\tmaintext,global,class=CODE,delta=2\n_main:\nl1:\n";
    for (int i = 0; i < 8; ++i) text += "\tline\t" + std::to_string(10 + i) + "\n" + nops(100);
    text += "\tmovf\t_x,w\n\tskipz\n\tline\t30\n\tnop\n\treturn\n";
    const PageSplitTarget t = qel12(2048);
    const std::string out = splitFunctionText(text, "_main", t);
    ASSERT_NE(out, text);
    for (const auto &[name, words] : wordsByPsect(out, t)) EXPECT_LE(words, 512u) << name;
    // No label comes between a skip and the instruction it skips.
    EXPECT_NE(out.find("\tskipz\n\tline\t30\n"), std::string::npos) << out;
}

}  // namespace
