// No program writes an output over one of the files it reads: every option
// that names an output (the output itself, maps, symbol and debug files,
// listings, information pages, error files, prototype and cross-reference
// files, option-set files), given the name of an input, ends the run with
// its message before anything is written, and the input keeps its bytes.
// The inputs are real files of one build, so each program gets as far as it
// would with a correct command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testsupport.h"

namespace outputs_over_inputs_test {

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

constexpr const char *kChip = "--chip=QL14C80";

// One build's files, kept (--nodel): sources, preprocessed text,
// intermediate code, assembly, objects, the linked object, HEX, symbol,
// debug, map and cross-reference records; a library and a stop list.
class OutputsOverInputs : public testing::Test {
protected:
    static void SetUpTestSuite() {
        fixture_ = std::make_unique<ScratchDir>();
        const fs::path dir = fixture_->path();
        write_file(dir / "main.c", "unsigned char count;\nvoid main(void)\n{\n    ++count;\n}\n");
        // --nodel keeps the build's temporary files too: in a directory of
        // their own, removed with the fixture.
        temps_ = std::make_unique<ScratchDir>();
        RunOptions o;
        o.cwd = dir;
        o.timeout_seconds = 240;
        for (const char *var : {"TEMP", "TMP", "TMPDIR"}) o.env_set[var] = temps_->path().string();
        const RunResult build = run_program(stage_program("korrin"), {kChip, "--nodel", "-M", "--cr", "main.c"}, o);
        ASSERT_EQ(build.status, 0) << build.out << build.err;
        const RunResult lib = run_program(stage_program("zemlor"), {"r", "lib.lib", "main.obj"}, o);
        ASSERT_EQ(lib.status, 0) << lib.out << lib.err;
        const RunResult plib = run_program(stage_program("zemlor"), {"r", "lib.lpp", "main.tov"}, o);
        ASSERT_EQ(plib.status, 0) << plib.out << plib.err;
        write_file(dir / "stop.txt", "_main\n");
        for (const char *file : {"main.pre", "main.tov", "main.as", "main.sdb", "main.obj", "l.obj", "main.hex",
                                 "main.sym", "main.map", "morvid.tmp"})
            ASSERT_TRUE(fs::exists(dir / file)) << file;
    }
    static void TearDownTestSuite() {
        fixture_.reset();
        temps_.reset();
    }

