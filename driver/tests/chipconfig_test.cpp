#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "chipconfig.h"
#include "testsupport.h"

using qeltest::ScratchDir;
using qeltest::write_file;

namespace {

using ChipPtr = std::unique_ptr<ChipInfo, decltype(&chip_free)>;

std::string capture_stderr(const std::function<void()> &f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

// A section body that loads without messages (QEL14, two uniform banks).
const std::string kPlain14 = "ARCH=QEL14\nROMSIZE=800\nBANKS=2\nRAMBANK=20-7F,A0-BF\n";

class ChipFile : public testing::Test {
protected:
    std::string file(const std::string &text) {
        const auto p = dir_ / "chips.ini";
        write_file(p, text);
        return p.string();
    }
    // Selects `name` from a file holding `text`; the messages go to err_.
    ChipPtr select(const std::string &text, const char *name) {
        const std::string path = file(text);
        ChipInfo *chip = nullptr;
        err_ = capture_stderr([&] { chip = chip_select(path.c_str(), name); });
        return ChipPtr(chip, chip_free);
    }
    std::vector<unsigned> messages() const { return qeltest::message_numbers(err_); }

    ScratchDir dir_;
    std::string err_;
};

TEST(ChipNumbers, HexTokens) {
    const struct {
        const char *text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"800", true, 0x800},      {"0x1f", true, 0x1F},        {"7F=rest", true, 0x7F},
        {"7F more", true, 0x7F},   {"FFFFFFFF", true, 0xFFFFFFFF}, {"", false, 0},
        {"0x", false, 0},          {"G1", false, 0},            {"800-900", false, 0},
        {"100000000", false, 0},   {"-1", false, 0},
    };
    for (const auto &c : cases) {
        uint32_t v = 12345;
        EXPECT_EQ(chip_read_hex(c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 12345u) << c.text;
    }
}

TEST(ChipNumbers, RangeCursor) {
    const char *cursor = "20-7F, A0-0xEF ,";
    uint32_t lo = 0, hi = 0;
    ASSERT_TRUE(chip_next_range(&cursor, &lo, &hi));
    EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(0x20u, 0x7Fu));
    ASSERT_TRUE(chip_next_range(&cursor, &lo, &hi));
    EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(0xA0u, 0xEFu));
    ASSERT_TRUE(chip_next_range(&cursor, &lo, &hi));
    EXPECT_EQ(cursor, nullptr);

    for (const char *bad : {"7F-20", "20-", "20", "-20", "20-7G", "20 7F"}) {
        const char *c = bad;
        EXPECT_FALSE(chip_next_range(&c, &lo, &hi)) << bad;
        EXPECT_EQ(c, bad);
    }
    // A third number after a range is not a range of its own.
    const char *c = "20-7F-90";
    EXPECT_TRUE(chip_next_range(&c, &lo, &hi));
    EXPECT_FALSE(chip_next_range(&c, &lo, &hi));
}

TEST(ChipNumbers, SignedRangeLists) {
    struct Seen {
        std::vector<std::string> calls;
    };
    auto add = [](void *ctx, uint32_t lo, uint32_t hi) {
        static_cast<Seen *>(ctx)->calls.push_back("+" + std::to_string(lo) + "-" + std::to_string(hi));
    };
    auto remove = [](void *ctx, uint32_t lo, uint32_t hi) {
        static_cast<Seen *>(ctx)->calls.push_back("-" + std::to_string(lo) + "-" + std::to_string(hi));
    };
    const struct {
        const char *text;
        bool ok;
        std::vector<std::string> calls;
    } cases[] = {
        {"+100-1FF,-200-2FF,300-3FF", true, {"+256-511", "-512-767", "-768-1023"}},
        {"10-1F", true, {"+16-31"}},
        {"-10-1F,+20-2F", true, {"-16-31", "+32-47"}},
        {"", false, {}},
        {"100-1FF,", false, {"+256-511"}},
        {"100-1FF,80-7F", false, {"+256-511"}},
        {"100-1FF;", false, {"+256-511"}},
        {"0x100-1FF", false, {}},
        {"+-1-2", false, {}},
    };
    for (const auto &c : cases) {
        Seen seen;
        EXPECT_EQ(apply_range_list(c.text, &seen, add, remove), c.ok) << c.text;
        EXPECT_EQ(seen.calls, c.calls) << c.text;
    }
}

