// End-to-end runs: every C program of tests/e2e/programs is built by the
// staged korrin for one chip of each family, with and without optimisation,
// and its HEX image runs in the test simulator. A program records the number
// of its first failed check in e2e_fail and sets e2e_done to 0xA5 when main
// has run to its end, so no golden output is needed.
//
// The first comment of a program may hold "e2e:" followed by words:
//   families=qel12,qel14,qel14e  the families it runs on (default: all)
//   interrupt=<n>                raise an interrupt n cycles after main starts
//   interrupt=<n>/<step>/<count> raise count interrupts, step cycles apart,
//                                the first n cycles after main starts (a step
//                                that is no multiple of a loop's length lands
//                                them at every point of the loop in turn)
//   cycles=<n>                   cycle limit (default 5000000)
//   error=<number>               the build must fail with this message
//   warning=<number>             the build must succeed with this message;
//                                the program is not run (the message says
//                                it cannot run on the chip as built)
//   runs=always                  runs also when the suite is off (QEL_E2E)
//   with=<file>,<file>           further inputs from programs/ built with it,
//                                after the program (a ".usb" description, an
//                                assembly file, a C source in a subdirectory
//                                such as parts/, which is no program itself)
//   apart=<file>,<file>          C sources of parts/ compiled alone first
//                                (korrin -c, the same chip and optimisation),
//                                their objects built with the program
//   clib=object                  linked against the object C library (a copy
//                                of the staged <family>/zvqel--c.lib) instead
//                                of the p-code library
//   chip=<name>                  built for and run on this chip instead of the
//                                usual one of its family (a chip with a part
//                                the usual one lacks)
//   options=<opt>,<opt>          further korrin options (--double=32)
//   setoption=<pass>:<file>      korrin's --setoption=<pass>,<file> with an
//                                option-set file of programs/ (arguments
//                                such as a qualifier put before the pass's)
//   watchdog=<n>                 the run resets by the watchdog n times
//                                (default 0; the watchdog runs only when the
//                                program's configuration word leaves it on)
//
// With QEL_E2E_ASMOPT=off in the environment the optimised builds leave out
// the assembler's optimisation (korrin --opt=default,-asm).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_matrix.h"
#include "sim.h"
#include "testsupport.h"

namespace e2e_tests {

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

struct ChipChoice {
    const char *name;   // a chip of the family with more than one bank
    const char *family;
};
constexpr ChipChoice kChips[] = {{"QL12C20", "qel12"}, {"QL14C80", "qel14"}, {"QL14EC13", "qel14e"}};

struct Directives {
    std::vector<std::string> families;
    uint64_t interrupt_after = 0;
    uint64_t interrupt_step = 0;
    uint64_t interrupt_count = 1;
    uint64_t cycles = 5'000'000;
    unsigned error = 0;
    unsigned warning = 0;
    bool always = false;
    std::vector<std::string> with;
    std::vector<std::string> apart;
    bool object_clib = false;
    std::string chip;
    std::vector<std::string> options;
    std::string setoption;  // <pass>:<file>
    unsigned watchdog_resets = 0;
};

Directives read_directives(const std::string &text) {
    Directives d;
    const size_t at = text.find("e2e:");
    if (at == std::string::npos) return d;
    const size_t end = text.find("*/", at);
    std::istringstream words(text.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4));
    std::string w;
    while (words >> w) {
        const size_t eq = w.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = w.substr(0, eq), value = w.substr(eq + 1);
        if (key == "families" || key == "with" || key == "apart" || key == "options") {
            std::stringstream list(value);
            std::string f;
            while (std::getline(list, f, ','))
                (key == "with"      ? d.with
                 : key == "apart"   ? d.apart
                 : key == "options" ? d.options
                                    : d.families)
                    .push_back(f);
        } else if (key == "interrupt") {
            std::stringstream parts(value);
            std::string part;
            std::vector<uint64_t> numbers;
            while (std::getline(parts, part, '/')) numbers.push_back(std::stoull(part));
            d.interrupt_after = numbers.empty() ? 0 : numbers[0];
            if (numbers.size() == 3) {
                d.interrupt_step = numbers[1];
                d.interrupt_count = numbers[2];
            }
        } else if (key == "cycles") {
            d.cycles = std::stoull(value);
        } else if (key == "runs") {
            d.always = value == "always";
        } else if (key == "error") {
            d.error = static_cast<unsigned>(std::stoul(value));
        } else if (key == "warning") {
            d.warning = static_cast<unsigned>(std::stoul(value));
        } else if (key == "clib") {
            d.object_clib = value == "object";
        } else if (key == "chip") {
            d.chip = value;
        } else if (key == "setoption") {
            d.setoption = value;
        } else if (key == "watchdog") {
            d.watchdog_resets = static_cast<unsigned>(std::stoul(value));
        }
    }
    return d;
}

