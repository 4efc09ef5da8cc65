// The start-up psect with its RAM clear and initialise code, per family:
// assembled, linked and run in the simulator from reset to main, every
// uninitialised byte is zero and every initialised byte holds its value.
// The regions are sized so that both the shared routines and the inline
// code run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "asmhead.h"
#include "asmwriter.h"
#include "banksel.h"
#include "banktrack.h"
#include "funcentry.h"
#include "genmar.h"
#include "sim.h"
#include "stringcache.h"
#include "targetmem.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

struct SimRegion {
    const char *cls;
    int bank;
    uint32_t low;
    uint32_t clear;             // bytes to clear
    std::vector<uint8_t> init;  // initial values
};

struct SimCase {
    const char *chip;
    int family;
    unsigned banks;
    unsigned rom;
    uint32_t btemp;
    unsigned btempSize;
    const char *idataClass;
    std::vector<SimRegion> regions;
    std::vector<std::string> link;
};

std::vector<uint8_t> values(unsigned n, uint8_t first) {
    std::vector<uint8_t> v;
    for (unsigned i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(first + 7 * i));
    return v;
}

const SimCase kCases[] = {
    {"QL12C20", kQel12, 4, 0x800, 0x08, 8, "ENTRY",
     {{"BANK0", 0, 0x10, 12, values(2, 0x41)}, {"BANK1", 1, 0x30, 2, values(3, 0x52)}, {"BANK3", 3, 0x70, 3, {}}},
     {"-ACODE=00h-01FFhx4", "-AENTRY=00h-0FFh", "-ABANK0=010h-01Fh", "-ABANK1=030h-03Fh", "-ABANK2=050h-05Fh",
      "-ABANK3=070h-07Fh", "-ACOMMON=08h-0Fh", "-preset_vec=07ffh,reset_wrap=0h,cinit,clrtext", "-DCODE=2",
      "-DENTRY=2"}},
    {"QL14C80", kQel14, 4, 0x2000, 0x7E, 2, "CODE",
     {{"BANK0", 0, 0x20, 20, values(20, 0x11)},
      {"BANK1", 1, 0xA0, 2, values(1, 0x99)},
      {"BANK2", 2, 0x110, 0, values(16, 0x23)},
      {"BANK3", 3, 0x190, 3, {}},
      {"COMMON", -1, 0x70, 1, values(2, 0x66)}},
     {"-ACODE=0h-1FFFh", "-ABANK0=020h-06Fh", "-ABANK1=0A0h-0EFh", "-ABANK2=0110h-016Fh", "-ABANK3=0190h-01EFh",
      "-ACOMMON=070h-07Dh", "-preset_vec=0h", "-DCODE=2"}},
    {"QL14EC13", kQel14E, 13, 0x2000, 0x7E, 2, "CODE",
     {{"BANK0", 0, 0x20, 14, values(20, 0x31)},
      {"BANK5", 5, 0x2A0, 2, values(2, 0x77)},
      {"BANK12", 12, 0x620, 5, {}},
      {"COMMON", -1, 0x70, 2, values(1, 0x5A)}},
     {"-ACODE=0h-1FFFh", "-ABANK0=020h-06Fh", "-ABANK5=02A0h-02EFh", "-ABANK12=0620h-064Fh", "-ACOMMON=070h-07Dh",
      "-preset_vec=0h", "-DCODE=2"}},
};

void PrintTo(const SimCase &c, std::ostream *os) { *os << c.chip; }

// The assembly of one case: reset, the regions' psects, the start-up psect, main.
std::string source(const SimCase &c) {
    char *buf = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&buf, &size);
    gen_reset();
    asmwriter_reset();
    targetmodel_reset();
    entrystate_reset();
    bankForget(kBankBitsAll);
    AsmWriter &w = asmwriter();
    w.out = f;
    w.family = c.family;
    w.bankCount = c.banks;
    TargetModel &m = targetmodel();
    m.family = c.family;
    m.bankCount = c.banks;
    m.romSize = c.rom;
    uint32_t flags = 0;
    emitAsmHeader(c.chip, c.family, flags);
    if (c.family == kQel12)
        asmDirect("psect reset_vec,class=CODE,delta=2\n\tmovlw 0\npsect reset_wrap,class=CODE,delta=2\n\tnop\n");
    else
        asmDirect("psect reset_vec,class=CODE,delta=2\n\tglobal start_initialization\n\tljmp start_initialization\n");
    std::vector<PsectDesc> descs;
    descs.reserve(3 * c.regions.size());
    std::vector<std::string> names;
    names.reserve(3 * c.regions.size());
    std::vector<RamRegionView> views;
    for (const SimRegion &r : c.regions) {
        RamRegionView v;
        v.name = r.cls;
        v.bank = r.bank;
        v.serial = static_cast<uint32_t>(views.size() + 1);
        v.start = r.low;
        v.clearBytes = r.clear;
        v.initBytes = static_cast<uint32_t>(r.init.size());
        v.bssName = std::string("bss") + r.cls;
        v.dataName = std::string("data") + r.cls;
        v.idataName = std::string("idata") + r.cls;
        names.push_back(std::string("class=") + r.cls + ",space=1");
        const char *ramFlags = names.back().c_str();
        names.push_back(std::string("class=") + c.idataClass + ",delta=2");
        const char *romFlags = names.back().c_str();
        descs.push_back({sc_intern(v.bssName.c_str()), 2, "", ramFlags, 16, {}, nullptr});
        selectPsect(nullptr, &descs.back());
        asmPrintf("\tglobal\t_c%s\n_c%s:\n\tds\t%u\n", r.cls, r.cls, r.clear ? r.clear : 1);
        if (!r.init.empty()) {
            descs.push_back({sc_intern(v.dataName.c_str()), 2, "", ramFlags, 17, {}, nullptr});
            selectPsect(nullptr, &descs.back());
            asmPrintf("\tglobal\t_d%s\n_d%s:\n\tds\t%u\n", r.cls, r.cls, static_cast<unsigned>(r.init.size()));
            descs.push_back({sc_intern(v.idataName.c_str()), 2, "", romFlags, 18, {}, nullptr});
            selectPsect(nullptr, &descs.back());
            for (uint8_t b : r.init) asmPrintf("\tretlw\t%u\n", b);
        }
        views.push_back(std::move(v));
    }
    emitStartInit();
    emitClearRam(views);
    emitInitRam(views);
    emitEndInit();
    asmDirect("psect maintext,class=CODE,delta=2\n\tglobal _main\n_main:\n\tgoto _main\n");
    AsmEnd end;
    end.btempAddr = c.btemp;
    end.btempSize = c.btempSize;
    w.usesBtemp = true;
    emitAsmEnd(end);
    std::fclose(f);
    std::string text(buf, size);
    std::free(buf);
    asmwriter_reset();
    return text;
}