TEST_F(ChipFile, SelectsByExactNameOrSingleSuffix) {
    const std::string text = "[XB7A100]\n" + kPlain14 + "PROCID=1\n[a100]\n" + kPlain14 + "PROCID=2\n";
    auto exact = select(text, "A100");
    ASSERT_TRUE(exact);
    EXPECT_STREQ(exact->chip_name, "a100");
    EXPECT_STREQ(exact->procid, "2");

    auto suffix = select("[XB7A100]\n" + kPlain14 + "[B200]\n" + kPlain14, "a100");
    ASSERT_TRUE(suffix);
    EXPECT_STREQ(suffix->chip_name, "XB7A100");
    EXPECT_TRUE(messages().empty()) << err_;
    EXPECT_EQ(suffix->romsize, 0x800u);

    // A second section ending with the name makes it unknown.
    EXPECT_FALSE(select("[XB7A100]\n" + kPlain14 + "[ZZA100]\n" + kPlain14, "A100"));
    EXPECT_EQ(messages(), (std::vector<unsigned>{922}));
    EXPECT_FALSE(select("[A100X]\n" + kPlain14, "A100"));
    EXPECT_EQ(messages(), (std::vector<unsigned>{922}));
    EXPECT_FALSE(chip_read(file("[A]\n").c_str(), nullptr, nullptr, nullptr));
}

TEST_F(ChipFile, LineSyntax) {
    const std::string text =
        "# global part\n"
        "  \tCOMPILER = korrin extra words\n"
        "OSTIK1RAM:20-2F\n"
        "\n"
        "[Q]\n"
        "   # comment\n"
        "arch=qel14\n"
        "romsize 800 # trailing\n"
        "BANKS\t2\n"
        "RAMBANK=20-7F,A0-BF\n"
        "PROCID=ab:cd\n";
    auto chip = select(text, "q");
    ASSERT_TRUE(chip);
    EXPECT_TRUE(messages().empty()) << err_;
    EXPECT_EQ(chip->arch, CHIP_ARCH_QEL14);
    EXPECT_EQ(chip->romsize, 0x800u);
    EXPECT_EQ(chip->banks, 2);
    EXPECT_STREQ(chip->procid, "ab");
    EXPECT_STREQ(chip_first_value(chip.get(), "compiler"), "korrin");
    EXPECT_STREQ(chip_first_value(chip.get(), "OSTIK1RAM"), "20-2F");

    // The same lines with CR-LF ends read alike.
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    auto again = select(crlf, "Q");
    ASSERT_TRUE(again);
    EXPECT_TRUE(messages().empty()) << err_;
    EXPECT_EQ(again->romsize, 0x800u);
    EXPECT_STREQ(again->procid, "ab");
}

TEST_F(ChipFile, KeyEndsDifferInGlobalPartAndSections) {
    // Inside a section ':' does not end a key; in the global part a key with
    // no separator keeps its line end.
    auto chip = select("ROMSIZE\n[Q]\n" + kPlain14 + "OSTIK1RAM:20-2F\n", "Q");
    ASSERT_TRUE(chip);
    EXPECT_EQ(messages(), (std::vector<unsigned>{1020, 1020})) << err_;
    EXPECT_NE(err_.find("OSTIK1RAM:20-2F"), std::string::npos);
    EXPECT_EQ(chip->dbg1_ram[0].high, 0u);
}

