// Where outputs go: every program with an output option, its output named by
// a device, a FIFO, a symbolic link and standard output. Devices, FIFOs and
// standard output are written in place (never replaced by a file); a link is
// followed and the file it leads to gets the output, the link staying a link.
// Also: standard output that takes nothing is a failure, and every image kind
// of one build holds the bytes of its edited HEX file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hexcheck.h"
#include "testsupport.h"

namespace output_destinations_test {

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

const char kAssembly[] = R"(	processor	QL14C80
	psect	entry,class=CODE,delta=2
	psect	vars1,class=BANK1,space=1
	global	_count
_count:	ds	1
	psect	entry
start:
	movlw	4
	banksel	_count
	movwf	_count&7Fh
done:
	ljmp	done
	end	start
)";

const char kSource[] = "int a;\nint f(void) { return a + 1; }\n";

std::string ini() { return (stage_bin().parent_path() / "dat" / "korrin.ini").string(); }

const std::vector<std::string> kGenmarTarget = {"-PMS0:code@CODE=00h-07FFhx4", "-PMS1:data@BANK0=020h-06Fh",
                                                "-PMS1:data@COMMON=070h-07Fh", "-PKORRINPQL14C80,2,8192,4,8,0,0,0"};
const std::vector<std::string> kLink = {"-cs", "-QQL14C80", "-ACODE=0h-1FFEh", "-ABANK1=0A0h-0EFh", "-pentry=0h",
                                        "-DCODE=2"};

RunResult run_in(const fs::path &dir, const std::string &program, const std::vector<std::string> &args) {
    RunOptions o;
    o.cwd = dir;
    o.timeout_seconds = 60;
    return run_program(stage_program(program), args, o);
}

// One output option of one program; "{out}" in the arguments stands for the
// output's name. An output named without an extension gets the format's
// (dravin): such a case is given names with one, links where need be.
struct OutputCase {
    const char *name;
    const char *program;
    std::vector<std::string> args;
    bool dotted = false;
};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.name; }

std::vector<OutputCase> output_cases() {
    return {
        {"prexel", "prexel", {"c.c", "{out}"}},
        {"tov", "tov", {"-v", "c.pre", "{out}"}},
        {"genmar_assembly", "genmar", joined(kGenmarTarget, {"-A{out}", "c.tov"})},
        {"genmar_debug", "genmar", joined(kGenmarTarget, {"-D{out}", "-Ag.as", "c.tov"})},
        {"vessik", "vessik", {"--chip=QL14C80", "-C" + ini(), "-o{out}", "p.as"}},
        {"brolk_output", "brolk", joined(kLink, {"-o{out}", "p.obj"})},
        {"brolk_map", "brolk", joined(kLink, {"-ob.obj", "-M{out}", "p.obj"})},
        {"brolk_symbols", "brolk", joined(kLink, {"-ob.obj", "-h{out}", "p.obj"})},
        {"fendrel", "fendrel", {"-i", "-16,2", "l.obj", "{out}"}},
        {"fendrel_symbols", "fendrel", {"-i", "-S{out}", "l.obj", "f.hex"}},
        {"fendrel_image_kind", "fendrel", {"-m", "--image=p.hex", "l.obj", "{out}"}},
        {"moskel", "moskel", {"p.hex", "-O{out}"}},
        {"moskel_log", "moskel", {"p.hex", "-Om.hex", "-logfile={out}"}},
        {"dravin", "dravin", {"p.hex", "-otitxt", "{out}"}, true},
        {"tavlin", "tavlin", {"p.as", "{out}"}},
        {"tavlin_html", "tavlin", {"-H", "p.as", "{out}"}},
        {"morvid", "morvid", {"-o{out}", "x.crf"}},
        {"kasvel", "kasvel", {"-O{out}", "p.obj"}},
    };
}

std::vector<std::string> with_output(std::vector<std::string> args, const std::string &out) {
    for (std::string &a : args)
        if (size_t p = a.find("{out}"); p != std::string::npos) a.replace(p, 5, out);
    return args;
}

// The names in a directory, links not followed.
std::vector<std::string> names_in(const fs::path &dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry &e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Replaces every `from` in the text by `to`.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
    for (size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size()) text.replace(p, from.size(), to);
    return text;
}

