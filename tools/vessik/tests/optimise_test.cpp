// vessik -o: which lines the optimiser removes and which it must keep, read
// back from the optimised assembly text (-a); and that the listing, the
// labels and the line records follow the code that remains.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace optimise_test {

namespace {

using namespace qeltest;

const char *kChipFile = QEL_SOURCE_DIR "/dat/korrin.ini";

std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The lines of `body` that the optimiser removes, in order (a data psect with
// _x and _y and the macros skipz/skipnz come with every source).
std::vector<std::string> removed_lines(const std::string &chip, const std::string &body) {
    ScratchDir dir;
    const std::string source = "skipz\tmacro\n\tbtfss\t3,2\n\tendm\n"
                               "skipnz\tmacro\n\tbtfsc\t3,2\n\tendm\n"
                               "\tglobal\tfar\n"
                               "\tpsect\ttext,class=CODE,delta=2\n" +
                               body +
                               "\tpsect\tbss,class=BANK0,space=1\n"
                               "_x:\tds\t1\n_y:\tds\t1\n";
    write_file(dir / "t.as", source);
    RunOptions o;
    o.cwd = dir.path();
    RunResult r = run_program(stage_program("vessik"),
                              {"--chip=" + chip, std::string("-C") + kChipFile, "-a", "-o", "-oout.as", "t.as"}, o);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    std::vector<std::string> in = split_lines(source), out = split_lines(read_file(dir / "out.as"));
    std::vector<std::string> gone;
    size_t k = 0;
    for (const std::string &l : in) {
        if (k < out.size() && out[k] == l) ++k;
        else gone.push_back(l);
    }
    EXPECT_EQ(k, out.size()) << "the output is not the source less some lines";
    return gone;
}

struct Case {
    const char *what;
    const char *chip;
    const char *body;
    std::vector<std::string> removed;
};

const Case kCases[] = {
    // Page selections.
    {"pagesel $ before fcall", "QL14C80", "\tpagesel\t$\n\tfcall\tfar\n\treturn\n", {"\tpagesel\t$"}},
    {"pagesel $, then code that leaves the page alone, then ljmp", "QL12B10",
     "\tpagesel\t$\n\tmovlw\t1\n\tmovwf\t_x\n\tljmp\tfar\n", {"\tpagesel\t$"}},
    {"pagesel $ before goto: the goto reads it", "QL14C80", "\tpagesel\t$\n\tgoto\tfar\n", {}},
    {"pagesel $ before a label that is jumped to", "QL14C80",
     "\tpagesel\t$\nl1:\n\tfcall\tfar\n\tgoto\tl1\n", {}},
    {"fcall after a skip may not run", "QL14C80", "\tpagesel\t$\n\tbtfsc\t_x,0\n\tfcall\tfar\n\treturn\n", {}},
    {"pagesel after a skip stays", "QL14C80", "\tbtfsc\t_x,0\n\tpagesel\t$\n\tfcall\tfar\n\treturn\n", {}},
    {"a write of pclath reads the page bits", "QL14C80", "\tpagesel\t$\n\tmovwf\t2\n\tfcall\tfar\n", {}},
    {"repeated pagesel", "QL14C80", "\tpagesel\tfar\n\tmovlw\t1\n\tpagesel\tfar\n\tgoto\tfar\n",
     {"\tpagesel\tfar"}},
    {"pagesel $ is another page at every place: only the overwritten one goes", "QL14C80",
     "\tpagesel\t$\n\tmovlw\t1\n\tpagesel\t$\n\tgoto\tfar\n", {"\tpagesel\t$"}},
    {"pagesel repeated across a call", "QL14C80", "\tpagesel\tfar\n\tcall\tfar\n\tpagesel\tfar\n\tgoto\tfar\n", {}},
    // Bank selections.
    {"repeated banksel", "QL14C80", "\tbanksel\t_x\n\tmovf\t_x&07fh,w\n\tbanksel\t_x\n\tmovwf\t_y&07fh\n\treturn\n",
     {"\tbanksel\t_x"}},
    {"bank bits known: bcf, bsf, clrf status", "QL14C80",
     "\tbcf\t3,5\n\tmovf\t_x,w\n\tbcf\t3,5\n\tclrf\t3\n\tbcf\t3,6\n\tbsf\t3,7\n\tbsf\t3,7\n\treturn\n",
     {"\tbcf\t3,5", "\tbcf\t3,6", "\tbsf\t3,7"}},
    {"a bank bit set after a skip is not known", "QL14C80",
     "\tbcf\t3,5\n\tbtfsc\t_y,0\n\tbsf\t3,5\n\tbcf\t3,5\n\treturn\n", {}},
    {"a label, a call and a write through FSR forget the bank", "QL14C80",
     "\tbsf\t3,7\nl1:\tbsf\t3,7\n\tcall\tfar\n\tbsf\t3,7\n\tmovwf\t0\n\tbsf\t3,7\n\tgoto\tl1\n", {}},
    {"the carry bit is no bank bit", "QL14C80", "\tbcf\t3,0\n\trlf\t_x,f\n\tbcf\t3,0\n\treturn\n", {}},
    {"Qel14E movlb and banksel", "QL14EA4",
     "\tmovlb\t1\n\tmovf\t_x,w\n\tmovlb\t1\n\tbanksel\t_x\n\tmovwf\t_y\n\tbanksel\t_x\n\tmovlb\t1\n\treturn\n",
     {"\tmovlb\t1", "\tbanksel\t_x"}},
    {"Qel12: a write of fsr changes the bank", "QL12B10",
     "\tbcf\t4,5\n\tmovwf\t4\n\tbcf\t4,5\n\tbcf\t4,5\n\tincf\t4,f\n\tbcf\t4,5\n\tretlw\t0\n", {"\tbcf\t4,5"}},
    // Facts across jumps: a label that only jumps reach starts with what
    // holds on every path into it.
    {"a loop that leaves the bank and IRP alone: its head knows them", "QL14C80",
     "\tbcf\t3,5\n\tbsf\t3,7\nl1:\n\tbcf\t3,5\n\tbsf\t3,7\n\tmovf\t0,w\n\tincf\t4,f\n\tdecfsz\t_y,f\n"
     "\tgoto\tl1\n\treturn\n",
     {"\tbcf\t3,5", "\tbsf\t3,7"}},
    {"a loop that changes the bank: its head knows nothing", "QL14C80",
     "\tbcf\t3,5\nl1:\n\tbcf\t3,5\n\tbsf\t3,5\n\tdecfsz\t_y,f\n\tgoto\tl1\n\treturn\n", {}},
    {"both arms of an if select the same bank", "QL14EA4",
     "\tmovlb\t1\n\tbtfsc\t_x,0\n\tgoto\tl1\n\tmovlw\t1\n\tgoto\tl2\nl1:\n\tmovlw\t2\nl2:\n\tmovlb\t1\n"
     "\tmovwf\t_y\n\treturn\n",
     {"\tmovlb\t1"}},
    {"one arm selects another bank", "QL14EA4",
     "\tmovlb\t1\n\tbtfsc\t_x,0\n\tgoto\tl1\n\tmovlb\t2\n\tgoto\tl2\nl1:\n\tmovlw\t2\nl2:\n\tmovlb\t1\n"
     "\treturn\n",
     {}},
    {"a skipped goto leaves the state as it was; ljmp keeps the bank", "QL12B10",
     "\tbcf\t4,5\n\tbtfsc\t_x,0\n\tgoto\tfar\n\tbcf\t4,5\n\tljmp\tl1\nl1:\n\tbcf\t4,5\n\tretlw\t0\n",
     {"\tbcf\t4,5", "\tbcf\t4,5"}},
    {"a label that a call reaches, or a global one, knows nothing", "QL14C80",
     "\tbcf\t3,5\nl1:\n\tbcf\t3,5\n\tbcf\t3,6\nfar:\n\tbcf\t3,6\n\treturn\n\tcall\tl1\n\tgoto\tl1\n", {}},
    {"a label used in an expression knows nothing", "QL14C80",
     "\tbcf\t3,5\n\tbtfsc\t_x,0\n\tgoto\tl1\n\treturn\nl1:\n\tbcf\t3,5\n\tmovlw\tlow(l1)\n\treturn\n", {}},
    {"a labelled line stays; a skip before a label still skips", "QL14C80",
     "\tbcf\t3,5\nl1:\tbcf\t3,5\n\tbtfsc\t_x,0\nl2:\n\tbcf\t3,5\n\tdecfsz\t_y,f\n\tgoto\tl1\n\tgoto\tl2\n", {}},
    // Jumps to the next instruction.
    {"goto the next instruction", "QL14C80", "\tgoto\tl1\n;comment\n\tline\t4\nl2:\nl1:\n\treturn\n\tgoto\tl2\n",
     {"\tgoto\tl1"}},
    {"goto over an instruction; a skipped goto; after a computed jump", "QL14C80",
     "\tgoto\tl1\n\tnop\nl1:\n\tbtfsc\t_x,0\n\tgoto\tl2\nl2:\n\tmovwf\t2\n\tgoto\tl3\nl3:\n\treturn\n", {}},
    {"bra the next instruction", "QL14EA4", "\tbra\tl1\nl1:\n\treturn\n", {"\tbra\tl1"}},
    // Values stored and loaded again.
    {"reload, Z set again before it is read", "QL14C80", "\tmovwf\t_x\n\tmovf\t_x,w\n\taddwf\t_y,f\n\treturn\n",
     {"\tmovf\t_x,w"}},
    {"reload, Z already tells W", "QL14C80",
     "\tmovf\t_y,w\n\tmovwf\t_x\n\tmovf\t_x,w\n\tskipz\n\treturn\n\tgoto\tfar\n", {"\tmovf\t_x,w"}},
    {"reload whose Z is read", "QL14C80", "\tmovwf\t_x\n\tmovf\t_x,w\n\tskipnz\n\treturn\n\tgoto\tfar\n", {}},
    {"reload whose Z may reach the caller", "QL14C80", "\tmovwf\t_x\n\tmovf\t_x,w\n\treturn\n", {}},
    {"reload of a port", "QL14C80", "\tmovwf\t6\n\tmovf\t6,w\n\taddwf\t_y,f\n\treturn\n", {}},
    {"reload after a skipped store", "QL14C80",
     "\tbtfsc\t_y,0\n\tmovwf\t_x\n\tmovf\t_x,w\n\taddwf\t_y,f\n\treturn\n", {}},
    {"reload of another byte, or with a label between", "QL14C80",
     "\tmovwf\t_x\n\tmovf\t_y,w\n\taddwf\t_y,f\n\tmovwf\t_x\nl1:\tmovf\t_x,w\n\taddwf\t_y,f\n\tgoto\tl1\n", {}},
    {"Z set after a skip is not set for sure", "QL14C80",
     "\tmovwf\t_x\n\tmovf\t_x,w\n\tbtfsc\t_y,1\n\taddwf\t_y,f\n\tskipz\n\treturn\n\tgoto\tfar\n", {}},
    // Places relative to $ keep the whole source as it is.
    {"a jump relative to $", "QL14C80", "\tpagesel\t$\n\tfcall\tfar\n\tgoto\t$+2\n\tgoto\tl1\nl1:\n\treturn\n", {}},
};

TEST(VessikOptimise, RemovesWhatChangesNothingAndKeepsTheRest) {
    for (const Case &c : kCases) EXPECT_EQ(removed_lines(c.chip, c.body), c.removed) << c.what;
}

// Without -o the source is assembled as it stands.
TEST(VessikOptimise, OffWithoutTheOption) {
    ScratchDir dir;
    const std::string source = "\tpsect\ttext,class=CODE,delta=2\n\tgoto\tl1\nl1:\n\treturn\n";
    write_file(dir / "t.as", source);
    RunOptions o;
    o.cwd = dir.path();
    RunResult r = run_program(stage_program("vessik"),
                              {"--chip=QL14C80", std::string("-C") + kChipFile, "-a", "-oout.as", "t.as"}, o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "out.as"), source);
}

// After removals the listing shows the code assembled, a label takes the
// address of the code that remains, a jump to a repeated selection's target
// carries no page check, and a line record goes to the next instruction.
TEST(VessikOptimise, ListingLabelsAndLineRecordsFollowTheCode) {
    ScratchDir dir;
    write_file(dir / "t.as",
               "\tglobal\tfar,after\n"
               "\tpsect\ttext,class=CODE,delta=2\n"
               "\tfile\t\"t.c\"\n"
               "\tline\t3\n"
               "\tpagesel\t$\n"
               "\tline\t4\n"
               "\tfcall\tfar\n"
               "\tpagesel\tfar\n"
               "\tmovlw\t1\n"
               "\tpagesel\tfar\n"
               "\tgoto\tfar\n"
               "after:\n"
               "\treturn\n");
    RunOptions o;
    o.cwd = dir.path();
    RunResult r = run_program(stage_program("vessik"),
                              {"--chip=QL14C80", std::string("-C") + kChipFile, "-o", "-ot.obj", "-lt.lst", "t.as"}, o);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = read_file(dir / "t.lst");
    EXPECT_EQ(listing.find("pagesel\t$"), std::string::npos) << listing;
    // fcall 3 words, pagesel 2, movlw 1, goto 1: "after" at 7.
    EXPECT_NE(listing.find("0007 "), std::string::npos) << listing;
    const std::string obj = read_file(dir / "t.obj");
    EXPECT_EQ(obj.find("jump into another page"), std::string::npos);
    // The dump lists the symbols: "after" at 7, line 4 at 0 and no line 3.
    r = run_program(stage_program("kasvel"), {"t.obj"}, o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("value=0x7 flags=0x10 psect=\"text\" name=\"after\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("value=0x0 flags=0x4 psect=\"text\" name=\"4\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("name=\"3\""), std::string::npos) << r.out;
}

}  // namespace

}  // namespace optimise_test