// The family a chip name belongs to (its prefix).
std::string family_of_chip(const std::string &name) {
    if (name.rfind("QL12", 0) == 0) return "qel12";
    if (name.rfind("QL14E", 0) == 0) return "qel14e";
    if (name.rfind("QL14", 0) == 0) return "qel14";
    return "";
}

struct Case {
    std::string program;  // base name
    const ChipChoice *chip;
    bool optimise;
};

std::vector<Case> all_cases() {
    std::vector<std::string> programs;
    for (const auto &entry : fs::directory_iterator(QEL_E2E_PROGRAMS))
        if (entry.path().extension() == ".c") programs.push_back(entry.path().stem().string());
    std::sort(programs.begin(), programs.end());
    std::vector<Case> cases;
    for (size_t i = 0; i < programs.size(); ++i)
        for (size_t k = 0; k < std::size(kChips); ++k)
            for (bool opt : e2e_optimisations(i, k)) cases.push_back({programs[i], &kChips[k], opt});
    return cases;
}

// The hardware-stack figure the code generator reports in the assembly file:
// the last "Estimated maximum stack depth" of its call-graph tables, which
// counts the deepest call chain of main plus every interrupt level above it.
std::optional<unsigned> reported_stack_depth(const std::string &assembly) {
    const std::string key = ";; Estimated maximum stack depth ";
    const size_t at = assembly.rfind(key);
    if (at == std::string::npos) return std::nullopt;
    size_t end = at + key.size();
    unsigned n = 0;
    bool any = false;
    for (; end < assembly.size() && std::isdigit(static_cast<unsigned char>(assembly[end])); ++end) {
        n = n * 10 + static_cast<unsigned>(assembly[end] - '0');
        any = true;
    }
    return any ? std::optional<unsigned>(n) : std::nullopt;
}

// A program linked against the object C library: its own module's figure
// counts each call of a library function as one level, but the library
// function may go deeper (string-table reads, calls of further library
// functions). The library build lists each function's own use and every
// call (stack-use.txt beside the library's objects); a call of library
// function f from the program adds at most levels(f) - 1 to the figure.
class LibraryStack {
public:
    bool load(const fs::path &list) {
        std::istringstream in(read_file(list));
        std::string kind, a, b;
        while (in >> kind >> a >> b) {
            if (kind == "use") use_[a] = static_cast<unsigned>(std::stoul(b));
            else if (kind == "call") calls_[a].push_back(b);
        }
        return !use_.empty();
    }

    // The most levels that a call from the program into the library adds
    // to the figure of the program's module.
    unsigned extra(const std::string &assembly) const {
        unsigned most = 0;
        std::istringstream lines(assembly);
        std::string line;
        const std::string key = "\tFNCALL\t";
        while (std::getline(lines, line)) {
            if (line.compare(0, key.size(), key) != 0) continue;
            const std::string callee = line.substr(line.find(',') + 1);
            if (use_.count(callee)) most = std::max(most, levels(callee) - 1);
        }
        return most;
    }

private:
    unsigned levels(const std::string &f) const {
        std::vector<std::string> path;
        return levels(f, path);
    }
    unsigned levels(const std::string &f, std::vector<std::string> &path) const {
        const auto u = use_.find(f);
        // A routine that is no C function of the library takes its call.
        if (u == use_.end()) return 1;
        if (std::find(path.begin(), path.end(), f) != path.end()) return 0;
        path.push_back(f);
        unsigned below = 0;
        if (const auto c = calls_.find(f); c != calls_.end())
            for (const std::string &callee : c->second) below = std::max(below, levels(callee, path));
        path.pop_back();
        return u->second + below;
    }

    std::map<std::string, unsigned> use_;
    std::map<std::string, std::vector<std::string>> calls_;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.program << ".c on " << c.chip->name << (c.optimise ? " optimised" : " unoptimised");
}

std::string case_name(const testing::TestParamInfo<Case> &info) {
    return info.param.program + "_" + info.param.chip->name + (info.param.optimise ? "_opt" : "_noopt");
}