// The inputs of every case, made once: an assembly module, its object, the
// linked object, HEX and symbol file, a C source, its preprocessed text,
// intermediate code and cross-reference records.
class OutputDestinations : public testing::TestWithParam<OutputCase> {
public:
    static void SetUpTestSuite() {
        inputs_ = std::make_unique<ScratchDir>();
        const fs::path d = inputs_->path();
        write_file(d / "p.as", kAssembly);
        write_file(d / "c.c", kSource);
        const std::pair<const char *, std::vector<std::string>> steps[] = {
            {"vessik", {"--chip=QL14C80", "-C" + ini(), "-op.obj", "p.as"}},
            {"brolk", joined(kLink, {"-ol.obj", "-hp.sym", "p.obj"})},
            {"fendrel", {"-i", "-16,2", "l.obj", "p.hex"}},
            {"prexel", {"c.c", "c.pre"}},
            {"tov", {"-v", "-cx.crf", "c.pre", "c.tov"}},
        };
        for (const auto &[program, args] : steps) {
            RunResult r = run_in(d, program, args);
            ASSERT_EQ(r.status, 0) << program << ": " << r.out << r.err;
        }
    }
    static void TearDownTestSuite() { inputs_.reset(); }

protected:
    // A fresh directory with the inputs.
    void SetUp() override {
        for (const fs::directory_entry &e : fs::directory_iterator(inputs_->path()))
            fs::copy_file(e.path(), dir_.path() / e.path().filename());
    }
    // The name the case's output gets for a destination: the destination,
    // or for a case that needs an extension a link to it.
    std::string output_name(const std::string &destination, const std::string &dotted) {
        if (!GetParam().dotted || destination.find('.') != std::string::npos) return destination;
        fs::create_symlink(destination, dir_.path() / dotted);
        return dotted;
    }
    // What the case writes to a regular file, its own name in the text
    // replaced by `name`, which the run names its output (a name of the
    // same length keeps the layout of a text that shows it).
    std::string reference(const std::string &name) {
        const OutputCase &c = GetParam();
        std::string ref = "ref" + std::string(name.size() > 7 ? name.size() - 7 : 0, 'x') + ".out";
        RunResult r = run_in(dir_.path(), c.program, with_output(c.args, ref));
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        std::string text = read_file(dir_.path() / ref);
        EXPECT_FALSE(text.empty());
        fs::remove(dir_.path() / ref);
        return replaced(text, ref, name);
    }
    // Runs the case with its output named `name`: status 0, and besides the
    // outputs the other options name no file added (no temporary file left).
    void run_to(const std::string &name) {
        const OutputCase &c = GetParam();
        const std::vector<std::string> before = names_in(dir_.path());
        RunResult r = run_in(dir_.path(), c.program, with_output(c.args, name));
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        out_ = r.out;
        for (const std::string &f : names_in(dir_.path())) {
            if (std::find(before.begin(), before.end(), f) != before.end()) continue;
            EXPECT_TRUE(f == "g.as" || f == "b.obj" || f == "f.hex" || f == "m.hex") << f << " was left";
        }
    }

    static std::unique_ptr<ScratchDir> inputs_;
    ScratchDir dir_;
    std::string out_;
};

std::unique_ptr<ScratchDir> OutputDestinations::inputs_;