TEST_F(ChipFile, LongLinesAreReadInPieces) {
    // 255 characters make one line; what follows is the next line.
    const std::string longline = "#" + std::string(254, 'x') + "ROMSIZE=400\n";
    auto chip = select("[Q]\nARCH=QEL14\n" + longline + "BANKS=2\nRAMBANK=20-7F,A0-BF\nBOGUS=1\n", "Q");
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->romsize, 0x400u);
    EXPECT_EQ(messages(), (std::vector<unsigned>{1020}));
    // The report carries line 7 (the path itself may hold digits).
    std::string rest = err_;
    const std::string path = (dir_ / "chips.ini").string();
    for (size_t at; (at = rest.find(path)) != std::string::npos;) rest.erase(at, path.size());
    EXPECT_TRUE(std::regex_search(rest, std::regex(R"(\b7\b)"))) << err_;
}

TEST_F(ChipFile, NumericKeys) {
    auto chip = select("[Q]\n" + kPlain14 +
                           "EEPROMSIZE=0x100\nOSCCAL=8F\nSPAREBIT=101\nDATABANK=2\nINTSAVE=7F\n"
                           "FLASH_WRITE=20\nFLASH_READ=1\nSTACKDEPTH=G\n",
                       "Q");
    ASSERT_TRUE(chip);
    EXPECT_EQ(messages(), (std::vector<unsigned>{1021}));
    EXPECT_EQ(chip->eepromsize, 0x100u);
    EXPECT_EQ(chip->osccal, 0x8Fu);
    EXPECT_EQ(chip->sparebit, 1);  // low eight bits
    EXPECT_EQ(chip->databank, 2u);
    EXPECT_EQ(chip->intsave, 0x7Fu);
    EXPECT_EQ(chip->flash_write, 0x20u);
    EXPECT_EQ(chip->flash_erase, 0x20u);  // defaults to the write size
    EXPECT_EQ(chip->flash_read, 1u);
    EXPECT_EQ(chip->stackdepth, 8u);  // the bad value left the default
    EXPECT_EQ(chip->eepromaddr, 0x2100u);

    auto erase = select("[Q]\nARCH=QEL14\nROMSIZE=800\nBANKS=1FF\nRAMBANK=20-7F\nFLASH_ERASE=40\nFLASH_WRITE=20\n", "Q");
    ASSERT_TRUE(erase);
    EXPECT_TRUE(messages().empty()) << err_;
    EXPECT_EQ(erase->flash_erase, 0x40u);
    EXPECT_EQ(erase->banks, 0xFF);
}

TEST_F(ChipFile, ArchitectureDefaults) {
    const struct {
        const char *arch;
        uint32_t number, stack, bank, page, eeprom;
        const char *name;
    } cases[] = {
        {"qel12", CHIP_ARCH_QEL12, 2, 32, 512, 0x2100, "QEL12"},
        {"QEL14", CHIP_ARCH_QEL14, 8, 128, 2048, 0x2100, "QEL14"},
        {"Qel14e", CHIP_ARCH_QEL14E, 16, 128, 2048, 0xF000, "QEL14E"},
    };
    for (const auto &c : cases) {
        auto chip = select(std::string("[Q]\nARCH=") + c.arch + "\nROMSIZE=800\nBANKS=1\nRAMBANK=20-7F\n", "Q");
        ASSERT_TRUE(chip);
        EXPECT_EQ(chip->arch, c.number);
        EXPECT_EQ(chip->stackdepth, c.stack);
        EXPECT_EQ(chip->bank_size, c.bank);
        EXPECT_EQ(chip->page_size, c.page);
        EXPECT_EQ(chip->eepromaddr, c.eeprom);
        EXPECT_STREQ(chip_arch_name(c.number), c.name);
    }
    EXPECT_EQ(chip_arch_name(0), nullptr);
    EXPECT_EQ(chip_arch_name(4), nullptr);

    // ARCH from the global part, STACKDEPTH and EEPROMADDR from the section:
    // the family's bank and page sizes still hold.
    auto chip = select("ARCH=QEL14E\n[Q]\nSTACKDEPTH=4\nEEPROMADDR=F100\nROMSIZE=800\nBANKS=1\nRAMBANK=20-7F\n", "Q");
    ASSERT_TRUE(chip);
    EXPECT_TRUE(messages().empty()) << err_;
    EXPECT_EQ(chip->arch, CHIP_ARCH_QEL14E);
    EXPECT_EQ(chip->stackdepth, 4u);
    EXPECT_EQ(chip->bank_size, 128u);
    EXPECT_EQ(chip->page_size, 2048u);
    EXPECT_EQ(chip->eepromaddr, 0xF100u);
}