class EndToEnd : public testing::TestWithParam<Case> {};

TEST_P(EndToEnd, ProgramChecksItself) {
    const Case &c = GetParam();
    const fs::path source = fs::path(QEL_E2E_PROGRAMS) / (c.program + ".c");
    const Directives d = read_directives(read_file(source));
    if (!QEL_E2E_RUN && !d.always)
        GTEST_SKIP() << "end-to-end runs of this program are off: the code generator does not cover it yet "
                        "(configure with -DQEL_E2E=ON to run them)";
    if (!d.families.empty() && std::find(d.families.begin(), d.families.end(), c.chip->family) == d.families.end())
        GTEST_SKIP() << c.program << " does not run on " << c.chip->family;

    const std::string chip_name = !d.chip.empty() && family_of_chip(d.chip) == c.chip->family ? d.chip : c.chip->name;

    ScratchDir dir;
    fs::copy_file(source, dir / (c.program + ".c"));
    // The shared headers (e2e.h, case tables) go beside it.
    for (const fs::directory_entry &e : fs::directory_iterator(QEL_E2E_PROGRAMS))
        if (e.path().extension() == ".h") fs::copy_file(e.path(), dir / e.path().filename());
    std::vector<std::string> args = {"--chip=" + chip_name, "--output=intel", c.program + ".c"};
    for (const std::string &input : d.with) {
        // A further C source may sit in a subdirectory (its own .c files are
        // not programs of their own).
        fs::create_directories((dir / input).parent_path());
        fs::copy_file(fs::path(QEL_E2E_PROGRAMS) / input, dir / input);
        args.push_back(input);
    }
    if (!c.optimise) args.insert(args.begin() + 1, "--opt=none");
    else for (const std::string &o : e2e_optimised_options()) args.insert(args.begin() + 1, o);
    args.insert(args.begin() + 1, d.options.begin(), d.options.end());
    if (const size_t colon = d.setoption.find(':'); colon != std::string::npos) {
        const std::string file = d.setoption.substr(colon + 1);
        fs::copy_file(fs::path(QEL_E2E_PROGRAMS) / file, dir / file);
        args.insert(args.begin() + 1, "--setoption=" + d.setoption.substr(0, colon) + "," + file);
    }
    if (d.object_clib) {
        // The driver's object scan may reorder the library's modules in place.
        const char *library = "zvqel--c.lib";
        const fs::path staged = stage_bin().parent_path() / "lib" / c.chip->family / library;
        if (!fs::exists(staged)) GTEST_SKIP() << "the object C library is not built (QEL_CLIB_OBJECTS is off)";
        fs::copy_file(staged, dir / library);
        args.insert(args.begin() + 1, "--runtime=default,-clib");
        args.push_back(library);
    }
    RunOptions options;
    options.cwd = dir.path();
    options.timeout_seconds = 240;
    for (const std::string &input : d.apart) {
        // A module compiled alone: no main, its object built with the program.
        fs::create_directories((dir / input).parent_path());
        fs::copy_file(fs::path(QEL_E2E_PROGRAMS) / input, dir / input);
        std::vector<std::string> alone = {"--chip=" + chip_name, "-c", input};
        if (!c.optimise) alone.insert(alone.begin() + 1, "--opt=none");
        else for (const std::string &o : e2e_optimised_options()) alone.insert(alone.begin() + 1, o);
        const RunResult compiled = run_program(stage_program("korrin"), alone, options);
        ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
        args.push_back(fs::path(input).filename().replace_extension(".obj").string());
    }
    const RunResult build = run_program(stage_program("korrin"), args, options);
    const std::string log = build.out + build.err;
    if (d.error) {
        EXPECT_NE(build.status, 0) << log;
        const std::vector<unsigned> numbers = message_numbers(log);
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), d.error), numbers.end())
            << "expected message " << d.error << "\n" << log;
        return;
    }
    ASSERT_EQ(build.status, 0) << log;
    if (d.warning) {
        const std::vector<unsigned> numbers = message_numbers(log);
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), d.warning), numbers.end())
            << "expected message " << d.warning << "\n" << log;
        return;
    }

    // The debug converter reads the program's symbolic-debug file, named by
    // the module line of the symbol file, without a message.
    EXPECT_NE(read_file(dir / (c.program + ".sym")).find("\n" + c.program + ".obj\n"), std::string::npos)
        << "the symbol file does not name the module " << c.program << ".obj";
    std::string family = c.chip->family;
    std::transform(family.begin(), family.end(), family.begin(), [](unsigned char ch) { return std::toupper(ch); });
    const RunResult conv = run_program(stage_program("dravin"),
                                       {"-k", "-m", "-P" + chip_name + ",0," + family,
                                        "-NCONST,CODE,STRCODE,ENTRY,STRING", c.program + ".hex", c.program + ".sym",
                                        "-ovelcof", "debug.cof"},
                                       options);
    EXPECT_EQ(conv.status, 0) << conv.out << conv.err;
    // Nothing to report but 1289: two line entries farther apart than the
    // debug format's line records reach (a long run of code from one source
    // line, or library code without lines between two functions).
    std::vector<unsigned> reported = message_numbers(conv.out + conv.err);
    std::erase(reported, 1289u);
    EXPECT_TRUE(reported.empty()) << conv.out << conv.err;
    // Only the symbolic-debug file names the source.
    EXPECT_NE(read_file(dir / "debug.cof").find(c.program + ".c"), std::string::npos)
        << "the debug file lacks what " << c.program << ".sdb holds";
    // The code generator's figure for the return stack, which the run must not exceed.
    const std::string assembly = read_file(dir / (c.program + ".as"));
    std::optional<unsigned> figure = reported_stack_depth(assembly);
    ASSERT_TRUE(figure.has_value()) << c.program << ".as reports no maximum stack depth";
    if (kE2eBuildOnly) return;

    std::string error;
    qelsim::ChipModel chip;
    ASSERT_TRUE(qelsim::load_chip((stage_bin().parent_path() / "dat" / "korrin.ini").string(), chip_name, chip, error))
        << error;
    qelsim::Image image;
    ASSERT_TRUE(qelsim::load_hex((dir / (c.program + ".hex")).string(), chip, image, error)) << error;
    qelsim::Symbols symbols;
    ASSERT_TRUE(symbols.load((dir / (c.program + ".sym")).string(), error)) << error;
    const auto fail_at = symbols.value("_e2e_fail");
    const auto done_at = symbols.value("_e2e_done");
    ASSERT_TRUE(fail_at && done_at) << "the symbol file lacks _e2e_fail or _e2e_done";

    qelsim::Machine m(chip);
    ASSERT_TRUE(m.load(image, error)) << error;
    qelsim::RunLimits limits;
    limits.max_cycles = d.cycles;
    // The run stops once where main starts: the interrupt is timed from
    // there, and the return-stack use is counted from there (the start-up
    // code's own calls are outside the call graph the code generator sizes).
    const auto main_at = symbols.value("_main");
    ASSERT_TRUE(main_at.has_value()) << "no _main in the symbol file";
    limits.breakpoints = {*main_at};
    ASSERT_EQ(m.run(limits), qelsim::Stop::Breakpoint) << m.describe_stop();
    m.restart_stack_record();
    if (d.interrupt_after) {
        for (uint64_t i = 0; i < d.interrupt_count; ++i)
            m.interrupt_at(m.cycles() + d.interrupt_after + i * d.interrupt_step);
    }
    limits.breakpoints.clear();
    const qelsim::Stop stop = m.run(limits);
    const auto done = m.peek(*done_at);
    const auto failed = m.peek(*fail_at);
    EXPECT_EQ(stop, qelsim::Stop::SelfLoop) << m.describe_stop();
    EXPECT_EQ(done.value_or(0), 0xA5) << "main did not run to its end: " << m.describe_stop();
    EXPECT_EQ(failed.value_or(0xFF), 0) << "check " << static_cast<unsigned>(failed.value_or(0xFF)) << " of "
                                        << c.program << ".c failed";
    if (d.interrupt_after) {
        EXPECT_GE(m.interrupts_taken(), 1u);
    }
    EXPECT_EQ(m.watchdog_resets(), d.watchdog_resets) << "resets by the watchdog";
    // The run never went deeper into the return stack than the code
    // generator said it could.
    if (d.object_clib) {
        LibraryStack library;
        const fs::path list = fs::path(QEL_CLIB_WORK) / c.chip->family / "zvqel--c.objwork" / "stack-use.txt";
        ASSERT_TRUE(library.load(list)) << "no hardware-stack figures of the object library in " << list;
        *figure += library.extra(assembly);
    }
    EXPECT_LE(m.max_stack_depth(), *figure) << "the run used " << m.max_stack_depth()
                                            << " return-stack levels; the code generator reported " << *figure;
}

