#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivertest_support.h"
#include "lists.h"
#include "startup.h"
#include "symt.h"
#include "testsupport.h"

using drivertest::ChipPtr;
using drivertest::expect_golden;
using drivertest::load_chip;
using qeltest::CurrentDir;
using qeltest::ScratchDir;
using qeltest::write_file;

namespace {


const char *const kArgs[] = {"--chip=CHIP", "-O", "prog.hex", "main.c"};

// Chip, data space and symbol tables of one start-up module.
class Startup : public testing::Test {
protected:
    void SetUp() override { symt_new(); }
    void TearDown() override {
        symt_clear();
        ms_free_all(&spaces_);
    }

    StartupSettings settings(const ChipInfo *chip) {
        StartupSettings s{};
        s.chip = chip;
        s.version = "1.0";
        s.argc = 4;
        s.argv = kArgs;
        s.runtime = kRuntimeDefault;
        return s;
    }
    // A data space of two banks and common memory.
    const MemSpace *data_space() {
        MemSpace *data = ms_new(&spaces_, MS_DATA, "data", "Data space", UNIT_BYTE);
        for (const char *name : {"BANK0", "BANK1", "COMMON"}) ms_class(data, name, UNIT_BYTE, 0, 0);
        return data;
    }
    // The prelink's symbol file of a program with these psects of 0x10 words.
    void program_with(std::initializer_list<const char *> psects) {
        std::string text;
        for (const char *p : psects) text += std::string("__L") + p + " 100\n__H" + p + " 110\n";
        write_file(dir_ / "prog.sym", text);
        CurrentDir here(dir_.path());
        ASSERT_TRUE(symt_read((dir_ / "prog.sym").string().c_str()));
    }

