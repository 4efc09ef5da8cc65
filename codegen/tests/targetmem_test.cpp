#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "alert.h"
#include "asmwriter.h"
#include "regmodel.h"
#include "targetmem.h"
#include "testsupport.h"

namespace {

class TargetMemTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        targetmodel_reset();
        regmodel_reset();
        asmwriter_reset();
    }
};

std::vector<unsigned> membersOf(const RegisterSet *s) {
    std::vector<unsigned> out;
    if (!s) return out;
    Vector *v = set_members(s);
    for (unsigned i = 0; i < v->count; ++i) out.push_back(unsigned(vec_as_int(v->items[i])));
    vec_free(v);
    return out;
}

}  // namespace

TEST_F(TargetMemTest, ProcessorDescription) {
    parseProcessorSpec("KORRINPQL14C80,2,8192,4,8,0,1,258");
    TargetModel &m = targetmodel();
    EXPECT_EQ(m.chipName, "QL14C80");
    EXPECT_EQ(m.family, 2);
    EXPECT_EQ(m.romSize, 8192u);
    EXPECT_EQ(m.bankCount, 4u);
    EXPECT_EQ(m.hwStackDepth, 8u);
    EXPECT_EQ(m.stackJumpReturns, 1u);
    EXPECT_EQ(m.btempNeedsBank0, 2);  // low 8 bits
    // Without the whole prefix nothing changes.
    parseProcessorSpec("KORRINXQL12A05,1,512,1,2,0,0,1");
    parseProcessorSpec("QL12A05,1,512,1,2,0,0,1");
    EXPECT_EQ(m.chipName, "QL14C80");
    // A missing field.
    alert_set_limit(UINT32_MAX);
    testing::internal::CaptureStderr();
    parseProcessorSpec("KORRINPQL12A05,1,512");
    EXPECT_EQ(qeltest::message_numbers(testing::internal::GetCapturedStderr()), std::vector<unsigned>{609});
    EXPECT_EQ(m.chipName, "QL12A05");
    EXPECT_EQ(m.romSize, 512u);
}

TEST_F(TargetMemTest, BanksAndLinearAddresses) {
    targetmodel().family = 1;
    EXPECT_EQ(addressBank(0x45, false), 2);
    EXPECT_EQ(addressBank(0x245, true), 2);
    EXPECT_EQ(bankBase(3), 96u);
    targetmodel().family = 3;
    EXPECT_EQ(addressBank(0x1A5, false), 3);
    EXPECT_EQ(addressBank(0x800, true), 2);
    EXPECT_EQ(bankBase(3), 384u);
    EXPECT_EQ(bankedToLinear(0xA5), 0x2055u);
    EXPECT_EQ(linearToBanked(0x2055), 0xA5u);
    EXPECT_EQ(bankedToLinear(0x20), 0x2000u);
    EXPECT_EQ(linearToBanked(0x204F), 0x6Fu);
    EXPECT_EQ(linearToBanked(0x2050), 0xA0u);
    targetmodel().family = 0;
    EXPECT_EQ(addressBank(0x45, false), -4);
}

TEST_F(TargetMemTest, RegionsOfClasses) {
    EXPECT_FALSE(isDataRegion("RAM", 1));
    EXPECT_TRUE(isDataRegion("EEDATA", 2));
    EXPECT_FALSE(isDataRegion("CODE", 0));
    EXPECT_FALSE(isBankRegion("ABS1", 1));
    EXPECT_FALSE(isBankRegion("BIGRAM", 1));
    EXPECT_TRUE(isBankRegion("BANK1", 1));
    targetmodel().family = 2;
    struct Case { const char *name; int space; bool kept; int bank, cost; uint32_t quals; unsigned flags; };
    const Case cases[] = {
        {"BANK0", 1, true, 0, 1, kQualBank0, 0},  {"BANK1", 1, true, 1, 2, kQualBank1, 0},
        {"BANK2", 1, true, 2, 5, kQualBank2, 0},  {"BANK3", 1, true, 3, 4, kQualBank3, 0},
        {"BANK5", 1, true, 5, 6, 0, 0},           {"SFR1", 1, true, 1, 2, kQualBank1, kRegionSfr},
        {"RAM1", 1, false, 1, 0, 0, 0},           {"ABS2", 1, false, 2, 0, 0, 0},
        {"CODE", 0, true, -3, 0, kQualConst, 0},  {"EEDATA", 2, true, -3, 0, 0, 0},
    };
    for (const Case &c : cases) {
        TargetRegion r;
        r.name = c.name;
        r.space = c.space;
        r.start = 0x20;
        r.size = 16;
        EXPECT_EQ(setupTargetRegion(r), c.kept) << c.name;
        if (!c.kept) continue;
        EXPECT_EQ(r.bank, c.bank) << c.name;
        EXPECT_EQ(r.cost, c.cost) << c.name;
        EXPECT_EQ(r.qualifiers, c.quals) << c.name;
        EXPECT_EQ(r.flags, c.flags) << c.name;
    }
    EXPECT_EQ(targetmodel().topBankRegion, "BANK5");
    // On Qel14E bank 2 is no exception.
    targetmodel().family = 3;
    TargetRegion b2;
    b2.name = "BANK2";
    setupTargetRegion(b2);
    EXPECT_EQ(b2.cost, 3);
}

