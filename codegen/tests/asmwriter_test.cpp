#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "asmhead.h"
#include "asmwriter.h"
#include "testsupport.h"

namespace {

// The writer's output goes to a memory stream for the test's lifetime.
class AsmCapture {
public:
    AsmCapture() {
        asmwriter_reset();
        f_ = open_memstream(&buf_, &size_);
        asmwriter().out = f_;
    }
    ~AsmCapture() {
        asmwriter_reset();
        if (f_) std::fclose(f_);
        std::free(buf_);
    }
    std::string text() {
        std::fflush(f_);
        return std::string(buf_, size_);
    }

private:
    char *buf_ = nullptr;
    size_t size_ = 0;
    FILE *f_ = nullptr;
};

PsectSubject func(const char *name) {
    PsectSubject s;
    s.asmName = name;
    return s;
}

}  // namespace

TEST(AsmWriter, LinesCarriageReturnsAndLongLines) {
    AsmCapture cap;
    asmPrintf("a\rb\n");
    std::string longline(300, 'x');
    asmPrintf("%s\n", longline.c_str());
    asmPutc('c');
    EXPECT_EQ(cap.text(), "a\nb\n" + longline + "\n");
    asmPutc('\n');
    // A dry run writes nothing and leaves the buffer as it was.
    asmPutc('d');
    asmwriter().dryRun = true;
    asmPrintf("never\n");
    selectPsect(nullptr, &psectTable[kRowSwText]);
    flushPsect(true);
    asmwriter().dryRun = false;
    EXPECT_EQ(asmwriter().line, "d");
    EXPECT_EQ(cap.text(), "a\nb\n" + longline + "\nc\n");
}

TEST(AsmWriter, TextPsectsAreNumberedPerFunction) {
    AsmCapture cap;
    AsmWriter &w = asmwriter();
    w.family = kQel14;
    w.haveCurFunc = true;
    w.curFunc = func("_f");
    selectPsect(nullptr, &psectTable[kRowText]);
    asmPrintf("\tnop\n");
    selectPsect(nullptr, &psectTable[kRowText]);
    asmPrintf("\treturn\n");
    ++w.textNumber;  // the function's return
    selectPsect(nullptr, &psectTable[kRowSwText]);
    asmPrintf("\tdw 1\n");
    selectPsect(nullptr, &psectTable[kRowSwText]);
    flushPsect(true);
    asmPrintf("\tdw 2\n");
    w.curFunc = func("_main");
    w.curFunc.restartMark = true;
    selectPsect(nullptr, &psectTable[kRowText]);
    asmPrintf("\tnop\n");
    w.curFunc = func("_isr");
    w.curFunc.absolute = true;
    selectPsect(nullptr, &psectTable[kRowText]);
    asmPrintf("\tnop\n");
    EXPECT_EQ(cap.text(),
              "psect\ttext0,local,class=CODE,delta=2\nglobal __ptext0\n__ptext0:\n\tnop\n\treturn\n"
              "psect\tswtext1,local,class=CONST,delta=2\nglobal __pswtext1\n__pswtext1:\n\tdw 1\n"
              "psect\tswtext2,local,class=CONST,delta=2\nglobal __pswtext2\n__pswtext2:\n\tdw 2\n"
              "psect\tmaintext,global,class=CODE,delta=2\nglobal __pmaintext\n__pmaintext:\n\tnop\n"
              "psect\t_isr_text,class=CODE,delta=2\nglobal __p_isr_text\n__p_isr_text:\n\tnop\n");
}