TEST_F(ChipFile, ArchitectureMessages) {
    const struct {
        std::string text;
        std::vector<unsigned> messages;
        uint32_t arch;
    } cases[] = {
        {"[Q]\nARCH=QEL12\nARCH=QEL14\n", {816}, CHIP_ARCH_QEL14},
        {"ARCH=QEL12\n[Q]\nARCH=QEL14\n", {}, CHIP_ARCH_QEL14},
        {"[Q]\nARCH\n", {1024, 1026}, CHIP_ARCH_NONE},
        {"[Q]\nARCH=QEL16\n", {1025}, CHIP_ARCH_NONE},
        {"[Q]\n", {1026}, CHIP_ARCH_NONE},
    };
    for (const auto &c : cases) {
        auto chip = select(c.text + "ROMSIZE=800\nBANKS=0\nRAMBANK=20-7F\nSPAREBIT=1\n", "Q");
        ASSERT_TRUE(chip) << c.text;
        EXPECT_EQ(messages(), c.messages) << c.text << err_;
        EXPECT_EQ(chip->arch, c.arch) << c.text;
    }
}

TEST_F(ChipFile, NamelessSectionIsSkipped) {
    auto chip = select("[]\nBOGUS=1\n[Q]\n" + kPlain14, "Q");
    ASSERT_TRUE(chip);
    EXPECT_EQ(messages(), (std::vector<unsigned>{1024}));
}

TEST_F(ChipFile, RangeKeysAndTheirLimits) {
    std::string many = "RAMBANK=";
    for (unsigned i = 0; i < 33; ++i) many += (i ? "," : "") + std::to_string(i) + "-" + std::to_string(i);
    auto chip = select("[Q]\nARCH=QEL14E\nROMSIZE=800\nBANKS=2\n" + many +
                           "\nCOMMON=70-7F,F0-FF\nCONFIG=8007-8008\nIDLOC=8000-8003\n"
                           "OSTIK1ROM=1-1,2-2,3-3,4-4\nOSTIK2ROM=1-1,2-2,3-3,4-4,5-5\nOSTIK1RAM=70-70\n"
                           "OSTIK2RAM=71-71\nMIRROR=1-3,2-2,40-41\n",
                       "Q");
    ASSERT_TRUE(chip);
    EXPECT_EQ(messages(), (std::vector<unsigned>{919, 919, 919, 919, 919})) << err_;
    for (const char *text : {"Too many RAM banks defined for chip Q", "Too many COMMON RAM ranges defined for chip Q",
                             "Too many rom ranges specified for ostik2 for chip Q",
                             "Mirror bank definition must have higher banks mirroring lower banks"})
        EXPECT_NE(err_.find(text), std::string::npos) << text;
    EXPECT_EQ(chip->rambank_count, 32);
    EXPECT_EQ(chip->rambank[31].low, 0x31u);  // "31" read as hexadecimal
    EXPECT_EQ(chip->common_range.low, 0xF0u);
    EXPECT_EQ(chip->config.high, 0x8008u);
    EXPECT_EQ(chip->idloc.low, 0x8000u);
    EXPECT_EQ(chip->dbg1_rom[3].low, 4u);
    EXPECT_EQ(chip->dbg2_rom[3].low, 4u);
    EXPECT_EQ(chip->dbg1_ram[0].low, 0x70u);
    EXPECT_EQ(chip->dbg2_ram[0].low, 0x71u);
    EXPECT_EQ(chip->mirror[1], 3);
    EXPECT_EQ(chip->mirror[2], 2);

    // A bad range stops the value: the ranges after it are not read.
    auto bad = select("[Q]\n" + kPlain14 + "RAMBANK=120-16F,7F-20,1A0-1EF\n", "Q");
    ASSERT_TRUE(bad);
    EXPECT_EQ(messages(), (std::vector<unsigned>{1022}));
    EXPECT_EQ(bad->rambank_count, 3);
    EXPECT_EQ(bad->rambank[2].low, 0x120u);
}

