// The benchmark's hand-written kernels (codegen/bench/kernels/<family>/*.as)
// run: each is built with a small C harness (codegen/bench/harness/) that
// calls it and checks its results against what the C kernel computes, on
// the benchmark's chip of its family. A wrong hand version would make its
// size ratio meaningless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_matrix.h"
#include "sim.h"
#include "testsupport.h"

namespace handkernel_tests {

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

struct HandCase {
    const char *kernel;
    const char *family;   // directory of the hand version
    const char *chip;     // the benchmark's chip of the family
    unsigned interrupts;  // raised while main runs (0: none)
};

// The kernels whose generated code was above 1.3 times the hand version on
// some family; copy does not fit QL12B10's memory with its harness, and
// Qel12 has no interrupts.
std::vector<HandCase> cases() {
    struct Family {
        const char *family, *chip;
    };
    constexpr Family kFamilies[] = {{"qel12", "QL12B10"}, {"qel14", "QL14C80"}, {"qel14e", "QL14EA4"}};
    constexpr const char *kKernels[] = {"copy", "mul8", "add32", "bytesum", "copy16", "crc8", "mul88", "intcount"};
    std::vector<HandCase> out;
    for (const char *k : kKernels)
        for (const Family &f : kFamilies) {
            const std::string kernel = k, family = f.family;
            if ((kernel == "copy" || kernel == "intcount") && family == "qel12") continue;
            out.push_back({k, f.family, f.chip, kernel == "intcount" ? 40u : 0u});
        }
    return out;
}

std::string case_name(const testing::TestParamInfo<HandCase> &info) {
    return std::string(info.param.kernel) + "_" + info.param.family;
}

class HandKernel : public testing::TestWithParam<HandCase> {};

}  // namespace

TEST_P(HandKernel, ComputesWhatTheCKernelComputes) {
    const HandCase &c = GetParam();
    const fs::path bench = fs::path(QEL_BENCH_KERNELS);
    ScratchDir dir;
    const std::string harness = std::string("h_") + c.kernel + ".c";
    const std::string hand = std::string(c.kernel) + ".as";
    fs::copy_file(bench / ".." / "harness" / (std::string(c.kernel) + ".c"), dir / harness);
    fs::copy_file(bench / c.family / hand, dir / hand);
    fs::copy_file(fs::path(QEL_E2E_PROGRAMS) / "e2e.h", dir / "e2e.h");
    // What the compiler leaves to the module that defines the function: its
    // parameter area and, on Qel12, its entry in the jump table.
    const std::string k = c.kernel;
    std::string glue = "\tglobal\t?_" + k + "\n\tpsect\thandargs,class=BANK0,space=1\n?_" + k + ":\tds\t2\n";
    if (std::string(c.family) == "qel12")
        glue += "\tglobal\tentry__" + k + ",_" + k + "\n\tpsect\tjmp_tab,class=ENTRY,delta=2\nentry__" + k +
                ":\n\tljmp\t_" + k + "\n";
    write_file(dir / "glue.as", glue);
    RunOptions options;
    options.cwd = dir.path();
    const RunResult build = run_program(
        stage_program("korrin"), {"--chip=" + std::string(c.chip), "--output=intel", harness, hand, "glue.as"}, options);
    ASSERT_EQ(build.status, 0) << build.out << build.err;
    if (kE2eBuildOnly) return;

    const std::string stem = harness.substr(0, harness.size() - 2);
    std::string error;
    qelsim::ChipModel chip;
    ASSERT_TRUE(qelsim::load_chip((stage_bin().parent_path() / "dat" / "korrin.ini").string(), c.chip, chip, error))
        << error;
    qelsim::Image image;
    ASSERT_TRUE(qelsim::load_hex((dir / (stem + ".hex")).string(), chip, image, error)) << error;
    qelsim::Symbols symbols;
    ASSERT_TRUE(symbols.load((dir / (stem + ".sym")).string(), error)) << error;
    const auto fail_at = symbols.value("_e2e_fail");
    const auto done_at = symbols.value("_e2e_done");
    const auto main_at = symbols.value("_main");
    ASSERT_TRUE(fail_at && done_at && main_at);

    qelsim::Machine m(chip);
    ASSERT_TRUE(m.load(image, error)) << error;
    qelsim::RunLimits limits;
    limits.max_cycles = 5'000'000;
    limits.breakpoints = {*main_at};
    ASSERT_EQ(m.run(limits), qelsim::Stop::Breakpoint) << m.describe_stop();
    // Steps that are no multiple of the loop's length land the interrupts
    // at every point of it in turn.
    for (unsigned i = 0; i < c.interrupts; ++i) m.interrupt_at(m.cycles() + 200 + i * 547);
    limits.breakpoints.clear();
    const qelsim::Stop stop = m.run(limits);
    EXPECT_EQ(stop, qelsim::Stop::SelfLoop) << m.describe_stop();
    EXPECT_EQ(m.peek(*done_at).value_or(0), 0xA5) << "main did not run to its end: " << m.describe_stop();
    EXPECT_EQ(m.peek(*fail_at).value_or(0xFF), 0) << "check " << static_cast<unsigned>(m.peek(*fail_at).value_or(0xFF))
                                                  << " of the " << c.kernel << " harness failed";
    if (c.interrupts) {
      EXPECT_EQ(m.interrupts_taken(), c.interrupts);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, HandKernel, testing::ValuesIn(cases()), case_name);

}  // namespace handkernel_tests
