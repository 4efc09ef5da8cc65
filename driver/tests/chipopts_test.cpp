#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "chipopts.h"
#include "layout.h"
#include "drivertest_support.h"
#include "optionrun.h"
#include "startup.h"

using drivertest::ChipPtr;
using drivertest::load_chip;

namespace {

using Texts = std::vector<std::string>;

Texts texts_of(ArgList *list) {
    Texts out;
    for (LListNode *n = llist_first(list->items); n; n = llist_next(n)) {
        const auto *item = static_cast<const ArgItem *>(llist_data(n));
        EXPECT_EQ(item->flags, 0u) << item->text;  // no chip option is configurable
        out.emplace_back(item->text);
    }
    arglist_free(list);
    return out;
}

template <typename Fn>
Texts options(Fn fn) {
    ArgList *list = arglist_new(TOOL_PREXEL);
    fn(list);
    return texts_of(list);
}

std::string captured_stdout(const std::function<void()> &f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

TEST(ChipOptions, BitsForCount) {
    const std::pair<unsigned, unsigned> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2},
                                                   {5, 3}, {8, 3}, {13, 4}, {32, 5}};
    for (auto [count, bits] : cases) EXPECT_EQ(bits_for_count(count), bits) << count;
}

TEST(ChipOptions, PreprocessorMacrosPerFamily) {
    ChipPtr q12 = load_chip("QL12B10"), q14 = load_chip("QL14C80"), q14e = load_chip("QL14EB3"),
            q13 = load_chip("QL14EC13");
    ASSERT_TRUE(q12 && q14 && q14e && q13);

    // Defaults: optimised for space, 24-bit floating point, no debugger.
    EXPECT_EQ(options([&](ArgList *l) { chip_macro_options(l, q12.get(), TargetValues{}); }),
              (Texts{"-D_QL12B10", "-D_VOK_", "-D_QEL12", "-S1,2,2,3,4,3,3", "-D_COMMON_=1", "-D_BANKCOUNT_=2",
                     "-D_BANKBITS_=1", "-D_GPRBITS_=1", "-D__DATABANK=0", "-D_ROMSIZE=1024", "-D_EEPROMSIZE=0",
                     "-DEEPROM_SIZE=0", "-D_FLASH_ERASE_SIZE=0", "-D_FLASH_WRITE_SIZE=0"}));

    TargetValues v;
    v.float_bits = v.double_bits = 32;
    v.debugger = DEBUGGER_OSTIK2;
    v.runtime |= RUNTIME_RESETBITS;
    v.resetbits_addr = 0x20;
    EXPECT_EQ(options([&](ArgList *l) { chip_macro_options(l, q14.get(), v); }),
              (Texts{"-D_QL14C80", "-D_VOK_", "-D_QEL14", "-D_PROGMEM_=1", "-S1,2,2,3,4,4,4", "-DDRAXON_OSTIK=2",
                     "-D_COMMON_=1", "-D_BANKCOUNT_=4", "-D_BANKBITS_=2", "-D_GPRBITS_=2", "-D__DATABANK=2",
                     "-D__FLASHTYPE=1", "-D_ROMSIZE=8192", "-D_EEPROMSIZE=256", "-DEEPROM_SIZE=256",
                     "-D_FLASH_ERASE_SIZE=4", "-D_FLASH_WRITE_SIZE=4", "-D__RESETBITS_ADDR=32"}));

    // Program memory read-only (flash type 0) and no EEPROM: no __DATABANK.
    EXPECT_EQ(options([&](ArgList *l) { chip_macro_options(l, q14e.get(), TargetValues{}); }),
              (Texts{"-D_QL14EB3", "-D_VOK_", "-D_QEL14E", "-D_PROGMEM_=0", "-S1,2,2,3,4,3,3", "-D_COMMON_=1",
                     "-D_BANKCOUNT_=3", "-D_BANKBITS_=2", "-D_GPRBITS_=2", "-D__FLASHTYPE=0", "-D_ROMSIZE=4096",
                     "-D_EEPROMSIZE=0", "-DEEPROM_SIZE=0", "-D_FLASH_ERASE_SIZE=0", "-D_FLASH_WRITE_SIZE=0"}));

    // Optimised for speed: no _PROGMEM_; 24-bit float with 32-bit double.
    v = TargetValues{};
    v.opt = 0x20001;
    v.double_bits = 32;
    v.debugger = DEBUGGER_OSTIK3;
    const Texts t = options([&](ArgList *l) { chip_macro_options(l, q13.get(), v); });
    EXPECT_EQ(Texts(t.begin() + 2, t.begin() + 9),
              (Texts{"-D_QEL14E", "-S1,2,2,3,4,3,4", "-DDRAXON_OSTIK=3", "-D_COMMON_=1", "-D_BANKCOUNT_=13",
                     "-D_BANKBITS_=4", "-D_GPRBITS_=4"}));
}