TEST(AsmWriter, RedirectedPsectsAreNeverLocalAndRestatedShort) {
    AsmCapture cap;
    AsmWriter &w = asmwriter();
    w.family = kQel14;
    w.haveCurFunc = true;
    w.curFunc = func("_f");
    w.mapPsectName = [](const char *name) -> const char * {
        return std::string_view(name) == "text%u" ? "mytext" : name;
    };
    selectPsect(nullptr, &psectTable[kRowText]);
    asmPrintf("\tnop\n");
    ++w.textNumber;
    selectPsect(nullptr, &psectTable[kRowText]);
    asmPrintf("\tnop\n");
    EXPECT_EQ(cap.text(), "psect\tmytext,class=CODE,delta=2\nglobal __pmytext\n__pmytext:\n\tnop\n"
                          "psect\tmytext\n\tnop\n");
}

TEST(AsmWriter, ShortPointerWindow) {
    AsmCapture cap;
    AsmWriter &w = asmwriter();
    struct Case { int family; unsigned banks; uint32_t strings, consts; bool fits; };
    const Case cases[] = {
        {kQel12, 2, 20, 33, true},  {kQel12, 2, 20, 34, false}, {kQel12, 2, 53, 0, false},
        {kQel12, 2, 52, 0, true},   {kQel12, 1, 20, 0, true},   {kQel12, 1, 21, 0, false},
        {kQel12, 8, 200, 0, true},  {kQel14, 1, 240, 0, true},  {kQel14, 1, 200, 42, false},
        {kQel14E, 1, 0, 0, false},
    };
    for (const Case &c : cases) {
        w.family = c.family;
        w.bankCount = c.banks;
        w.sizeStrings = c.strings;
        w.sizeConst = c.consts;
        EXPECT_EQ(stringTableFits(), c.fits) << c.family << " " << c.banks << " " << c.strings << "+" << c.consts;
    }
    w.sizeStrings = 10;
    w.absInCode = true;
    EXPECT_FALSE(stringTableFits());
}

TEST(AsmWriter, AbsoluteConstantComesAfterTheStringTable) {
    AsmCapture cap;
    AsmWriter &w = asmwriter();
    w.family = kQel14E;
    w.sizeConst = 1;
    PsectSubject c;
    c.asmName = "_tab";
    c.absConstInCode = true;
    selectPsect(&c, &psectTable[kRowStrings]);
    asmPrintf("\tretlw\t5\n");
    EXPECT_EQ(cap.text(),
              "psect\tstrings,class=STRING,delta=2\nglobal __pstrings\n__pstrings:\n"
              "\tglobal    __stringtab\n__stringtab:\n\tretlw\t0\npsect\tstrings\n"
              "psect\t_tab_text,class=CODE,delta=2\nglobal __p_tab_text\n__p_tab_text:\n\tretlw\t5\n");
}

// Complete files, one chip per family: an empty program, and a program with
// only data (one string). The goldens live in tests/data.
namespace {

std::string wholeFile(int family, const char *chip, bool withString, unsigned banks) {
    AsmCapture cap;
    AsmWriter &w = asmwriter();
    w.family = family;
    w.bankCount = banks;
    w.stringTextRow = family == kQel12 ? kRowStringText12 : kRowStringText;
    w.usesBtemp = true;  // set by the COMMON region
    uint32_t flags = 4;
    asmPrintf("\topt subtitle \"Zarvo Software Sarvane Code Generator build 1\"\n\n");
    asmPrintf("opt pagewidth 120\n");
    emitAsmHeader(chip, family, flags);
    if (withString) {
        static const uint8_t hello[] = {'h', 'i', 0};
        w.sizeStrings = 3;
        selectPsect(nullptr, &psectTable[constPsectRow()]);
        flushPsect(false);
        asmPrintf("STR_1:\n");
        emitStringRetlw(hello, 3);
    }
    AsmEnd end;
    end.btempAddr = family == kQel12 ? 0x18 : 0x7E;
    end.btempSize = family == kQel12 ? 8 : 2;
    emitAsmEnd(end);
    return cap.text();
}

}  // namespace