// Sizes and addresses beyond every family's memory (a huge ROMSIZE, two
// ranges run together by a missing comma) are refused, naming the chip.
TEST_F(ChipFile, SizesBeyondEveryFamilyAreRefused) {
    auto chip = select("[Q]\nARCH=QEL14\nROMSIZE=FFFFFFF\nBANKS=4\nEEPROMSIZE=100000\n"
                       "RAMBANK=20-7F,320-36F83A0-3EF\nCOMMON=70-FFFF\n",
                       "Q");
    ASSERT_TRUE(chip);
    // The run-together range is refused, then its malformed rest (1022).
    EXPECT_EQ(messages(), (std::vector<unsigned>{919, 919, 919, 1022, 919})) << err_;
    EXPECT_NE(err_.find("ROMSIZE FFFFFFFh is larger than any family's memory"), std::string::npos) << err_;
    EXPECT_NE(err_.find("for chip Q"), std::string::npos) << err_;
    EXPECT_EQ(chip->romsize, 0u);
    EXPECT_EQ(chip->eepromsize, 0u);
    EXPECT_EQ(chip->rambank_count, 1);
}

TEST_F(ChipFile, DebuggerLimitsCountEachSectionAfresh) {
    auto chip = select("OSTIK1RAM=1-1,2-2\n[Q]\n" + kPlain14 + "OSTIK1RAM=10-10,11-11,12-12,13-13\n", "Q");
    ASSERT_TRUE(chip);
    EXPECT_TRUE(messages().empty()) << err_;
    EXPECT_EQ(chip->dbg1_ram[0].low, 0x10u);
    EXPECT_EQ(chip->dbg1_ram[3].low, 0x13u);
}

TEST_F(ChipFile, CountChecks) {
    const struct {
        std::string text;
        std::vector<unsigned> messages;
    } cases[] = {
        {"ARCH=QEL14\n", {1015, 1015, 1015}},
        {kPlain14 + "EEPROMADDR=2100\nEEPROMADDR=2200\n", {1019, 1018}},
        {kPlain14 + "OSCCAL=1\nOSCCAL=2\nOSCCAL=3\n", {1018}},
        {kPlain14 + "COMMON=\n", {1016, 1018}},
        {"ARCH=QEL14\nRAMBANK=20-7F\n", {1015, 1015}},
    };
    for (const auto &c : cases) {
        auto chip = select("[Q]\n" + c.text, "Q");
        ASSERT_TRUE(chip);
        EXPECT_EQ(messages(), c.messages) << c.text << err_;
    }
    EXPECT_NE(err_.find("ROMSIZE"), std::string::npos);

    // A key of the global part counts when the section lacks it.
    auto chip = select("ROMSIZE=800\n[Q]\nARCH=QEL14\nBANKS=2\nRAMBANK=20-7F,A0-BF\n", "Q");
    ASSERT_TRUE(chip);
    EXPECT_TRUE(messages().empty()) << err_;
}

TEST_F(ChipFile, FlashType) {
    const struct {
        const char *line;
        uint32_t type;
        bool reported;
    } cases[] = {
        {"", CHIP_FLASH_NONE, false},
        {"FLASHTYPE\n", CHIP_FLASH_NONE, false},
        {"FLASHTYPE=READ\n", 0, false},
        {"FLASHTYPE=READWRITE_A\n", 2, false},
        {"FLASHTYPE=READWRITE_B\n", 3, false},
        {"FLASHTYPE=read\n", CHIP_FLASH_UNKNOWN, true},
    };
    for (const auto &c : cases) {
        auto chip = select("[Q]\n" + kPlain14 + c.line, "Q");
        ASSERT_TRUE(chip);
        EXPECT_EQ(chip->flash_type, c.type) << c.line;
        EXPECT_EQ(messages(), c.reported ? std::vector<unsigned>{919} : std::vector<unsigned>{}) << c.line;
    }
    EXPECT_NE(err_.find("Unknown FLASHTYPE for chip Q"), std::string::npos);
}