TEST_F(TargetMemTest, CommonMemoryHoldsBtemp) {
    targetmodel().family = 1;
    TargetRegion small;
    small.name = "COMMON";
    small.start = 0x0A;
    small.size = 6;
    ASSERT_TRUE(setupTargetRegion(small));
    EXPECT_EQ(small.size, 0u);
    EXPECT_EQ(small.cost, 500);
    EXPECT_EQ(small.bank, -1);
    EXPECT_EQ(targetmodel().btempSize, 6u);
    EXPECT_EQ(targetmodel().btempAddr, 0x0Au);
    EXPECT_EQ(membersOf(regmodel().reservedBtempRegs), (std::vector<unsigned>{14, 15}));
    EXPECT_TRUE(asmwriter().usesBtemp);

    targetmodel_reset();
    targetmodel().family = 2;
    TargetRegion common;
    common.name = "COMMON";
    common.start = 0x70;
    common.size = 16;
    ASSERT_TRUE(setupTargetRegion(common));
    EXPECT_EQ(common.size, 13u);   // btemp, and below it the end address of the start-up's initialise loop
    EXPECT_EQ(common.qualifiers, kQualNear);
    EXPECT_EQ(targetmodel().btempAddr, 0x7Eu);
    EXPECT_EQ(membersOf(regmodel().reservedBtempRegs), (std::vector<unsigned>{8, 10, 11, 12, 13, 14, 15}));
}

// Every chip of the chip file, as the driver describes it to the code
// generator: the processor description and the data classes become banks,
// regions and the btemp area.
TEST_F(TargetMemTest, AuthoredChipsAsTheDriverPassesThem) {
    std::string ini = qeltest::read_file(std::string(QEL_SOURCE_DIR) + "/dat/korrin.ini");
    std::vector<std::string> chips;
    std::regex section(R"(^\[(\w+)\])");
    std::istringstream in(ini);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, section)) chips.push_back(m[1]);
    }
    ASSERT_GE(chips.size(), 16u);
    qeltest::ScratchDir dir;
    qeltest::write_file(dir / "x.c", "int main(void) { return 0; }\n");
    qeltest::RunOptions opt;
    opt.cwd = dir.path();
    for (const std::string &chip : chips) {
        if (chip == "GLOBAL" || chip == "global") continue;
        qeltest::RunResult r =
            qeltest::run_program(qeltest::stage_program("korrin"), {"--chip=" + chip, "-V", "--noexec", "x.c"}, opt);
        std::string all = r.out + r.err;
        std::smatch m;
        std::string line;
        std::istringstream lines(all);
        for (std::string l; std::getline(lines, l);)
            if (l.find("genmar") != std::string::npos && l.find(" -Ax.as") != std::string::npos) line = l;
        ASSERT_FALSE(line.empty()) << chip << "\n" << all;
        reset();
        std::regex spec(R"( -P(KORRINP\S+))");
        ASSERT_TRUE(std::regex_search(line, m, spec)) << chip;
        parseProcessorSpec(m[1].str().c_str());
        TargetModel &t = targetmodel();
        EXPECT_EQ(t.chipName, chip);
        ASSERT_GE(t.family, 1) << chip;
        ASSERT_LE(t.family, 3) << chip;
        EXPECT_GE(t.bankCount, 1u) << chip;
        // The data classes.
        std::regex cls(R"( -PMS1:\w+@(\w+)=0?([0-9A-Fa-f]+)h-0?([0-9A-Fa-f]+)h)");
        bool common = false;
        unsigned banks = 0;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), cls); it != std::sregex_iterator(); ++it) {
            TargetRegion reg;
            reg.name = (*it)[1];
            reg.start = std::stoul((*it)[2], nullptr, 16);
            reg.size = std::stoul((*it)[3], nullptr, 16) - reg.start + 1;
            uint32_t was = reg.size;
            if (!isDataRegion(reg.name.c_str(), 1)) continue;
            bool kept = setupTargetRegion(reg);
            if (reg.name.rfind("BANK", 0) == 0) {
                EXPECT_TRUE(kept) << chip << " " << reg.name;
                EXPECT_EQ(reg.bank, std::stoi(reg.name.substr(4))) << chip;
                EXPECT_EQ(addressBank(reg.start, false), reg.bank) << chip << " " << reg.name;
                EXPECT_LT(unsigned(reg.bank), t.bankCount) << chip << " " << reg.name;
                ++banks;
            }
            if (reg.name == "COMMON") {
                common = true;
                EXPECT_EQ(t.btempSize, t.family == 1 ? std::min(8u, was) : 2u) << chip;
                EXPECT_EQ(t.btempAddr + t.btempSize, reg.start + was) << chip;
            }
        }
        // Banks of the chip may hold no class of their own (all common, or SFRs only).
        EXPECT_LE(banks, t.bankCount) << chip;
        EXPECT_LE(t.btempNeedsBank0, 2) << chip;
        EXPECT_TRUE(common || t.btempNeedsBank0 == 1) << chip;
    }
}