TEST(ChipOptions, ParserQualifiers) {
    ChipPtr q12 = load_chip("QL12A05"), q14 = load_chip("QL14A22");
    ASSERT_TRUE(q12 && q14);
    const Texts head = {"-Gstrings,const", "-M", "-B", "-J", "-Y", "-r"};
    const Texts common = {"-QP,bank0", "-QX,bank1", "-QY,bank2", "-QZ,bank3", "-QF,far",
                          "-QN,near",  "-QI,interrupt", "-QS,persistent", "-QCu,const"};
    Texts want12 = head;
    want12.insert(want12.end(), common.begin(), common.end());
    want12.insert(want12.end(), {"-QTi,fastcall", "-QWi,control"});
    Texts want14 = head;
    want14.insert(want14.end(), common.begin(), common.end());
    EXPECT_EQ(options([&](ArgList *l) { parser_chip_options(l, q12.get(), TargetValues{}); }), want12);
    EXPECT_EQ(options([&](ArgList *l) { parser_chip_options(l, q14.get(), TargetValues{}); }), want14);

    // Rejected address-space qualifiers: the parser learns none of the bank,
    // far and near keywords.
    TargetValues reject;
    reject.addrqual = ADDRQUAL_REJECT;
    Texts want_reject = head;
    want_reject.insert(want_reject.end(), {"-QI,interrupt", "-QS,persistent", "-QCu,const", "-QTi,fastcall",
                                           "-QWi,control"});
    EXPECT_EQ(options([&](ArgList *l) { parser_chip_options(l, q12.get(), reject); }), want_reject);
}

TEST(ChipOptions, CodeGeneratorDescription) {
    ChipPtr q12 = load_chip("QL12B10"), q14 = load_chip("QL14D84");  // the second without common RAM
    ASSERT_TRUE(q12 && q14);
    EXPECT_EQ(options([&](ArgList *l) { codegen_chip_options(l, q12.get(), TargetValues{}); }),
              Texts{"-PKORRINPQL12B10,1,1024,2,2,0,0,0"});

    TargetValues v;
    v.float_bits = v.double_bits = 32;
    v.runtime |= RUNTIME_STACKCALL | RUNTIME_OSCVAL;
    v.oscval_text = "5c";
    chip_oscillator_value = 0;
    EXPECT_EQ(options([&](ArgList *l) { codegen_chip_options(l, q14.get(), v); }),
              (Texts{"-MIEEE_DBL", "-MIEEE_FLT", "-PKORRINPQL14D84,2,4096,4,8,0,1,1"}));
    EXPECT_EQ(chip_oscillator_value, 0x5Cu);

    v.oscval_text = "calibrate";
    testing::internal::CaptureStderr();
    options([&](ArgList *l) { codegen_chip_options(l, q14.get(), v); });
    EXPECT_NE(testing::internal::GetCapturedStderr().find("(930)"), std::string::npos);
    EXPECT_EQ(chip_oscillator_value, 0u);
}

TEST(ChipOptions, AssemblerOptions) {
    ChipPtr chip = load_chip("QL14C80");
    ASSERT_TRUE(chip);
    MemSpace *spaces = nullptr;
    MemSpace *code = ms_new(&spaces, MS_PROGRAM, "code", "Program space", UNIT_WORD);
    MemClass *code_class = ms_class(code, "CODE", UNIT_WORD, 0, 0);
    mc_add_range(code_class, MC_RANGES, 0, 0x1FFF, 0x800);
    mc_add_range(code_class, MC_RESERVED, 0x1F00, 0x1FFF, 0);

    TargetValues v;
    v.code_class = code_class;
    EXPECT_EQ(options([&](ArgList *l) { assembler_chip_options(l, chip.get(), v, true, false); }),
              (Texts{"--chip=QL14C80", "-R2000", "-I", "-no_bankop", "-no_gotobits",
                     "--prog=00h-07FFhx3,01800h-01EFFh"}));

    // A debugger, and --opt without asm and asmfile when the layout was finished.
    v.debugger = DEBUGGER_OSTIK;
    v.opt_at_layout = 0x40000;
    EXPECT_EQ(options([&](ArgList *l) { assembler_chip_options(l, chip.get(), v, true, true); }),
              (Texts{"--chip=QL14C80", "-R2000", "-ostik", "-I", "-no_split", "-no_bankop",
                     "--prog=00h-07FFhx3,01800h-01EFFh"}));
    // No program memory: no range argument.
    v.code_class = nullptr;
    EXPECT_EQ(options([&](ArgList *l) { assembler_chip_options(l, chip.get(), TargetValues{}, false, false); }),
              (Texts{"--chip=QL14C80", "-R2000", "-I", "-no_bankop"}));
    ms_free_all(&spaces);
}