TEST_F(ChipFile, InterruptStrategy) {
    const struct {
        const char *name;
        const char *keys;
        int32_t strategy;
    } cases[] = {
        {"TWELVE", "ARCH=QEL12\nBANKS=2\nRAMBANK=10-1F\nROMSIZE=1000\n", 0},
        {"INCOMMON", "ARCH=QEL14\nBANKS=2\nRAMBANK=40-7F\nCOMMON=40-7F\nROMSIZE=1000\n", 1},
        {"COMMONTOP", "ARCH=QEL14E\nBANKS=2\nRAMBANK=20-7F,A0-EF\nCOMMON=70-7F\nROMSIZE=1000\n", 2},
        {"NOBANKS", "ARCH=QEL14\nBANKS=0\nRAMBANK=20-7F\nCOMMON=70-7F\nROMSIZE=800\n", 3},
        {"SPARE", "ARCH=QEL14\nBANKS=2\nRAMBANK=20-7F\nSPAREBIT=1\nROMSIZE=1000\n", 4},
        {"UNIFORM", "ARCH=QEL14\nBANKS=2\nRAMBANK=20-7F,A0-BF\nROMSIZE=1000\n", 3},
        {"SAVED", "ARCH=QEL14\nBANKS=4\nRAMBANK=20-7F\nINTSAVE=7F\nROMSIZE=1000\n", 3},
        {"SPLIT", "ARCH=QEL14\nBANKS=2\nRAMBANK=20-7F,A0-AF,C0-EF\nINTSAVE=7F\nROMSIZE=1000\n", 6},
        {"SMALL", "ARCH=QEL14\nBANKS=2\nRAMBANK=20-7F,C0-EF\nROMSIZE=800\n", 5},
        {"LATE", "ARCH=QEL14\nBANKS=2\nRAMBANK=20-7F,C0-EF\nROMSIZE=801\n", -1},
        {"SHORT", "ARCH=QEL14\nBANKS=2\nRAMBANK=40-7F,80-9F\nROMSIZE=1000\n", -1},
        {"UNREACHED", "ARCH=QEL14\nBANKS=3\nRAMBANK=20-5F,20-7F,A0-BF\nROMSIZE=1000\n", -1},
    };
    std::string text;
    for (const auto &c : cases) text += std::string("[") + c.name + "]\n" + c.keys;
    for (const auto &c : cases) {
        auto chip = select(text, c.name);
        ASSERT_TRUE(chip) << c.name;
        EXPECT_EQ(chip->int_strategy, c.strategy) << c.name;
        EXPECT_EQ(messages(), c.strategy < 0 ? std::vector<unsigned>{919} : std::vector<unsigned>{})
            << c.name << err_;
    }
    EXPECT_NE(err_.find("Unable to determine interrupt strategy for chip UNREACHED"), std::string::npos);
}

struct HookLog {
    static inline std::vector<std::string> calls;
    static void number(ChipInfo *, unsigned index, uint32_t value) {
        calls.push_back("n" + std::to_string(index) + "=" + std::to_string(value));
    }
    static void range(ChipInfo *, unsigned index, uint32_t lo, uint32_t hi) {
        calls.push_back("r" + std::to_string(index) + "=" + std::to_string(lo) + "-" + std::to_string(hi));
    }
};

class ChipHooks : public ChipFile {
protected:
    void SetUp() override {
        HookLog::calls.clear();
        chip_number_hook = HookLog::number;
        chip_range_hook = HookLog::range;
    }
    void TearDown() override {
        chip_number_hook = nullptr;
        chip_range_hook = nullptr;
    }
    const std::string text_ =
        "ARCH=QEL14\nROMSIZE=800\n[OTHER]\nBANKS=1\nRAMBANK=20-7F\n[MINE]\nBANKS=2\nRAMBANK=20-7F,A0-BF\nCOMMON=70-7F\n";
};