INSTANTIATE_TEST_SUITE_P(Programs, EndToEnd, testing::ValuesIn(all_cases()), case_name);

// Jump-table returns only replace the calls that would go deeper than the
// chip's return stack: a program that fits builds to the same image with
// and without them, on every family and optimisation setting. Where the
// programs are only built (the sanitizer build), each program is compared on
// one family in turn, optimised or not alternating: every family and both
// settings still go through the sanitized toolchain.
TEST(EndToEndStackCall, ProgramsThatFitTheStackBuildTheSameImage) {
    const char *const programs[] = {"argframes", "bitfunc", "arith16", "funcptr"};
    for (size_t p = 0; p < std::size(programs); ++p) {
        const char *program = programs[p];
        for (size_t k = 0; k < std::size(kChips); ++k) {
            if (kE2eBuildOnly && k != p % std::size(kChips)) continue;
            const ChipChoice &chip = kChips[k];
            const std::vector<bool> settings = kE2eBuildOnly ? std::vector<bool>{p % 2 == 0} : e2e_optimisations(p, k);
            for (bool optimise : settings) {
                std::string images[2];
                for (int stackcall = 0; stackcall < 2; ++stackcall) {
                    ScratchDir dir;
                    const std::string source = std::string(program) + ".c";
                    fs::copy_file(fs::path(QEL_E2E_PROGRAMS) / source, dir / source);
                    fs::copy_file(fs::path(QEL_E2E_PROGRAMS) / "e2e.h", dir / "e2e.h");
                    std::vector<std::string> args = {"--chip=" + std::string(chip.name), "--output=intel", source};
                    if (!optimise) args.insert(args.begin() + 1, "--opt=none");
                    if (stackcall) args.insert(args.begin() + 1, "--runtime=+stackcall");
                    RunOptions options;
                    options.cwd = dir.path();
                    options.timeout_seconds = 240;
                    const RunResult build = run_program(stage_program("korrin"), args, options);
                    ASSERT_EQ(build.status, 0) << program << " on " << chip.name << "\n" << build.out << build.err;
                    images[stackcall] = read_file(dir / (std::string(program) + ".hex"));
                }
                EXPECT_FALSE(images[0].empty());
                EXPECT_EQ(images[0], images[1]) << program << " on " << chip.name << (optimise ? " optimised" : "");
            }
        }
    }
}

