// Every chip of the staged korrin.ini builds a small C program through the
// driver's default road (HEX image, debug file, symbol file) and runs it in
// the simulator: a chip whose settings one of the passes cannot take (its
// processor id, its banks, its memory) stops here rather than in a user's
// first build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim.h"
#include "testsupport.h"

namespace everychip_tests {

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

fs::path staged_ini() { return stage_bin().parent_path() / "dat" / "korrin.ini"; }

// The section names of the chip configuration file.
std::vector<std::string> chip_names() {
    std::vector<std::string> names;
    std::ifstream in(staged_ini());
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > 2 && line[0] == '[' && line.back() == ']') names.push_back(line.substr(1, line.size() - 2));
    }
    return names;
}

constexpr const char *kProgram = R"(volatile unsigned char result;
unsigned int table[4] = {1, 20, 300, 4000};
static unsigned int sum(const unsigned int *p, unsigned char n)
{
    unsigned int s = 0;
    while (n--)
        s += *p++;
    return s;
}
void main(void)
{
    result = sum(table, 4) == 4321 ? 0x5A : 0xEE;
    for (;;)
        ;
}
)";

class EveryChip : public testing::TestWithParam<std::string> {};

TEST_P(EveryChip, BuildsAndRunsAProgram) {
    const std::string chip_name = GetParam();
    ScratchDir dir;
    {
        std::ofstream out(dir / "first.c");
        out << kProgram;
    }
    RunOptions options;
    options.cwd = dir.path();
    options.timeout_seconds = 120;
    const RunResult build = run_program(stage_program("korrin"), {"--chip=" + chip_name, "first.c"}, options);
    ASSERT_EQ(build.status, 0) << build.out << build.err;
    EXPECT_TRUE(message_numbers(build.out + build.err).empty()) << build.out << build.err;
    for (const char *ext : {".hex", ".cof", ".sym"}) EXPECT_TRUE(fs::exists(dir / (std::string("first") + ext))) << ext;

    std::string error;
    qelsim::ChipModel chip;
    ASSERT_TRUE(qelsim::load_chip(staged_ini().string(), chip_name, chip, error)) << error;
    qelsim::Image image;
    ASSERT_TRUE(qelsim::load_hex((dir / "first.hex").string(), chip, image, error)) << error;
    qelsim::Symbols symbols;
    ASSERT_TRUE(symbols.load((dir / "first.sym").string(), error)) << error;
    const auto result_at = symbols.value("_result");
    ASSERT_TRUE(result_at.has_value());
    qelsim::Machine m(chip);
    ASSERT_TRUE(m.load(image, error)) << error;
    qelsim::RunLimits limits;
    limits.max_cycles = 100'000;
    EXPECT_EQ(m.run(limits), qelsim::Stop::SelfLoop) << m.describe_stop();
    EXPECT_EQ(m.peek(*result_at).value_or(0), 0x5A);
}

INSTANTIATE_TEST_SUITE_P(Chips, EveryChip, testing::ValuesIn(chip_names()),
                         [](const testing::TestParamInfo<std::string> &info) { return info.param; });

}  // namespace

}  // namespace everychip_tests