class StartupSim : public testing::TestWithParam<SimCase> {};

TEST_P(StartupSim, RamIsClearedAndInitialisedBeforeMain) {
    const SimCase &c = GetParam();
    for (const char *tool : {"vessik", "brolk", "fendrel"})
        if (!fs::exists(stage_program(tool))) GTEST_SKIP() << "the staged bin has no " << tool;
    const std::string ini = (stage_bin().parent_path() / "dat" / "korrin.ini").string();
    std::string text = source(c);
    // Both ways of clearing run in every family.
    EXPECT_NE(text.find("fcall\tclear_ram"), std::string::npos) << text;
    EXPECT_NE(text.find("clrf\t((__pbss"), std::string::npos) << text;
    ScratchDir dir;
    write_file(dir / "p.as", text);
    RunOptions here;
    here.cwd = dir.path();
    RunResult r = run_program(stage_program("vessik"), {std::string("--chip=") + c.chip, "-C" + ini, "-op.obj", "p.as"},
                              here);
    ASSERT_EQ(r.status, 0) << r.out << r.err << text;
    std::vector<std::string> link = {"-cs", "-h+p.sym", "-z", std::string("-Q") + c.chip, "-ol.obj", "-Mp.map"};
    link.insert(link.end(), c.link.begin(), c.link.end());
    link.push_back("p.obj");
    r = run_program(stage_program("brolk"), link, here);
    ASSERT_EQ(r.status, 0) << r.out << r.err << text;
    r = run_program(stage_program("fendrel"), {"-i", "-16,2", "l.obj", "p.hex"}, here);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    std::string error;
    qelsim::ChipModel chip;
    ASSERT_TRUE(qelsim::load_chip(ini, c.chip, chip, error)) << error;
    qelsim::Image image;
    ASSERT_TRUE(qelsim::load_hex((dir / "p.hex").string(), chip, image, error)) << error;
    qelsim::Symbols symbols;
    ASSERT_TRUE(symbols.load((dir / "p.sym").string(), error)) << error;
    qelsim::Machine m(chip);
    ASSERT_TRUE(m.load(image, error)) << error;
    qelsim::RunLimits limits;
    limits.max_cycles = 20000;
    EXPECT_EQ(m.run(limits), qelsim::Stop::SelfLoop) << m.describe_stop() << "\n" << text;
    auto main = symbols.value("_main");
    ASSERT_TRUE(main.has_value());
    for (const SimRegion &reg : c.regions) {
        auto clear = symbols.value(std::string("_c") + reg.cls);
        ASSERT_TRUE(clear.has_value()) << reg.cls;
        for (uint32_t i = 0; i < reg.clear; ++i)
            EXPECT_EQ(m.peek(*clear + i).value_or(0xEE), 0) << reg.cls << " byte " << i << " at 0x" << std::hex << *clear + i;
        if (reg.init.empty()) continue;
        auto data = symbols.value(std::string("_d") + reg.cls);
        ASSERT_TRUE(data.has_value()) << reg.cls;
        for (size_t i = 0; i < reg.init.size(); ++i)
            EXPECT_EQ(m.peek(*data + static_cast<uint32_t>(i)).value_or(0xEE), reg.init[i])
                << reg.cls << " value " << i << " at 0x" << std::hex << *data + i;
    }
}

std::string caseName(const testing::TestParamInfo<SimCase> &info) { return info.param.chip; }



INSTANTIATE_TEST_SUITE_P(Families, StartupSim, testing::ValuesIn(kCases), caseName);

}  // namespace