TEST(EndToEndDirectives, AreReadFromTheFirstComment) {
    const Directives d =
        read_directives("/* e2e: families=qel14,qel14e interrupt=2000 error=1089 cycles=7 with=a.usb,b.c clib=object text */");
    EXPECT_EQ(d.families, (std::vector<std::string>{"qel14", "qel14e"}));
    EXPECT_EQ(d.interrupt_after, 2000u);
    EXPECT_EQ(d.interrupt_count, 1u);
    EXPECT_EQ(read_directives("/* e2e: interrupt=900/37/50 */").interrupt_count, 50u);
    EXPECT_EQ(read_directives("/* e2e: interrupt=900/37/50 */").interrupt_step, 37u);
    EXPECT_EQ(d.error, 1089u);
    EXPECT_EQ(d.warning, 0u);
    EXPECT_EQ(read_directives("/* e2e: warning=1393 */").warning, 1393u);
    EXPECT_EQ(d.cycles, 7u);
    EXPECT_EQ(d.with, (std::vector<std::string>{"a.usb", "b.c"}));
    EXPECT_EQ(read_directives("/* e2e: apart=parts/a.c,parts/b.c */").apart,
              (std::vector<std::string>{"parts/a.c", "parts/b.c"}));
    EXPECT_TRUE(d.object_clib);
    EXPECT_EQ(read_directives("/* e2e: chip=QL12E25 */").chip, "QL12E25");
    EXPECT_EQ(read_directives("/* e2e: options=--double=32,--float=32 */").options,
              (std::vector<std::string>{"--double=32", "--float=32"}));
    EXPECT_EQ(read_directives("/* e2e: setoption=tov:q.opt */").setoption, "tov:q.opt");
    EXPECT_EQ(family_of_chip("QL12E25"), "qel12");
    EXPECT_EQ(family_of_chip("QL14EC13"), "qel14e");
    EXPECT_EQ(family_of_chip("QL14C80"), "qel14");
}

}  // namespace

}  // namespace e2e_tests