TEST(ChipOptions, ChipListing) {
    const std::string ini = std::string(QEL_STAGE_DIR) + "/dat/korrin.ini";
    ChipListing brief{0, nullptr, 0}, table{1, nullptr, 0};
    const std::string b = captured_stdout([&] {
        chip_list_head(&brief);
        chip_list_all(ini.c_str(), &brief, chip_list_row);
        chip_list_tail(&brief);
    });
    EXPECT_EQ(b.substr(0, b.find('\n', b.find('\n') + 1) + 1), ";name:romsize:numbanks\nQL12A05:200:1\n");
    EXPECT_NE(b.find("\nQL14EF32:8000:20\n"), std::string::npos);

    const std::string t = captured_stdout([&] {
        chip_list_head(&table);
        chip_list_all(ini.c_str(), &table, chip_list_row);
    });
    const std::string head = "\nSupported device information:\n    Device\t Arch.\t    ID\tBanks\tROM\tEEPROM\tMirror\n" +
                             std::string(66, '-') + "\n";
    EXPECT_EQ(t.substr(0, head.size()), head);
    EXPECT_NE(t.find("\n   QL12B10\t12-bit\t  12B1\t2 (2)\t0x400\t0x0\t\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\n   QL14M42\t14-bit\t  1442\t4 (2)\t0x800\t0x0\t0->2 1->3 \n"), std::string::npos) << t;
    EXPECT_NE(t.find("\n  QL14EC13\t14-bit\t  E0C1\t13 (13)\t0x2000\t0x100\t\n"), std::string::npos) << t;
}

TEST(ChipOptions, ChipListingPage) {
    qeltest::ScratchDir dir;
    const std::string body = "ARCH=QEL14\nROMSIZE=800\nBANKS=2\nRAMBANK=20-7F,A0-BF\n";
    std::string ini;
    for (const char *name : {"C1", "C2", "C3", "RZT9", "C4", "C5", "C6", "C7"}) ini += std::string("[") + name + "]\n" + body;
    qeltest::write_file(dir / "chips.ini", ini);
    const std::string page = (dir / "chipinfo.html").string();
    ChipListing listing{0, page.c_str(), 0};
    const std::string console = captured_stdout([&] {
        chip_list_head(&listing);
        chip_list_all((dir / "chips.ini").string().c_str(), &listing, chip_list_row);
        chip_list_tail(&listing);
    });
    EXPECT_NE(console.find("RZT9:800:2\n"), std::string::npos);  // listed on the console only

    auto cell = [](const char *name) { return std::string("<td><div align=\"center\">") + name + "</div></td>"; };
    std::string rows = "\n<tr bgcolor=\"white\">";
    for (const char *n : {"C1", "C2", "C3", "C4", "C5"}) rows += cell(n);
    rows += "</tr>\n<tr bgcolor=\"white\">" + cell("C6") + cell("C7");
    EXPECT_EQ(qeltest::read_file(page),
              "<HTML>\n<HEAD>\n<TITLE>Zarvo C Compiler for Qel10/12/16 MCUs Supported Devices </TITLE>\n"
              "<LINK rel=stylesheet href=\"\" type=\"text/css\">\n</HEAD>\n"
              "<table bgcolor=\"lightgray\" width=\"100%\"><tbody><tr><th colspan=\"5\"><div align=\"center\">"
              "Zarvo C Compiler for Qel10/12/16 MCUs compiler supported devices</div></th>\n</tr>" +
                  rows + "</tr></tbody></table></HTML>\n");
    // Every row is closed, so an HTML reader finds no stray tag.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        const std::string check = "xmllint --html --noout '" + page + "' 2>&1";
        FILE *p = popen(check.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        for (int c; (c = std::fgetc(p)) != EOF;) out.push_back(char(c));
        EXPECT_EQ(pclose(p), 0) << out;
        EXPECT_EQ(out, "");
    }
}