    static std::unique_ptr<ScratchDir> fixture_, temps_;
};

std::unique_ptr<ScratchDir> OutputsOverInputs::fixture_, OutputsOverInputs::temps_;

struct Case {
    const char *program;
    std::vector<std::string> args;
    const char *input;  // the input that an output names
    unsigned message;
};

const Case kCases[] = {
    // korrin: what the user names, and the files of fixed names a build writes.
    {"korrin", {kChip, "-Mmain.c", "main.c"}, "main.c", 3712},
    {"korrin", {kChip, "--cr=main.c", "main.c"}, "main.c", 3712},
    {"korrin", {kChip, "-Gmain.c", "main.c"}, "main.c", 3712},
    {"korrin", {kChip, "-Emain.c", "main.c"}, "main.c", 1445},
    {"korrin", {kChip, "--getoption=brolk,main.c", "main.c"}, "main.c", 3712},
    {"korrin", {kChip, "main.c", "main.hex"}, "main.hex", 3712},
    {"korrin", {kChip, "main.c", "l.obj"}, "l.obj", 3712},
    {"korrin", {kChip, "main.c", "startup.as"}, "startup.as", 3712},
    // prexel: the output, the list file, the error file, the information page.
    {"prexel", {"main.c", "main.c"}, "main.c", 1440},
    {"prexel", {"-Lmain.c", "main.c", "out.pre"}, "main.c", 1440},
    {"prexel", {"-LM-main.c", "main.c", "out.pre"}, "main.c", 1440},
    {"prexel", {"-Emain.c", "main.c", "out.pre"}, "main.c", 1440},
    {"prexel", {"--UDF=main.c", "main.c", "out.pre"}, "main.c", 1444},
    // tov: the output, its scratch file, prototypes, cross-reference
    // records, the information page, the error file.
    {"tov", {"main.pre", "main.pre"}, "main.pre", 3406},
    {"tov", {"main.pre", "out.tov", "main.pre"}, "main.pre", 3406},
    {"tov", {"-pmain.pre", "main.pre", "out.tov"}, "main.pre", 3406},
    {"tov", {"-cmain.pre", "main.pre", "out.tov"}, "main.pre", 3406},
    {"tov", {"--udf=main.pre", "main.pre", "out.tov"}, "main.pre", 3406},
    {"tov", {"-Emain.pre", "main.pre", "out.tov"}, "main.pre", 3406},
    // genmar: assembly, symbolic debug file, information page, error file.
    {"genmar", {"-Amain.tov", "main.tov"}, "main.tov", 3503},
    {"genmar", {"main.tov", "main.tov"}, "main.tov", 3503},
    {"genmar", {"-Dmain.tov", "-Aout.as", "main.tov"}, "main.tov", 3503},
    {"genmar", {"--UDF=main.tov", "-Aout.as", "main.tov"}, "main.tov", 3503},
    {"genmar", {"-Emain.tov", "-Aout.as", "main.tov"}, "main.tov", 3503},
    // genmar: command lines in the wrong order, an output over a file of a
    // kind it reads.
    {"genmar", {"main.tov", "lib.lpp"}, "lib.lpp", 3537},
    {"genmar", {"-A", "main.tov", "lib.lpp"}, "main.tov", 3537},
    // vessik: object, listing, error file; the chip file is an input too.
    {"vessik", {"-omain.as", "main.as"}, "main.as", 3033},
    {"vessik", {"-lmain.as", "-oout.obj", "main.as"}, "main.as", 3033},
    {"vessik", {"-Emain.as", "-oout.obj", "main.as"}, "main.as", 3033},
    {"vessik", {"-Cstop.txt", "-ostop.txt", "main.as"}, "stop.txt", 3033},
    // brolk: linked object, map, symbol file, information page, error file.
    {"brolk", {"-omain.obj", "main.obj"}, "main.obj", 398},
    {"brolk", {"-Mmain.obj", "-oout.obj", "main.obj"}, "main.obj", 398},
    {"brolk", {"-h+main.obj", "-oout.obj", "main.obj"}, "main.obj", 398},
    {"brolk", {"--udf=main.obj", "-oout.obj", "main.obj"}, "main.obj", 398},
    {"brolk", {"-Emain.obj", "-oout.obj", "main.obj"}, "main.obj", 398},
    // fendrel: image, symbol file, error file.
    {"fendrel", {"-i", "l.obj", "l.obj"}, "l.obj", 3305},
    {"fendrel", {"-Sl.obj", "-i", "l.obj", "out.hex"}, "l.obj", 3305},
    {"fendrel", {"-El.obj", "-i", "l.obj", "out.hex"}, "l.obj", 3305},
    // moskel: the usage log (the image may be edited in place).
    {"moskel", {"main.hex", "-Oout.hex", "-logfile=main.hex"}, "main.hex", 3305},
    // dravin: any output over a file read, the debug file the symbol file
    // leads to among them; the error file.
    {"dravin", {"-m", "-PQL14C80,QEL14", "main.hex", "main.sym", "-ovelcof", "main.sdb"}, "main.sdb", 3606},
    {"dravin", {"-m", "-PQL14C80,QEL14", "main.hex", "main.sym", "-ozarvo", "main.sdb"}, "main.sdb", 3606},
    {"dravin", {"-m", "-PQL14C80,QEL14", "main.hex", "main.sym", "-oelf", "main.sdb"}, "main.sdb", 3606},
    {"dravin", {"-m", "-PQL14C80,QEL14", "main.hex", "main.sym", "-ovelcof", "main.sym"}, "main.sym", 3606},
    {"dravin", {"-emain.sym", "-m", "-PQL14C80,QEL14", "main.hex", "main.sym", "-ovelcof"}, "main.sym", 3606},
    // tavlin: the listing, plain or HTML.
    {"tavlin", {"main.c", "main.c"}, "main.c", 3700},
    {"tavlin", {"-h", "main.c", "main.c"}, "main.c", 3700},
    // morvid: the listing, over the records or the stop list.
    {"morvid", {"-omorvid.tmp", "morvid.tmp"}, "morvid.tmp", 3704},
    {"morvid", {"-Sstop.txt", "-ostop.txt", "morvid.tmp"}, "stop.txt", 3704},
    // zemlor: the library among its own members; kasvel: the dump.
    {"zemlor", {"r", "lib.lib", "main.obj", "lib.lib"}, "lib.lib", 3215},
    {"kasvel", {"main.obj", "-Omain.obj"}, "main.obj", 3203},
};

TEST_F(OutputsOverInputs, EveryOutputOptionRefusesAnInput) {
    for (const Case &c : kCases) {
        std::string shown = c.program;
        for (const std::string &a : c.args) shown += " " + a;
        SCOPED_TRACE(shown);
        ScratchDir dir;
        fs::copy(fixture_->path(), dir.path(), fs::copy_options::recursive);
        const std::vector<std::string> files = list_files(dir.path());
        const std::vector<unsigned char> before = read_bytes(dir / c.input);
        RunOptions o;
        o.cwd = dir.path();
        const RunResult r = run_program(stage_program(c.program), c.args, o);
        EXPECT_TRUE(r.status != 0 && !r.signalled) << r.status << r.out << r.err;
        const std::vector<unsigned> numbers = message_numbers(r.out + r.err);
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), c.message), numbers.end()) << r.out << r.err;
        EXPECT_EQ(read_bytes(dir / c.input), before);
        // Nothing else was written either.
        EXPECT_EQ(list_files(dir.path()), files);
    }
}

}  // namespace

}  // namespace outputs_over_inputs_test