TEST_P(OutputDestinations, ACharacterDeviceIsWrittenInPlace) {
    // As root a null device of our own, so that a regression replaces it and not
    // the system's; elsewhere the system's, which a regression cannot replace.
    std::string device = "/dev/null";
    if (::geteuid() == 0 && ::mknod((dir_.path() / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        device = (dir_.path() / "null").string();
    run_to(output_name(device, "null.dev"));
    struct stat st {};
    ASSERT_EQ(::stat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << device << " is no longer a device";
}

TEST_P(OutputDestinations, AFifoIsWrittenInPlace) {
    const std::string want = reference("pipe.out");
    const fs::path fifo = dir_.path() / "pipe.out";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Our own writer end keeps the FIFO open, so the program's open finds a
    // reader and the reads here see no end until it is closed; the outputs
    // are small enough for the pipe to hold them whole.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    run_to("pipe.out");
    ::close(writer);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    ::close(reader);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
    EXPECT_EQ(got, want);
}

TEST_P(OutputDestinations, ASymbolicLinkLeadsToTheFileThatIsReplaced) {
    const std::string want = reference("link.out");
    write_file(dir_.path() / "target.out", "old");
    fs::create_symlink("target.out", dir_.path() / "link.out");
    run_to("link.out");
    EXPECT_TRUE(fs::is_symlink(dir_.path() / "link.out"));
    EXPECT_EQ(read_file(dir_.path() / "target.out"), want);
}

TEST_P(OutputDestinations, StandardOutputIsWrittenInPlace) {
    const std::string name = output_name("/dev/stdout", "stdout.dev");
    const std::string want = reference(name);
    run_to(name);
    EXPECT_NE(out_.find(want), std::string::npos) << out_;
}

INSTANTIATE_TEST_SUITE_P(Programs, OutputDestinations, testing::ValuesIn(output_cases()),
                         [](const testing::TestParamInfo<OutputCase> &info) { return std::string(info.param.name); });

// The programs that rewrite their inputs in place follow a link to the file
// it leads to.
TEST(OutputsInPlace, RewritesFollowSymbolicLinks) {
    ScratchDir d;
    write_file(d / "p.as", kAssembly);
    ASSERT_EQ(run_in(d.path(), "vessik", {"--chip=QL14C80", "-C" + ini(), "-op.obj", "p.as"}).status, 0);
    fs::create_symlink("p.obj", d / "link.obj");
    const std::vector<unsigned char> object = read_bytes(d / "p.obj");
    RunResult r = run_in(d.path(), "wexlar", {"-count", "link.obj"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(d / "link.obj"));
    EXPECT_NE(read_bytes(d / "p.obj"), object);  // _count is local now
    fs::create_symlink("real.lib", d / "link.lib");
    r = run_in(d.path(), "zemlor", {"r", "link.lib", "p.obj"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(d / "link.lib"));
    EXPECT_GT(fs::file_size(d / "real.lib"), object.size());
    EXPECT_EQ(names_in(d.path()), (std::vector<std::string>{"link.lib", "link.obj", "p.as", "p.obj", "real.lib"}));
}

// Standard output that takes nothing (a full device) is a failure, never a
// success with the output lost.
TEST(OutputsInPlace, StandardOutputThatTakesNothingFailsTheRun) {
    ScratchDir d;
    write_file(d / "p.as", kAssembly);
    write_file(d / "c.c", kSource);
    ASSERT_EQ(run_in(d.path(), "vessik", {"--chip=QL14C80", "-C" + ini(), "-op.obj", "p.as"}).status, 0);
    ASSERT_EQ(run_in(d.path(), "brolk", joined(kLink, {"-ol.obj", "p.obj"})).status, 0);
    ASSERT_EQ(run_in(d.path(), "fendrel", {"-i", "l.obj", "p.hex"}).status, 0);
    const std::pair<const char *, std::vector<std::string>> cases[] = {
        {"kasvel", {"p.obj"}},     {"korrin", {"--chipinfo"}}, {"moskel", {"p.hex"}},
        {"prexel", {"c.c"}},       {"tavlin", {"p.as"}},        {"brolk", joined(kLink, {"-ob.obj", "-M", "p.obj"})},
        {"fendrel", {"-i", "l.obj", "/dev/stdout"}},
    };
    for (const auto &[program, args] : cases) {
        SCOPED_TRACE(program);
        std::vector<std::string> sh = {"-c", "exec \"$0\" \"$@\" >/dev/full", stage_program(program).string()};
        sh.insert(sh.end(), args.begin(), args.end());
        RunOptions o;
        o.cwd = d.path();
        RunResult r = run_program("/bin/sh", sh, o);
        EXPECT_EQ(r.status, 1) << r.err;
    }
}

// With a checksum, a serial number and a fill, every image kind of a build
// holds the bytes of the edited HEX file, as srec_cat reads them.
TEST(OutputsInPlace, EveryImageKindHoldsTheEditedHexBytes) {
    if (!have_srec_cat()) GTEST_SKIP() << "srec_cat missing";
    ScratchDir d;
    write_file(d / "add.c", "unsigned char step = 3;\nvolatile unsigned int total;\n"
                            "void main(void) { total = step + 1000; for (;;) ; }\n");
    RunResult r = run_in(d.path(), "korrin",
                         {"--chip=QL14C80", "--output=mot,bin,tek,intel", "--fill=FF3F", "--serial=1234@100",
                          "--checksum=0-7FE@7FF", "add.c"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The binary image starts at 0 and covers the filled program memory whole.
    const std::vector<unsigned char> bin = read_bytes(d / "add.bin");
    ASSERT_EQ(bin.size(), 0x4000u);
    ByteMap image;
    for (size_t a = 0; a < bin.size(); ++a) image[uint32_t(a)] = bin[a];
    // The edits are there: the serial code at word 100h, the fill past the code.
    EXPECT_EQ(image[0x200], 0x12);
    EXPECT_EQ(image[0x201], 0x34);
    EXPECT_EQ(image[0x3FFE], 0xFF);
    EXPECT_EQ(image[0x3FFF], 0x3F);
    EXPECT_EQ(srec_cat_readback(d / "add.hex", "-intel", image), "");
    EXPECT_EQ(srec_cat_readback(d / "add.s19", "-motorola", image), "");
    EXPECT_EQ(srec_cat_readback(d / "add.tek", "-tektronix", image), "");
}

}  // namespace

}  // namespace output_destinations_test