    ScratchDir dir_;
    MemSpace *spaces_ = nullptr;
};

TEST_F(Startup, Qel12Modules) {
    ChipPtr chip = load_chip("QL12B10");
    ASSERT_TRUE(chip);
    StartupSettings s = settings(chip.get());
    s.data_space = data_space();
    expect_golden("startup/qel12_prelink.as", startup_text(true, s));

    // Calibration value given, no calibration store, a debugger, reset bits,
    // checksum and serial number, and a powerup routine.
    program_with({"powerup"});
    s.runtime = (kRuntimeDefault & ~RUNTIME_OSCCAL) | RUNTIME_OSCVAL | RUNTIME_RESETBITS;
    s.oscval = 0x24;
    s.debugger = s.checksum = s.serial = true;
    s.resetbits_addr = 0x0A;
    s.data_space = nullptr;
    expect_golden("startup/qel12_options.as", startup_text(false, s));
}

TEST_F(Startup, Qel14Modules) {
    ChipPtr chip = load_chip("QL14A22");  // OSCCAL at 8F
    ASSERT_TRUE(chip);
    StartupSettings s = settings(chip.get());
    s.data_space = data_space();
    const std::string prelink = startup_text(true, s);
    expect_golden("startup/qel14_prelink.as", prelink);

    program_with({"intentry"});
    const std::string final_link = startup_text(false, s);
    expect_golden("startup/qel14_interrupt.as", final_link);
    EXPECT_NE(prelink.find("\t; No interrupt routine\n"), std::string::npos);
    EXPECT_EQ(final_link.find("\t; No interrupt routine\n"), std::string::npos);

    symt_new();
    program_with({"powerup"});
    s.runtime = (kRuntimeDefault & ~RUNTIME_OSCCAL) | RUNTIME_OSCVAL | RUNTIME_RESETBITS;
    s.oscval = 0x5C;
    s.resetbits_addr = 0x40;
    s.debugger = true;
    s.data_space = nullptr;
    expect_golden("startup/qel14_options.as", startup_text(false, s));
}

TEST_F(Startup, Qel14EModules) {
    ChipPtr chip = load_chip("QL14EA4");
    ASSERT_TRUE(chip);
    StartupSettings s = settings(chip.get());
    s.data_space = data_space();
    expect_golden("startup/qel14e_prelink.as", startup_text(true, s));

    program_with({"powerup", "intentry"});
    s.runtime |= RUNTIME_RESETBITS;
    s.resetbits_addr = 0x20;
    s.checksum = true;
    expect_golden("startup/qel14e_final.as", startup_text(false, s));
}

// The jumps of the reset vector follow the powerup and interrupt psects and
// the download keyword; the data-clearing and initialisation keywords and the
// configuration words never change the module.
TEST_F(Startup, Qel14ResetVectorJumps) {
    ChipPtr chip = load_chip("QL14B40");  // no OSCCAL
    ASSERT_TRUE(chip);
    const std::string jump = "\tgoto\tstart & 0x7FF | (reset_vec & not 0x7FF)\n\n";
    const std::string to_powerup = "\tgoto\tpowerup & 0x7FF | (reset_vec & not 0x7FF)\n\n";
    const struct {
        std::vector<const char *> psects;
        uint32_t runtime;
        bool jump, powerup, no_interrupt;
    } cases[] = {
        {{}, kRuntimeDefault, false, false, true},
        {{}, kRuntimeDefault | RUNTIME_DOWNLOAD, true, false, true},
        {{"intentry"}, kRuntimeDefault, true, false, false},
        {{"powerup"}, kRuntimeDefault | RUNTIME_DOWNLOAD, false, true, true},
        {{"powerup", "intentry"}, kRuntimeDefault, false, true, false},
    };
    const std::string plain = startup_text(false, settings(chip.get()));
    for (const auto &c : cases) {
        symt_new();
        std::string text;
        for (const char *p : c.psects) text += std::string("__L") + p + " 4\n__H" + p + " 8\n";
        write_file(dir_ / "p.sym", text);
        {
            CurrentDir here(dir_.path());
            ASSERT_TRUE(symt_read((dir_ / "p.sym").string().c_str()));
        }
        StartupSettings s = settings(chip.get());
        s.runtime = c.runtime;
        const std::string out = startup_text(false, s);
        EXPECT_EQ(out.find(jump) != std::string::npos, c.jump) << out;
        EXPECT_EQ(out.find(to_powerup) != std::string::npos, c.powerup) << out;
        EXPECT_EQ(out.find("\t; No interrupt routine\n") != std::string::npos, c.no_interrupt) << out;
        EXPECT_EQ(out.find("___osccal_val"), std::string::npos);  // the chip has no OSCCAL
    }
    symt_new();
    StartupSettings s = settings(chip.get());
    s.runtime = kRuntimeDefault & ~0x3u;  // neither init nor clear
    EXPECT_EQ(startup_text(false, s), plain);
}

// The bank of the calibration register is selected by RP1:RP0, bank base 0,
// 0x80, 0x100 or 0x180, and deselected after the store.
TEST_F(Startup, Qel14OscillatorRegisterBanks) {
    ChipPtr chip = load_chip("QL14A22");
    ASSERT_TRUE(chip);
    const struct {
        uint32_t osccal;
        bool keyword;
        const char *code;
    } cases[] = {
        {0x0F, true, "\tpsect\tend_init\n\tfcall\t___osccal_val\n\tmovwf\t0xF ^ 0x0\n\tglobal start_init"},
        {0x8F, true, "\tpsect\tend_init\n\tbsf\t3,5\n\tfcall\t___osccal_val\n\tmovwf\t0x8F ^ 0x80\n\tclrf\tSTATUS\n"},
        {0x100, true, "\tpsect\tend_init\n\tbsf\t3,6\n\tfcall\t___osccal_val\n\tmovwf\t0x100 ^ 0x100\n\tclrf\tSTATUS\n"},
        {0x17F, true, "\tpsect\tend_init\n\tbsf\t3,6\n\tfcall\t___osccal_val\n\tmovwf\t0x17F ^ 0x100\n\tclrf\tSTATUS\n"},
        {0x180, true,
         "\tpsect\tend_init\n\tbsf\t3,5\n\tbsf\t3,6\n\tfcall\t___osccal_val\n\tmovwf\t0x180 ^ 0x180\n\tclrf\tSTATUS\n"},
        {0x8F, false, "\tpsect\tend_init\n\tglobal start_initialization\n"},
    };
    for (const auto &c : cases) {
        chip->osccal = c.osccal;
        StartupSettings s = settings(chip.get());
        if (!c.keyword) s.runtime &= ~RUNTIME_OSCCAL;
        const std::string out = startup_body(s);
        EXPECT_NE(out.find(c.code), std::string::npos) << std::hex << c.osccal << "\n" << out;
        EXPECT_NE(out.find(fmt("\tOSCCAL\tequ\t0x%X\n", c.osccal)), std::string::npos);
    }
}

TEST_F(Startup, CommandLineCommentWraps) {
    ChipPtr chip = load_chip("QL14EA4");
    ASSERT_TRUE(chip);
    const std::string w69(69, 'a'), w70(70, 'b'), w71(71, 'c');
    const struct {
        std::vector<const char *> words;
        const char *comment;
    } cases[] = {
        // 69 + 1 fills the line exactly; one more word goes on the next.
        {{w69.c_str(), "x"}, "\t; Compiler options:\n\t;\n\t; aaa*a \\\n\t; x\n\t;\n"},
        {{"ab", "cd"}, "\t; Compiler options:\n\t;\n\t; ab cd\n\t;\n"},
        // A word longer than the line starts with a continuation, even first.
        {{w70.c_str()}, "\t; Compiler options:\n\t;\n\t; \\\n\t; bbb*b\n\t;\n"},
        {{"x", w71.c_str(), "y"}, "\t; Compiler options:\n\t;\n\t; x \\\n\t; ccc*c \\\n\t; y\n\t;\n"},
    };
    for (const auto &c : cases) {
        StartupSettings s = settings(chip.get());
        s.argc = static_cast<int>(c.words.size());
        s.argv = c.words.data();
        std::string want = c.comment;
        // Spell the long words out.
        for (auto [mark, word] : {std::pair{"aaa*a", &w69}, std::pair{"bbb*b", &w70}, std::pair{"ccc*c", &w71}})
            if (auto at = want.find(mark); at != std::string::npos) want.replace(at, 5, *word);
        const std::string out = startup_text(true, s);
        EXPECT_NE(out.find(want), std::string::npos) << out.substr(0, 400);
    }
}

TEST_F(Startup, WritesTheFileOrReports141) {
    ChipPtr chip = load_chip("QL12A05");
    ASSERT_TRUE(chip);
    const StartupSettings s = settings(chip.get());
    const auto path = dir_ / "startup.as";
    ASSERT_TRUE(startup_write(true, path.string().c_str(), s));
    EXPECT_EQ(qeltest::read_file(path), startup_text(true, s));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(startup_write(true, (dir_ / "no" / "startup.as").string().c_str(), s));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("(141)"), std::string::npos) << err;

    // A module written before is replaced; a user's own file of that name is not.
    ASSERT_TRUE(startup_write(false, path.string().c_str(), s));
    EXPECT_EQ(qeltest::read_file(path), startup_text(false, s));
    qeltest::write_file(path, "\tglobal start\nstart:\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(startup_write(true, path.string().c_str(), s));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("(1426)"), std::string::npos);
    EXPECT_EQ(qeltest::read_file(path), "\tglobal start\nstart:\n");
}

}  // namespace