TEST(AsmWriter, CompleteFilesMatchTheGoldens) {
    struct Case { const char *file; int family; const char *chip; bool data; unsigned banks; uint32_t flags; };
    const Case cases[] = {
        {"empty_qel12.as", kQel12, "QL12F509", false, 2, 0x914},
        {"empty_qel14.as", kQel14, "QL14F877", false, 4, 0x1a14},
        {"empty_qel14e.as", kQel14E, "QL14E1939", false, 32, 0x614},
        {"data_qel12.as", kQel12, "QL12F509", true, 2, 0x914},
        {"data_qel14.as", kQel14, "QL14F877", true, 4, 0x1a14},
        {"data_qel14e.as", kQel14E, "QL14E1939", true, 32, 0x614},
    };
    for (const Case &c : cases) {
        std::string got = wholeFile(c.family, c.chip, c.data, c.banks);
        std::string path = std::string(QEL_TEST_DATA) + "/" + c.file;
        if (std::getenv("QEL_UPDATE_GOLDENS")) qeltest::write_file(path, got);
        EXPECT_EQ(got, qeltest::read_file(path)) << c.file;
        uint32_t flags = 4;
        AsmCapture cap;
        emitAsmHeader(nullptr, c.family, flags);
        EXPECT_EQ(flags, c.flags) << c.file;
        EXPECT_EQ(cap.text().find("processor"), std::string::npos);
    }
}

TEST(AsmWriter, FunctionPointerTableAtTheEnd) {
    struct Case {
        const char *name;
        std::vector<FpFunc> funcs;
        bool requested;
        const char *expected;
    };
    FpFunc reached{"_f", false, true, false, false};
    FpFunc unreached{"_g", true, false, false, false};
    const Case cases[] = {
        {"only an unreached target", {unreached}, false,
         "fp__g equ 0\n\tglobal\tfptotal\nfptotal equ 0\n\tglobal\tfpbase\nfpbase equ 0\n\tend\n"},
        // Calls through pointers that are never given a function: the table
        // is its header and the null entry, in its psect like any table.
        {"calls without targets", {}, true,
         "\tfile \"\"\n\tline\t0\n"
         "psect\tfunctab,class=CODE,delta=2,reloc=256\nglobal __pfunctab\n__pfunctab:\n"
         "\tglobal\tfptable\nfptable:\n\tmovwf (btemp+1)&07Fh\n\tmovlw high(fptable)\n\tmovwf pclath\n"
         "\tmovf (btemp+1)&07Fh,w\n\taddwf pc\n\tglobal\tfpbase\nfpbase:\n"
         "\tgoto fpbase\t; Call via a null pointer and you will get stuck here.\n"
         "\tglobal\tbtemp\n\tbtemp set 07Eh\n\n\tDABS\t1,126,2\t;btemp\n\tglobal\twtemp0\n\twtemp0 set btemp\n\tend\n"},
        // Calls whose only targets are unreached: the table base is 0.
        {"calls with unreached targets only", {unreached}, true,
         "fp__g equ 0\n\tglobal\tfptotal\nfptotal equ 0\n\tglobal\tfpbase\nfpbase equ 0\n"
         "\tglobal\tfptable\nfptable:\n\tgoto fptable\t;no entries\n\tend\n"},
        {"one entry", {reached}, true,
         "\tglobal\tfptotal\nfptotal equ 1\n\tfile \"\"\n\tline\t0\n"
         "psect\tfunctab,class=CODE,delta=2,reloc=256\nglobal __pfunctab\n__pfunctab:\n"
         "\tglobal\tfptable\nfptable:\n\tmovwf (btemp+1)&07Fh\n\tmovlw high(fptable)\n\tmovwf pclath\n"
         "\tmovf (btemp+1)&07Fh,w\n\taddwf pc\n\tglobal\tfpbase\nfpbase:\n"
         "\tgoto fpbase\t; Call via a null pointer and you will get stuck here.\n"
         "fp__f:\nentry__f:\n\tglobal\tentry__f\n\tljmp\t_f\n"
         "\tglobal\tbtemp\n\tbtemp set 07Eh\n\n\tDABS\t1,126,2\t;btemp\n\tglobal\twtemp0\n\twtemp0 set btemp\n\tend\n"},
    };
    for (const Case &c : cases) {
        AsmCapture cap;
        asmwriter().family = kQel14;
        AsmEnd end;
        end.fpFuncs = c.funcs;
        end.haveFpFuncs = !c.funcs.empty();
        end.fptableRequested = c.requested;
        end.btempAddr = 0x7E;
        end.btempSize = 2;
        emitAsmEnd(end);
        EXPECT_EQ(cap.text(), c.expected) << c.name;
    }
}