// The data and code spaces of a chip, with every class the descriptions name
// but STRCODE (so its row adds nothing).
struct Spaces {
    MemSpace *list = nullptr;
    Spaces() {
        MemSpace *code = ms_new(&list, MS_PROGRAM, "code", "Program space", UNIT_WORD);
        for (const char *c : {"CODE", "ENTRY", "STRING"}) ms_class(code, c, UNIT_WORD, 0, 0);
        MemSpace *data = ms_new(&list, MS_DATA, "data", "Data space", UNIT_BYTE);
        for (const char *c : {"BANK0", "BANK1", "COMMON", "ABS1"}) ms_class(data, c, UNIT_BYTE, 0, 0);
        ms_class(ms_new(&list, MS_EEPROM, "eedata", "EEPROM space", UNIT_BYTE), "EEDATA", UNIT_BYTE, 0, 0);
        ms_class(ms_new(&list, MS_CONFIG, "config", "Configuration bits", UNIT_WORD), "CONFIG", UNIT_WORD, 0, 0);
        ms_class(ms_new(&list, MS_IDLOC, "idloc", "ID Location space", UNIT_BYTE), "IDLOC", UNIT_BYTE, 0, 0);
    }
    ~Spaces() {
        drivertest::free_psects(list);
        ms_free_all(&list);
    }
    MemClass *cls(const char *name) const { return ms_find_class(list, name); }
    Texts names(const char *klass) const {
        Texts out;
        for (MemPsect *p = cls(klass)->psects; p; p = p->next) out.emplace_back(p->name);
        return out;
    }
    const MemPsect *psect(const char *klass, const char *name) const { return mc_find_psect(cls(klass), name); }
};

TEST(PsectDescriptions, Qel14Chip) {
    ChipPtr chip = load_chip("QL14A22");  // two banks, EEPROM
    ASSERT_TRUE(chip);
    Spaces s;
    // The map file named functab already, with its own unit.
    mc_add_psect(s.cls("CODE"), "functab", UNIT_BYTE, nullptr, 0, 0, 0x10);
    psect_describe(s.list, chip.get());

    EXPECT_EQ(s.names("BANK1"), (Texts{"cstackBANK1", "bssBANK1", "dataBANK1", "nvBANK1", "bitbssBANK1", "bitnvBANK1"}));
    EXPECT_STREQ(s.psect("BANK1", "bitnvBANK1")->text, "Persistent Bank 1 bit variables");
    EXPECT_EQ(s.psect("BANK1", "bitbssBANK1")->unit, UNIT_BIT);
    EXPECT_EQ(s.names("STRING"), Texts{"strings"});
    EXPECT_TRUE(s.names("ENTRY").empty());
    EXPECT_EQ(s.names("EEDATA"), Texts{"eeprom_data"});
    EXPECT_EQ(s.names("IDLOC"), Texts{"idloc"});
    EXPECT_EQ(s.psect("IDLOC", "idloc")->unit, UNIT_BYTE);

    // A later row replaces the text; the unit stays the one first given.
    const MemPsect *functab = s.psect("CODE", "functab");
    EXPECT_STREQ(functab->text, "Function pointer table");
    EXPECT_EQ(functab->unit, UNIT_BYTE);
    EXPECT_EQ(functab->length, 0x10u);
    EXPECT_STREQ(s.psect("CODE", "idataBANK1")->text, "Bank 1 data (ROM image)");
    EXPECT_NE(s.psect("CODE", "idata"), nullptr);
    EXPECT_NE(s.psect("CODE", "init"), nullptr);
    EXPECT_EQ(s.psect("CODE", "idata12"), nullptr);
    EXPECT_EQ(s.names("CODE").size(), 20u);  // every CODE row once
}

TEST(PsectDescriptions, Qel12ChipAndNoChip) {
    ChipPtr chip = load_chip("QL12B10");  // no EEPROM
    ASSERT_TRUE(chip);
    {
        Spaces s;
        psect_describe(s.list, chip.get());
        EXPECT_EQ(s.names("ENTRY"), (Texts{"init", "end_init", "strings12"}));
        EXPECT_EQ(s.names("STRING"), Texts{"strings"});
        EXPECT_NE(s.psect("CODE", "idata12"), nullptr);
        EXPECT_EQ(s.psect("CODE", "init"), nullptr);
        EXPECT_TRUE(s.names("EEDATA").empty());
    }
    {
        Spaces s;  // --memmap: no chip, so no bank rows; both init rows
        psect_describe(s.list, nullptr);
        EXPECT_TRUE(s.names("BANK0").empty());
        EXPECT_EQ(s.names("ENTRY"), (Texts{"init", "end_init", "strings12"}));
        EXPECT_NE(s.psect("CODE", "init"), nullptr);
        EXPECT_EQ(s.names("EEDATA"), Texts{"eeprom_data"});
        EXPECT_EQ(s.names("COMMON").size(), 6u);
    }
}

}  // namespace