TEST_F(ChipHooks, SelectedChipFeedsTheHooksWithGlobalValuesFirst) {
    auto chip = select(text_, "MINE");
    ASSERT_TRUE(chip);
    EXPECT_TRUE(messages().empty()) << err_;
    EXPECT_EQ(HookLog::calls, (std::vector<std::string>{"n0=2048", "n1=2", "r0=32-127", "r0=160-191", "r1=112-127"}));
    // On this road the global numbers reach the hooks but not the record.
    EXPECT_EQ(chip->romsize, 0u);
    EXPECT_EQ(chip->banks, 2);
}

TEST_F(ChipHooks, ListingVisitsEveryChipWithTheGlobalValues) {
    const std::string path = file(text_ + "[]\nBANKS=7\n");
    struct Row {
        std::string name;
        uint32_t romsize;
        unsigned banks, rambanks;
    };
    std::vector<Row> rows;
    auto collect = [](void *arg, ChipInfo *chip) {
        static_cast<std::vector<Row> *>(arg)->push_back({chip->chip_name, chip->romsize, chip->banks, chip->rambank_count});
        return 0;
    };
    bool listed = false;
    err_ = capture_stderr([&] { listed = chip_list_all(path.c_str(), &rows, collect); });
    EXPECT_TRUE(listed);
    EXPECT_EQ(messages(), (std::vector<unsigned>{1024}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "OTHER");
    EXPECT_EQ(rows[0].romsize, 0x800u);
    EXPECT_EQ(rows[0].banks, 1u);
    EXPECT_EQ(rows[1].name, "MINE");
    EXPECT_EQ(rows[1].romsize, 0x800u);
    EXPECT_EQ(rows[1].rambanks, 2u);
    // Each section's keys are applied while it is read and again for the listing.
    EXPECT_EQ(std::count(HookLog::calls.begin(), HookLog::calls.end(), "r1=112-127"), 2);

    rows.clear();
    auto stop = [](void *arg, ChipInfo *chip) {
        static_cast<std::vector<Row> *>(arg)->push_back({chip->chip_name, 0, 0, 0});
        return 1;
    };
    err_ = capture_stderr([&] { listed = chip_list_all(path.c_str(), &rows, stop); });
    EXPECT_FALSE(listed);
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(ChipFile, FilesThatCannotBeRead) {
    EXPECT_FALSE(select("", "Q"));
    EXPECT_EQ(messages(), (std::vector<unsigned>{920, 922}));
    // Whether message 141 ends the program is the message file's choice.
    const auto missing = (dir_ / "none.ini").string();
    const auto directory = dir_.path().string();
    for (const std::string &path : {missing, directory})
        EXPECT_EXIT(
            {
                chip_select(path.c_str(), "Q");
                std::fflush(stderr);
                std::_Exit(3);
            },
            [](int status) { return WIFEXITED(status); }, R"(\(141\).*chip info)");
}

// dat/korrin.ini: every chip loads without a message, and the chips between
// them reach every memory layout the driver builds.
TEST(AuthoredChips, LoadCleanlyAndCoverTheLayouts) {
    const std::string path = std::string(QEL_STAGE_DIR) + "/dat/korrin.ini";
    std::vector<std::string> names;
    auto collect = [](void *arg, ChipInfo *chip) {
        static_cast<std::vector<std::string> *>(arg)->push_back(chip->chip_name);
        return 0;
    };
    std::string err = capture_stderr([&] { EXPECT_TRUE(chip_list_all(path.c_str(), &names, collect)); });
    EXPECT_EQ(err, "");

    // name, family, banks, RAMBANK ranges, COMMON, EEPROM bytes, OSCCAL,
    // CONFIG and IDLOC from the file, debuggers (bit 0 first, bit 1 second),
    // interrupt strategy.
    const struct {
        const char *name;
        uint32_t arch;
        unsigned banks, ranges;
        bool common;
        uint32_t eeprom, osccal;
        bool config, idloc;
        unsigned debuggers;
        int32_t strategy;
    } chips[] = {
        {"QL12A05", CHIP_ARCH_QEL12, 1, 1, false, 0, 5, false, false, 0, 0},
        {"QL12B10", CHIP_ARCH_QEL12, 2, 2, true, 0, 5, false, false, 0, 0},
        {"QL12C20", CHIP_ARCH_QEL12, 4, 4, true, 0, 5, true, true, 1, 0},
        {"QL12E25", CHIP_ARCH_QEL12, 2, 2, false, 0x40, 5, false, false, 0, 0},
        {"QL14A22", CHIP_ARCH_QEL14, 2, 1, true, 0x80, 0x8F, false, false, 0, 1},
        {"QL14B40", CHIP_ARCH_QEL14, 2, 2, false, 0x80, 0, true, true, 0, 3},
        {"QL14C80", CHIP_ARCH_QEL14, 4, 4, true, 0x100, 0x18F, false, false, 3, 2},
        {"QL14D84", CHIP_ARCH_QEL14, 4, 4, false, 0x80, 0x18F, false, false, 2, 3},
        {"QL14M42", CHIP_ARCH_QEL14, 4, 2, false, 0, 0xF, false, false, 0, 5},
        {"QL14S36", CHIP_ARCH_QEL14, 2, 3, false, 0, 0, false, false, 0, 6},
        {"QL14T12", CHIP_ARCH_QEL14, 2, 1, false, 0, 0, false, false, 0, 4},
        {"QL14EA4", CHIP_ARCH_QEL14E, 4, 4, true, 0x100, 0, false, false, 0, 2},
        {"QL14EB3", CHIP_ARCH_QEL14E, 3, 3, true, 0, 0, true, false, 0, 2},
        {"QL14EC13", CHIP_ARCH_QEL14E, 13, 13, true, 0x100, 0, true, true, 2, 2},
        {"QL14EF32", CHIP_ARCH_QEL14E, 32, 32, true, 0x100, 0, true, false, 3, 2},
        {"RZT14E02", CHIP_ARCH_QEL14E, 2, 2, true, 0, 0, false, false, 1, 2},
    };
    ASSERT_EQ(names.size(), std::size(chips));
    for (size_t i = 0; i < names.size(); ++i) {
        const auto &c = chips[i];
        EXPECT_EQ(names[i], c.name);
        ChipInfo *raw = nullptr;
        err = capture_stderr([&] { raw = chip_select(path.c_str(), c.name); });
        ChipPtr chip(raw, chip_free);
        ASSERT_TRUE(chip) << c.name;
        EXPECT_EQ(err, "") << c.name;
        EXPECT_EQ(chip->arch, c.arch) << c.name;
        EXPECT_EQ(chip->banks, c.banks) << c.name;
        EXPECT_EQ(chip->rambank_count, c.ranges) << c.name;
        EXPECT_EQ(chip->common_range.high != 0, c.common) << c.name;
        EXPECT_EQ(chip->eepromsize, c.eeprom) << c.name;
        EXPECT_EQ(chip->osccal, c.osccal) << c.name;
        EXPECT_EQ(chip->config.low != 0, c.config) << c.name;
        EXPECT_EQ(chip->idloc.low != 0, c.idloc) << c.name;
        EXPECT_EQ((chip->dbg1_ram[0].high || chip->dbg1_rom[0].high ? 1u : 0u) |
                      (chip->dbg2_ram[0].high || chip->dbg2_rom[0].high ? 2u : 0u),
                  c.debuggers)
            << c.name;
        EXPECT_EQ(chip->int_strategy, c.strategy) << c.name;
        EXPECT_NE(chip->procid, nullptr) << c.name;
        EXPECT_NE(chip->romsize, 0u) << c.name;
        // Every RAM range lies in one of the chip's banks.
        for (unsigned r = 0; r < chip->rambank_count; ++r) {
            EXPECT_LT(chip->rambank[r].high / chip->bank_size, chip->banks) << c.name;
            EXPECT_EQ(chip->rambank[r].low / chip->bank_size, chip->rambank[r].high / chip->bank_size) << c.name;
        }
    }
}

}  // namespace