TEST(AsmWriter, LateStringTableHasTwoBytePointers) {
    AsmCapture cap;
    asmwriter().family = kQel14;
    asmwriter().stringTableRequested = true;
    AsmEnd end;
    end.btempAddr = 0x7E;
    end.btempSize = 2;
    emitAsmEnd(end);
    std::string t = cap.text();
    EXPECT_EQ(t.find("psect\tstrings,class=STRING,delta=2\n"), 0u) << t;
    EXPECT_NE(t.find(";\tString table - string pointers are 2 bytes each"), std::string::npos) << t;
    EXPECT_NE(t.find("psect\tstringtext,class=STRCODE,delta=2,reloc=256"), std::string::npos) << t;
    EXPECT_TRUE(asmwriter().longStringPointers);
}

// On Qel12 the long table reads an entry by writing the program counter,
// which reaches only the first half of a page: every constant object and
// string stands in a piece of its own that the linker keeps within such a half.
TEST(AsmWriter, Qel12LongTablePutsEachConstantInAPieceOfItsOwn) {
    AsmCapture cap;
    AsmWriter &w = asmwriter();
    w.family = kQel12;
    w.stringTextRow = kRowStringText12;
    w.sizeStrings = 3;
    w.sizeConst = 300;
    selectPsect(nullptr, &psectTable[kRowStrings12]);
    flushPsect(false);
    asmPrintf("_a:\n\tretlw\t1\n");
    endStringTextPiece();
    asmPrintf("_b:\n\tretlw\t2\n");
    endStringTextPiece();
    selectPsect(nullptr, &psectTable[kRowStrings12]);
    const uint8_t text[] = {'h', 'i', 0};
    emitStringRetlw(text, 3);
    std::string t = cap.text();
    size_t head = t.find("psect\tstrings,class=STRING,delta=2\n");
    size_t a = t.find("psect\tstringtext1,class=STRING,delta=2\n");
    size_t b = t.find("psect\tstringtext2,class=STRING,delta=2\n");
    size_t str = t.find("psect\tstringtext3,class=STRING,delta=2\n");
    ASSERT_NE(head, std::string::npos) << t;
    EXPECT_NE(t.find(";\tString table - string pointers are 2 bytes each"), std::string::npos) << t;
    EXPECT_TRUE(head < a && a < t.find("_a:") && t.find("_a:") < b && b < t.find("_b:") && t.find("_b:") < str &&
                str < t.find("retlw\t104"))
        << t;
}

TEST(AsmWriter, GoldensAssemble) {
    std::filesystem::path vessik = qeltest::stage_program("vessik");
    if (!std::filesystem::exists(vessik)) GTEST_SKIP() << "no assembler staged";
    for (const char *f : {"empty_qel12.as", "empty_qel14.as", "empty_qel14e.as", "data_qel12.as", "data_qel14.as",
                          "data_qel14e.as"}) {
        qeltest::ScratchDir dir;
        std::filesystem::copy_file(std::string(QEL_TEST_DATA) + "/" + f, dir / f);
        qeltest::RunResult r = qeltest::run_program(vessik, {"-o" + (dir / "x.obj").string(), (dir / f).string()});
        EXPECT_EQ(r.status, 0) << f << "\n" << r.out << r.err;
    }
}