namespace {

// The chip options as the driver's option state and layout give them.
class TargetFromOptions : public optionrun::OptionRun {};

TEST_F(TargetFromOptions, OptionsAndLayoutReachThePasses) {
    ASSERT_EQ(run({"--chip=QL14C80", "--runtime=resetbits,oscval:5C", "--debugger=ostik2", "--double=32"}), 0)
        << err_;
    const Texts macros = options([](ArgList *l) { chip_macro_options(l); });
    ASSERT_FALSE(macros.empty());
    EXPECT_EQ(macros[4], "-S1,2,2,3,4,3,4");
    EXPECT_EQ(macros[5], "-DDRAXON_OSTIK=2");
    EXPECT_EQ(macros.back(), "-D__RESETBITS_ADDR=32");  // the lowest address of bank 0

    // The second debugger's program memory is reserved.
    EXPECT_EQ(options([](ArgList *l) { assembler_chip_options(l, false, false); }),
              (Texts{"--chip=QL14C80", "-R2000", "-ostik", "-I", "-no_bankop", "--prog=00h-07FFhx3,01800h-01DFFh"}));
    EXPECT_EQ(options([](ArgList *l) { codegen_chip_options(l); }),
              (Texts{"-MIEEE_DBL", "-PKORRINPQL14C80,2,8192,4,8,0,0,0"}));

    const StartupSettings s = startup_settings();
    EXPECT_EQ(s.oscval, 0x5Cu);
    const std::string module = startup_text(false, s);
    for (const char *line : {"\tretlw\t0x5C\t;user defined oscillator constant\n", "\t___resetbits\tequ\t32\n",
                             "\tnop\t; NOP inserted due to debugger requirements\n",
                             "\tpsect bank3,class=BANK3,space=1\n", "\tpsect sfr0,class=SFR0,space=1\n"})
        EXPECT_NE(module.find(line), std::string::npos) << line;

    psect_descriptions();
    const MemPsect *functab = mc_find_psect(ms_find_class(memory_spaces, "CODE"), "functab");
    ASSERT_NE(functab, nullptr);
    EXPECT_STREQ(functab->text, "Function pointer table");
    drivertest::free_psects(memory_spaces);
    chip_oscillator_value = 0;
}

// Bank 0 psects of assembly modules: on a chip whose RAM is all common the
// link gives BANK0 the common range; a chip with bank 0 RAM of its own keeps
// its BANK0 class option.
TEST_F(TargetFromOptions, Bank0IsTheCommonRangeWhereAllRamIsCommon) {
    ASSERT_EQ(run({"--chip=QL14A22"}), 0) << err_;
    const char *option = layout_bank0_link_option();
    ASSERT_NE(option, nullptr);
    EXPECT_STREQ(option, "-ABANK0=040h-07Fh");
    ASSERT_EQ(run({"--chip=QL14C80"}), 0) << err_;
    EXPECT_EQ(layout_bank0_link_option(), nullptr);
    ASSERT_EQ(run({"--chip=QL14B40"}), 0) << err_;
    EXPECT_EQ(layout_bank0_link_option(), nullptr);
}

TEST(ChipInfoRun, ListsEveryChipAndWritesThePage) {
    qeltest::ScratchDir dir;
    qeltest::RunOptions in_dir;
    in_dir.cwd = dir.path();
    in_dir.env_unset.push_back("KORRIN_OPTIONS");
    const auto korrin = qeltest::stage_program("korrin");
    auto brief = qeltest::run_program(korrin, {"--chipinfo", "-Q"}, in_dir);
    EXPECT_EQ(brief.status, 0) << brief.err;
    EXPECT_NE(brief.out.find(";name:romsize:numbanks\nQL12A05:200:1\n"), std::string::npos) << brief.out;
    EXPECT_EQ(qeltest::list_files(dir.path()), std::vector<std::string>{});

    auto table = qeltest::run_program(korrin, {"--chipinfo", "-Q", "-V", "--html"}, in_dir);
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("\n   QL14M42\t14-bit\t  1442\t4 (2)\t0x800\t0x0\t0->2 1->3 \n"), std::string::npos)
        << table.out;
    const std::string page = qeltest::read_file(dir / "chipinfo.html");
    EXPECT_NE(page.find("<td><div align=\"center\">QL14EF32</div></td></tr>"), std::string::npos) << page;
    EXPECT_EQ(page.find("RZT14E02"), std::string::npos);
}

}  // namespace
