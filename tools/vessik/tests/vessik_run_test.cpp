// A hand-written program per family goes the whole way: assembled by vessik,
// linked by brolk, turned into Intel HEX by fendrel and run in the test
// simulator, which checks the values the program leaves in RAM.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testsupport.h"

namespace vessik_run_test {

namespace {

using namespace qeltest;

const char *kChipFile = QEL_SOURCE_DIR "/dat/korrin.ini";

struct Program {
    const char *chip;
    std::vector<std::string> sources;          // one module each
    std::vector<std::string> link_options;     // classes and placements
    std::vector<std::string> expect;           // qel_sim --expect words
};

void build_and_run(const Program &p) {
    fs::path sim = QEL_SIM_PROGRAM;
    if (!fs::exists(sim) || !fs::exists(stage_program("fendrel")) || !fs::exists(stage_program("brolk")))
        GTEST_SKIP() << "simulator, fendrel or brolk not built";
    ScratchDir dir;
    RunOptions o;
    o.cwd = dir.path();
    std::vector<std::string> objects;
    for (size_t i = 0; i < p.sources.size(); ++i) {
        std::string base = "m";
        base += std::to_string(i);
        write_file(dir / (base + ".as"), p.sources[i]);
        RunResult r = run_program(stage_program("vessik"),
                                  {std::string("--chip=") + p.chip, std::string("-C") + kChipFile, "-o" + base + ".obj",
                                   base + ".as"},
                                  o);
        ASSERT_EQ(r.status, 0) << p.chip << " module " << i << "\n" << r.err;
        objects.push_back(base + ".obj");
    }
    std::vector<std::string> link = {"-h+prog.sym", "-z", "-ol.obj", "-Mprog.map"};
    link.insert(link.end(), p.link_options.begin(), p.link_options.end());
    link.insert(link.end(), objects.begin(), objects.end());
    RunResult r = run_program(stage_program("brolk"), link, o);
    ASSERT_EQ(r.status, 0) << p.chip << " link\n" << r.err << r.out;
    r = run_program(stage_program("fendrel"), {"-i", "-16,2", "l.obj", "prog.hex"}, o);
    ASSERT_EQ(r.status, 0) << p.chip << " fendrel\n" << r.err << r.out;
    std::vector<std::string> args = {std::string("--chip=") + p.chip, std::string("--ini=") + kChipFile, "--sym=prog.sym",
                                     "--cycles=100000"};
    for (const std::string &e : p.expect) args.push_back("--expect=" + e);
    args.push_back("prog.hex");
    r = run_program(sim, args, o);
    EXPECT_EQ(r.status, 0) << p.chip << " simulation\n" << r.err << r.out;
}

// Sum 5+4+3+2+1 in a bank-1 variable, then call a routine placed in another
// page; on Qel14E also shift, branch and read memory through fsr0.
TEST(VessikRun, Qel14ProgramRunsToItsResults) {
    build_and_run({"QL14C80",
                   {"\tglobal\t_result,_other,sub\n"
                    "\tpsect\treset_vec,class=CODE,delta=2\n"
                    "reset_vec:\n\tljmp\tstart\n"
                    "\tpsect\ttext0,class=CODE,delta=2\n"
                    "start:\n"
                    "\tbanksel\t_count\n"
                    "\tmovlw\t5\n\tmovwf\t_count&07Fh\n\tclrf\t_result&07Fh\n"
                    "loop:\tmovf\t_count&07Fh,w\n\taddwf\t_result&07Fh,f\n\tdecfsz\t_count&07Fh,f\n\tgoto\tloop\n"
                    "\tfcall\tsub\n"
                    "\tpagesel\t$\n"
                    "\tbanksel\t_other\n\tmovwf\t_other&07Fh\n"
                    "idle:\tgoto\tidle\n"
                    "\tpsect\tbank1,class=BANK1,space=1\n"
                    "_count:\tds\t1\n_result:\tds\t1\n_other:\tds\t1\n"
                    "\tend\treset_vec\n",
                    "\tglobal\tsub\n"
                    "\tpsect\ttext1,class=CODE,delta=2\n"
                    "sub:\tmovlw\t40\n\taddlw\t2\n\treturn\n"},
                   {"-ACODE=00h-07FFhx4", "-DCODE=2", "-ABANK1=0A0h-0EFh", "-preset_vec=0h", "-ptext1=0900h"},
                   {"_result=15", "_other=42"}});
}

TEST(VessikRun, Qel14EProgramRunsToItsResults) {
    build_and_run({"QL14EC13",
                   {"\tglobal\t_result,_other,_copy,sub\n"
                    "\tpsect\treset_vec,class=CODE,delta=2\n"
                    "reset_vec:\n\tljmp\tstart\n"
                    "\tpsect\ttext0,class=CODE,delta=2\n"
                    "start:\n"
                    "\tbanksel\t_count\n"
                    "\tmovlw\t5\n\tmovwf\t_count&07Fh\n\tclrf\t_result&07Fh\n"
                    "loop:\tmovf\t_count&07Fh,w\n\taddwf\t_result&07Fh,f\n\tdecfsz\t_count&07Fh,f\n\tbra\tloop\n"
                    "\tlslf\t_result&07Fh,f\n"
                    "\tmovlw\tlow(_result)\n\tmovwf\t4\n\tmovlw\thigh(_result)\n\tmovwf\t5\n"
                    "\tmoviw\t0[fsr0]\n\tmovwf\t_copy&07Fh\n"
                    "\tfcall\tsub\n"
                    "\tpagesel\t$\n"
                    "\tmovwf\t_other&07Fh\n"
                    "idle:\tbra\tidle\n"
                    "\tpsect\tbank2,class=BANK2,space=1\n"
                    "_count:\tds\t1\n_result:\tds\t1\n_other:\tds\t1\n_copy:\tds\t1\n"
                    "\tend\treset_vec\n",
                    "\tglobal\tsub\n"
                    "\tpsect\ttext1,class=CODE,delta=2\n"
                    "sub:\tmovlw\t21\n\tmovwf\t0x70\n\tlslf\t0x70,w\n\treturn\n"},
                   {"-ACODE=00h-07FFhx4", "-DCODE=2", "-ABANK2=0120h-016Fh", "-preset_vec=0h", "-ptext1=01000h"},
                   {"_result=30", "_other=42", "_copy=30"}});
}

// Qel12: the reset vector is the last word; execution wraps to 0.
TEST(VessikRun, Qel12ProgramRunsToItsResults) {
    build_and_run({"QL12C20",
                   {"\tglobal\t_result,_other,sub\n"
                    "\tpsect\treset_vec,class=CODE,delta=2\n"
                    "reset_vec:\n\tmovlw\t0x50\n"
                    "\tpsect\tinit,class=CODE,delta=2\n"
                    "start:\n"
                    "\tbanksel\t_count\n"
                    "\tmovlw\t5\n\tmovwf\t_count&01Fh\n\tclrf\t_result&01Fh\n"
                    "loop:\tmovf\t_count&01Fh,w\n\taddwf\t_result&01Fh,f\n\tdecfsz\t_count&01Fh,f\n\tgoto\tloop\n"
                    "\tfcall\tsub\n"
                    "\tpagesel\t$\n"
                    "\tbanksel\t_other\n\tmovwf\t_other&01Fh\n"
                    "idle:\tgoto\tidle\n"
                    "\tpsect\tbank1,class=BANK1,space=1\n"
                    "_count:\tds\t1\n_result:\tds\t1\n_other:\tds\t1\n"
                    "\tend\tstart\n",
                    "\tglobal\tsub\n"
                    "\tpsect\ttext1,class=CODE,delta=2\n"
                    "sub:\tretlw\t42\n"},
                   {"-ACODE=00h-01FFhx4", "-DCODE=2", "-ABANK1=030h-03Fh", "-preset_vec=07FFh", "-pinit=0h",
                    "-ptext1=0200h"},
                   {"_result=15", "_other=42"}});
}

}  // namespace

namespace {

// A jump to a relocatable label placed in another page, without pagesel:
// the page checks vessik attaches make the linker report it; with pagesel
// the same jump links cleanly, also when a skip stands between the two (a
// conditional jump), but not when another instruction does.
TEST(VessikRun, FarJumpWithoutPageselIsReportedAtLink) {
    struct Case {
        const char *before;
        bool reported;
    };
    const Case cases[] = {
        {"", true},
        {"\tpagesel\tfar\n", false},
        {"\tpagesel\tfar\n\tbtfsc\t3,2\n", false},
        {"\tpagesel\tfar\n\tbtfss\t3,2\n\tbtfsc\t3,0\n", false},
        {"\tpagesel\tfar\n\tmovlw\t1\n", true},
        {"\tpagesel\tother\n\tbtfsc\t3,2\n", true},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        RunOptions o;
        o.cwd = dir.path();
        write_file(dir / "a.as", std::string("\tglobal\tfar,other\n\tpsect\tp0,class=CODE,delta=2\n") + c.before +
                                     "\tgoto\tfar\n");
        write_file(dir / "b.as", "\tglobal\tfar,other\n\tpsect\tp1,class=CODE,delta=2\nfar:\tnop\nother:\tnop\n");
        for (const char *m : {"a", "b"}) {
            RunResult r = run_program(stage_program("vessik"),
                                      {"--chip=QL14C80", std::string("-C") + kChipFile, std::string(m) + ".as"}, o);
            ASSERT_EQ(r.status, 0) << r.err;
        }
        RunResult r = run_program(stage_program("brolk"),
                                  {"-ACODE=00h-07FFhx4", "-DCODE=2", "-pp0=0", "-pp1=0900h", "-ol.obj", "a.obj", "b.obj"}, o);
        std::vector<unsigned> nums = message_numbers(r.err);
        bool page_message = std::find(nums.begin(), nums.end(), 478u) != nums.end();
        EXPECT_EQ(page_message, c.reported) << c.before << r.err;
    }
}

}  // namespace

}  // namespace vessik_run_test
