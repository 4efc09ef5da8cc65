// In-line assembly of a function's copy for another interrupt level: which
// names its lines define, and the names rewritten as whole words of the
// code only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asmhead.h"
#include "levelasm.h"

namespace {

std::vector<std::string> definedBy(const std::vector<std::string_view> &lines) {
    return asmDefinitions(lines, isAsmHeadMacro).names;
}

TEST(LevelCopyAsm, NamesTheLinesDefine) {
    struct Case {
        const char *line;
        std::vector<std::string> names;
    } cases[] = {
        {"loop:", {"loop"}},
        {" a: b:\tmovf x,w", {"a", "b"}},
        {"top movf x,w", {"top"}},            // a label without its colon at the start
        {"top", {"top"}},
        {"nop", {}},                          // an instruction, not a label
        {"MOVF x,w", {}},
        {"skipnc", {}},                       // a macro of the file's head
        {"global loop", {}},
        {" loop2", {}},                       // indented without a colon: no label
        {"K equ 5", {"K"}},
        {" K2 set K+1", {"K2"}},
        {"; loop:", {}},
        {" movlw ';' ; x:", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(definedBy({c.line}), c.names) << c.line;
}

TEST(LevelCopyAsm, MacrosOfTheLinesAreNoLabels) {
    EXPECT_EQ(definedBy({"twice macro", " rlf x,f", " endm", "twice", "done:"}),
              (std::vector<std::string>{"twice", "done"}));
}

TEST(LevelCopyAsm, NameAfterAPsectIsTheProgramsOwn) {
    const AsmDefinitions d = asmDefinitions({"here:", " psect mydata,class=BANK0,space=1", "count: ds 1", "more: ds 1"});
    EXPECT_EQ(d.outside, "count");
    EXPECT_TRUE(asmDefinitions({"here:", " goto here"}).outside.empty());
}

TEST(LevelCopyAsm, WholeNamesOfTheCodeRenamed) {
    const AsmRenames to = {{"loop", "i1loop"}, {"f@a", "i1f@a"}, {"?_f", "?i1_f"}, {"_f", "i1_f"}};
    struct Case {
        const char *line;
        const char *renamed;
    } cases[] = {
        {"loop:\tdecfsz f@a,f ; back to loop", "i1loop:\tdecfsz i1f@a,f ; back to loop"},
        {" goto loop", " goto i1loop"},
        {" goto loop2", " goto loop2"},                     // another name
        {" movf ?_f+1,w", " movf ?i1_f+1,w"},
        {" movlw high(_f)", " movlw high(i1_f)"},
        {" movf ??_f,w", " movf ??_f,w"},                   // a name that only contains one
        {" movf f@ab,w", " movf f@ab,w"},
        {" db \"loop\",'f',loop", " db \"loop\",'f',i1loop"},
        {" movlw 0loop", " movlw 0loop"},                   // no name: starts with a digit
        {" goto $+loop", " goto $+i1loop"},
    };
    for (const Case &c : cases) EXPECT_EQ(renameAsmNames(c.line, to), c.renamed) << c.line;
}

}  // namespace
