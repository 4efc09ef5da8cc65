// The memory spaces and classes of the chips of our korrin.ini, and what
// --rom, --ram, --codeoffset, --serial, --checksum and --debugger change in
// them. The expected tables are worked out by hand from the chip sections.
#include <fstream>
#include <string>
#include <vector>

#include "format.h"
#include "optionrun.h"

using optionrun::Case;
using optionrun::OptionRun;

namespace {

// Every class of every space, one line each: "<space>: <range text>", or the
// class name and "=" when nothing of it is available.
std::string layout_text() {
    std::string out;
    for (const MemSpace *s = memory_spaces; s; s = s->next)
        for (const MemClass *c = s->classes; c; c = c->next) {
            std::string text = mc_ranges_text(c, "", c->name);
            out += fmt("%s: %s\n", s->name, text.empty() ? std::string(c->name) + "=" : text);
        }
    return out;
}

// The range text of one class of any space.
std::string cls(const char *name) {
    const MemClass *c = ms_find_class(memory_spaces, name);
    if (!c) return std::string(name) + " missing";
    std::string text = mc_ranges_text(c, "", name);
    return text.empty() ? std::string(name) + "=" : text;
}

std::string hex(uint32_t v) { return fmt("%X", v); }

// Qel12, one bank, no COMMON key: the top four bytes of BANK0 become common
// RAM and are reserved in BANK0 and RAM; default configuration word and ID
// locations (after ROMSIZE rounded up to 0x200); the upper half of the page is
// kept out of STRING.
const char *const kQL12A05 =
    "code: CODE=00h-01FFh\n"
    "code: ENTRY=00h-0FFh-01FFh\n"
    "code: STRING=00h-0FFh\n"
    "code: STRCODE=00h-01FFh\n"
    "data: BANK0=07h-01Bh\n"
    "data: RAM=07h-01Bh\n"
    "data: ABS1=07h-01Fh\n"
    "data: COMMON=01Ch-01Fh\n"
    "data: SFR0=00h-06h\n"
    "config: CONFIG=0FFFh-0FFFh\n"
    "idloc: IDLOC=0200h-0203h\n";

// Qel12, four banks with COMMON 08-0F (reserved in RAM and BANK0), four
// pages, CONFIG and IDLOC from the file.
const char *const kQL12C20 =
    "code: CODE=00h-01FFhx4\n"
    "code: ENTRY=00h-0FFh-01FFh,0200h-02FFh-03FFh,0400h-04FFh-05FFh,0600h-06FFh-07FFh\n"
    "code: STRING=00h-0FFh,0200h-02FFh,0400h-04FFh,0600h-06FFh\n"
    "code: STRCODE=00h-07FFh\n"
    "data: BANK0=010h-01Fh\n"
    "data: BANK1=030h-03Fh\n"
    "data: BANK2=050h-05Fh\n"
    "data: BANK3=070h-07Fh\n"
    "data: RAM=010h-01Fh,030h-03Fh,050h-05Fh,070h-07Fh\n"
    "data: ABS1=08h-01Fh,030h-03Fh,050h-05Fh,070h-07Fh\n"
    "data: COMMON=08h-0Fh\n"
    "data: SFR0=00h-0Fh\n"
    "data: SFR1=020h-02Fh\n"
    "data: SFR2=040h-04Fh\n"
    "data: SFR3=060h-06Fh\n"
    "config: CONFIG=0FFFh-0FFFh\n"
    "idloc: IDLOC=0800h-0803h\n";

// Qel12, two banks, no COMMON key: the RAM below offset 0x10, which every
// bank reaches, becomes common RAM (the top of bank 0 would be another byte
// with bank 1 selected); the banks keep all their banked bytes.
const char *const kQL12E25 =
    "code: CODE=00h-01FFhx2\n"
    "code: ENTRY=00h-0FFh-01FFh,0200h-02FFh-03FFh\n"
    "code: STRING=00h-0FFh,0200h-02FFh\n"
    "code: STRCODE=00h-03FFh\n"
    "data: BANK0=010h-01Fh\n"
    "data: BANK1=030h-03Fh\n"
    "data: RAM=010h-01Fh,030h-03Fh\n"
    "data: ABS1=0Ch-01Fh,030h-03Fh\n"
    "data: COMMON=0Ch-0Fh\n"
    "data: SFR0=00h-0Fh\n"
    "data: SFR1=020h-02Fh\n"
    "config: CONFIG=0FFFh-0FFFh\n"
    "idloc: IDLOC=0400h-0403h\n";

// Qel14, four banks, no COMMON key: COMMON becomes 20-21, the lowest offsets
// that are RAM in every bank (an interrupt saves W there in whichever bank
// is selected), and 20-21, A0-A1, 120-121 and 1A0-1A1 are reserved in the
// bank classes and in RAM, and 22, where the start-up's initialise loop keeps
// its end address, in bank 0 and RAM; EEPROM at the family's address; default
// configuration word and ID locations.
const char *const kQL14D84 =
    "code: CONST=00h-0FFhx16\n"
    "code: CODE=00h-07FFhx2\n"
    "code: STRCODE=00h-0FFFh\n"
    "code: ENTRY=00h-0FFhx16\n"
    "code: STRING=00h-0FFhx16\n"
    "data: BANK0=023h-07Fh\n"
    "data: BANK1=0A2h-0EFh\n"
    "data: BANK2=0122h-016Fh\n"
    "data: BANK3=01A2h-01EFh\n"
    "data: RAM=023h-07Fh,0A2h-0EFh,0122h-016Fh,01A2h-01EFh\n"
    "data: ABS1=020h-07Fh,0A0h-0EFh,0120h-016Fh,01A0h-01EFh\n"
    "data: COMMON=020h-021h\n"
    "data: SFR0=00h-01Fh\n"
    "data: SFR1=080h-09Fh\n"
    "data: SFR2=0100h-011Fh\n"
    "data: SFR3=0180h-019Fh\n"
    "eedata: EEDATA=00h-07Fh/02100h\n"
    "config: CONFIG=02007h-02007h\n"
    "idloc: IDLOC=02000h-02003h\n";

// Qel14 whose only RAM is common: RAM and BANK0 are wholly reserved, and the
// SFR classes end with each bank's register area (the chip has nothing from
// there up to common RAM).
const char *const kQL14A22 =
    "code: CONST=00h-0FFhx4\n"
    "code: CODE=00h-03FFh\n"
    "code: STRCODE=00h-03FFh\n"
    "code: ENTRY=00h-0FFhx4\n"
    "code: STRING=00h-0FFhx4\n"
    "data: BANK0=\n"
    "data: BANK1=\n"
    "data: RAM=\n"
    "data: ABS1=040h-07Fh\n"
    "data: COMMON=040h-07Fh\n"
    "data: SFR0=00h-01Fh\n"
    "data: SFR1=080h-09Fh\n"
    "eedata: EEDATA=00h-07Fh/02100h\n"
    "config: CONFIG=02007h-02007h\n"
    "idloc: IDLOC=02000h-02003h\n";

// Qel14E, four banks: BIGRAM maps the banks' 20-6F (and 70-7F of bank 0) to
// one linear run from 2000.
const char *const kQL14EA4 =
    "code: CONST=00h-0FFhx8\n"
    "code: CODE=00h-07FFh\n"
    "code: STRCODE=00h-07FFh\n"
    "code: ENTRY=00h-0FFhx8\n"
    "code: STRING=00h-0FFhx8\n"
    "data: BANK0=020h-06Fh\n"
    "data: BANK1=0A0h-0EFh\n"
    "data: BANK2=0120h-016Fh\n"
    "data: BANK3=01A0h-01EFh\n"
    "data: BIGRAM=02000h-0213Fh\n"
    "data: RAM=020h-06Fh,0A0h-0EFh,0120h-016Fh,01A0h-01EFh\n"
    "data: ABS1=020h-07Fh,0A0h-0EFh,0120h-016Fh,01A0h-01EFh\n"
    "data: COMMON=070h-07Fh\n"
    "data: SFR0=00h-01Fh\n"
    "data: SFR1=080h-09Fh\n"
    "data: SFR2=0100h-011Fh\n"
    "data: SFR3=0180h-019Fh\n"
    "eedata: EEDATA=00h-0FFh/0F000h\n"
    "config: CONFIG=08007h-08008h\n"
    "idloc: IDLOC=08000h-08003h\n";

// The section names of a chip configuration file.
std::vector<std::string> chip_names(const std::string &path) {
    std::vector<std::string> names;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.size() > 2 && line[0] == '[') names.push_back(line.substr(1, line.find(']') - 1));
    return names;
}

class LayoutTest : public OptionRun {};

}  // namespace

TEST_F(LayoutTest, ChipsOfEachFamilyMatchTheHandWorkedTables) {
    const struct {
        const char *chip;
        const char *layout;
    } chips[] = {
        {"QL12A05", kQL12A05}, {"QL12C20", kQL12C20}, {"QL12E25", kQL12E25}, {"QL14D84", kQL14D84},
        {"QL14A22", kQL14A22}, {"QL14EA4", kQL14EA4},
    };
    for (const auto &c : chips) {
        ASSERT_EQ(run({std::string("--chip=") + c.chip}), 0);
        EXPECT_EQ(layout_text(), c.layout) << c.chip;
        EXPECT_EQ(reported(), std::vector<int>{}) << c.chip << err_;
    }
}

TEST_F(LayoutTest, EveryAuthoredChipBuildsWithoutMessages) {
    std::vector<std::string> names = chip_names(chip_file_);
    ASSERT_GE(names.size(), 3u);
    for (const std::string &name : names) {
        ASSERT_EQ(run({"--chip=" + name}), 0) << name;
        EXPECT_EQ(reported(), std::vector<int>{}) << name << "\n" << err_;
        ASSERT_NE(current_chip, nullptr) << name;
        EXPECT_GT(ms_size(program_space), 0u) << name;
        EXPECT_GT(ms_size(data_space), 0u) << name;
        EXPECT_NE(cls("CONFIG"), "CONFIG=") << name;
        EXPECT_NE(cls("IDLOC"), "IDLOC=") << name;
    }
}

// No byte of common RAM, nor of its images in the other banks, is available
// in RAM or in a bank class: the code generator counts those as free for
// banked variables while the linker keeps common RAM for itself.
TEST_F(LayoutTest, NoRamClassOverlapsCommonRamOnAnyChip) {
    const auto available = [](const MemClass *c, uint32_t a) {
        for (const MemRange *r = c->lists[MC_RESERVED]; r; r = r->next)
            if (r->lo <= a && a <= r->hi) return false;
        return mc_has_address(c, a);
    };
    std::vector<std::string> names = chip_names(chip_file_);
    ASSERT_GE(names.size(), 3u);
    for (const std::string &name : names) {
        ASSERT_EQ(run({"--chip=" + name}), 0) << name;
        const MemClass *common = ms_find_class(data_space, "COMMON");
        if (!common || mc_size(common) == 0) continue;
        const uint32_t bank_size = current_chip->arch == CHIP_ARCH_QEL12 ? 32 : 128;
        for (const MemRange *r = common->lists[MC_RANGES]; r; r = r->next)
            for (uint32_t a = r->lo; a <= r->hi; ++a) {
                if (!available(common, a)) continue;
                for (const MemClass *c = data_space->classes; c; c = c->next) {
                    std::string_view n = c->name;
                    if (n != "RAM" && !n.starts_with("BANK")) continue;
                    for (uint32_t i = 0; i < current_chip->banks; ++i)
                        EXPECT_FALSE(available(c, (a % bank_size) + i * bank_size))
                            << name << ": " << n << " holds common byte " << hex((a % bank_size) + i * bank_size);
                }
            }
    }
}

TEST_F(LayoutTest, DebuggerReservesItsOwnRanges) {
    // QL14C80 gives both debuggers: the first reserves 70 and 165-16F and ROM
    // 1F00-1FFF, the second 70 and 1E5-1EF and ROM 1E00-1FFF.
    auto observe = [] {
        std::string macros;
        for (size_t i = 4; i < driver_options.preprocessor_options.size(); ++i)
            macros += std::string(driver_options.preprocessor_options[i]) + " ";
        return macros + cls("COMMON") + " " + cls("BANK2") + " " + cls("BANK3") + " " + cls("CODE");
    };
    run_cases("QL14C80",
              {
                  {{},
                   observe,
                   "COMMON=070h-07Fh BANK2=0110h-016Fh BANK3=0190h-01EFh CODE=00h-07FFhx4",
                   {}},
                  {{"--debugger=ostik"},
                   observe,
                   "-DDRAXON_OSTIK=1 COMMON=071h-07Fh BANK2=0110h-0164h BANK3=0190h-01EFh "
                   "CODE=00h-07FFhx3,01800h-01EFFh",
                   {}},
                  {{"--debugger=ostik2"},
                   observe,
                   "-D__DRAXON_OSTIK2__=1 COMMON=071h-07Fh BANK2=0110h-016Fh BANK3=0190h-01E4h "
                   "CODE=00h-07FFhx3,01800h-01DFFh",
                   {}},
                  {{"--debugger=vornik3"},
                   observe,
                   "-D__DRAXON_VORNIK3__=1 COMMON=071h-07Fh BANK2=0110h-016Fh BANK3=0190h-01E4h "
                   "CODE=00h-07FFhx3,01800h-01DFFh",
                   {}},
              });
}

TEST_F(LayoutTest, UserRangesOnQel14) {
    run_cases(
        "QL14D84",
        {
            {{"--rom=default"}, [] { return cls("CODE"); }, "CODE=00h-07FFhx2", {}},
            // A plain list replaces the chip's ranges; ENTRY is not refilled on Qel14.
            {{"--rom=0-7FF"},
             [] { return cls("CODE") + " " + cls("CONST") + " " + cls("ENTRY") + " " + cls("STRCODE"); },
             "CODE=00h-07FFh CONST=00h-0FFhx8 ENTRY= STRCODE=00h-07FFh",
             {}},
            {{"--rom=default,-7F0-7FF"},
             [] { return cls("CODE") + " " + cls("STRCODE"); },
             "CODE=00h-07EFh,0800h-0FFFh STRCODE=00h-07EFh,0800h-0FFFh",
             {}},
            {{"--rom=+1000-17FF"}, [] { return cls("CODE"); }, "CODE=00h-07FFhx3", {}},
            {{"--rom=none"},
             [] { return cls("CODE") + " " + hex(static_cast<uint32_t>(ms_size(program_space))); },
             "CODE= 0",
             {}},
            {{"--rom=0-900"}, [] { return cls("CODE"); }, "CODE=00h-07FFh,0800h-0900h", {1394}},
            // The ranges before a malformed one stay.
            {{"--rom=1-2-3"}, [] { return cls("CODE"); }, "CODE=01h-02h", {906}},
            {{"--rom=defaultx"}, [] { return cls("CODE"); }, "CODE=00h-07FFhx2", {906}},
            {{"--rom=code"}, [] { return cls("CODE"); }, "CODE=", {906}},
            {{"--rom=nosuch"}, [] { return cls("CODE"); }, "CODE=", {907}},
            {{"--rom=default,0-FFFFFFFF"}, [] { return cls("CODE"); }, "CODE=00h-07FFhx2", {906}},
            // RAM: a range is added to RAM, ABS1 and the bank it ends in. The
            // common bytes go to the lowest offsets free in every bank: 20-21,
            // or 30-31 once A0-AF are taken away.
            {{"--ram=default,1F0-1FF"},
             [] { return cls("BANK3") + " " + cls("RAM"); },
             "BANK3=01A2h-01FFh RAM=023h-07Fh,0A2h-0EFh,0122h-016Fh,01A2h-01EFh,01F0h-01FFh",
             {}},
            {{"--ram=default,200-28F"},
             [] { return cls("ABS1"); },
             "ABS1=020h-07Fh,0A0h-0EFh,0120h-016Fh,01A0h-01EFh,0200h-028Fh",
             {1053, 1054}},
            {{"--ram=default,-A0-AF"},
             [] { return cls("BANK1") + " " + cls("RAM"); },
             "BANK1=0B2h-0EFh RAM=020h-02Fh,033h-07Fh,0B2h-0EFh,0120h-012Fh,0132h-016Fh,01A0h-01AFh,01B2h-01EFh",
             {}},
            {{"--ram=20-6F"},
             [] { return cls("BANK0") + " " + cls("BANK1") + " " + cls("COMMON"); },
             "BANK0=020h-06Dh BANK1= COMMON=06Eh-06Fh",
             {}},
            // Naming a space: with a '+' its first class's ranges are added,
            // without one the classes move there.
            {{"--ram=default,+eedata"}, [] { return cls("BANK1"); }, "BANK1=00h-07Fh,0A0h-0EFh", {}},
            {{"--ram=eedata"},
             [] {
                 return std::string(data_space->name) + " " + std::string(program_space->name) + " " +
                        (ms_find(memory_spaces, "data")->classes ? "kept" : "empty") + " " + cls("BANK0");
             },
             "eedata code empty BANK0=00h-07Dh",
             {}},
            // Program words taken by an offset, a serial number or a checksum.
            {{"--codeoffset=100"},
             [] { return cls("CODE") + " " + cls("CONST") + " " + hex(current_chip->code_offset); },
             "CODE=0100h-07FFh,0800h-0FFFh CONST=0100h-01FFhx15 100",
             {}},
            {{"--codeoffset=zz"}, [] { return cls("CODE"); }, "CODE=00h-07FFhx2", {928}},
            {{"--serial=1234@100"},
             [] { return cls("CODE") + " " + hex(driver_options.serial_address); },
             "CODE=00h-0FFh,0101h-07FFh,0800h-0FFFh 100",
             {}},
            {{"--serial=12345@7FE"}, [] { return cls("CODE"); }, "CODE=00h-07FDh,0800h-0FFFh", {}},
            {{"--serial=1234"}, [] { return cls("CODE") + " " + driver_options.serial; }, "CODE=00h-07FFhx2 1234", {}},
            // Nothing is reserved past the last address.
            {{"--serial=12345678@FFFFFFFF"}, [] { return cls("CODE"); }, "CODE=00h-07FFhx2", {}},
            {{"--checksum=0-1@FFFFFFFE,width=4,code=1"}, [] { return cls("CODE"); }, "CODE=00h-07FFhx2", {}},
            {{"--checksum=0-1@7F8,width=-2147483648"},
             [] { return cls("CODE"); },
             "CODE=00h-07F7h,07F9h-07FFh,0800h-0FFFh",
             {}},
            {{"--checksum=0-7FD@7FE"},
             [] { return cls("CODE") + " " + driver_options.fill; },
             "CODE=00h-07FDh,07FFh-07FFh,0800h-0FFFh FF3F@0-7FD",
             {}},
            {{"--checksum=0-7F0@7F8,width=9"},
             [] { return cls("CODE"); },
             "CODE=00h-07F7h,07FAh-07FFh,0800h-0FFFh",
             {}},
            {{"--checksum=0-7F0@7F8,width=-4,code=34"},
             [] { return cls("CODE"); },
             "CODE=00h-07F7h,07FCh-07FFh,0800h-0FFFh",
             {}},
            {{"--checksum=0-7F0@7F8,width=0", "--fill=0"},
             [] { return cls("CODE") + " " + driver_options.fill; },
             "CODE=00h-07FFhx2 0",
             {}},
            {{"--checksum=10-7F0@7F8,algorithm=0x10,offset=FF,bogus=1,width=x"},
             [] {
                 const DriverOptions &o = driver_options;
                 return fmt("%X-%X@%X w%d a%d o%X c%X", o.checksum_start, o.checksum_end, o.checksum_dest,
                            o.checksum_width, o.checksum_algorithm, o.checksum_offset, o.checksum_code);
             },
             "10-7F0@7F8 w-2 a16 oFF c0",
             {1236, 1236}},
            {{"--checksum=@7F8"}, [] { return cls("CODE"); }, "CODE=00h-07FFhx2", {1241}},
            {{"--checksum=0@7F8"}, [] { return cls("CODE"); }, "CODE=00h-07FFhx2", {1242}},
            {{"--checksum=0-7F0"}, [] { return cls("CODE"); }, "CODE=00h-07FFhx2", {1243}},
            // An address past 32 bits is refused, not cut down to its last digits.
            {{"--checksum=100000000-7F0@7F8"}, [] { return cls("CODE"); }, "CODE=00h-07FFhx2", {1241}},
            {{"--serial=1234@100000100"}, [] { return cls("CODE"); }, "CODE=00h-07FFhx2", {}},
            // Addresses that later steps use.
            {{"--runtime=+resetbits"},
             [] { return fmt("%X %X %X", resetbits_address, config_word_address, idloc_address); },
             "23 2007 2000",
             {}},
        });
}

TEST_F(LayoutTest, UserRangesOnQel12AndQel14E) {
    run_cases("QL12A05",
              {
                  // Qel12 ROM goes to ENTRY and STRING in 512-word pieces; the
                  // upper half of every page stays out of STRING.
                  {{"--rom=+200-3FF"},
                   [] { return cls("CODE") + " " + cls("ENTRY") + " " + cls("STRING"); },
                   "CODE=00h-01FFhx2 ENTRY=00h-0FFh-01FFh,0200h-02FFh-03FFh STRING=00h-0FFh,0200h-02FFh",
                   {}},
                  {{"--rom=+200-5FF"}, [] { return cls("CODE"); }, "CODE=00h-01FFhx3",
                   {1394}},
                  // There is no CONST class on Qel12, and reserving program words
                  // makes none.
                  {{"--codeoffset=10"}, [] { return cls("CONST") + " " + cls("STRCODE"); },
                   "CONST missing STRCODE=010h-01FFh", {}},
                  {{"--ram=default,-1C-1D"}, [] { return cls("COMMON") + " " + cls("RAM"); },
                   "COMMON=01Eh-01Fh RAM=07h-01Bh", {}},
                  {{"--ram=default,20-3F"}, [] { return cls("RAM"); }, "RAM=07h-01Bh,020h-03Fh", {1054}},
                  {{"--ram=default,20-40"}, [] { return cls("RAM"); }, "RAM=07h-01Bh,020h-03Fh,040h-040h",
                   {1053, 1054}},
              });
    run_cases("QL14EA4",
              {
                  // Qel14E ROM goes to CONST and CODE, not to STRING.
                  {{"--rom=+800-8FF"},
                   [] { return cls("CONST") + " " + cls("STRING"); },
                   "CONST=00h-0FFhx9 STRING=00h-0FFhx8",
                   {}},
                  {{"--ram=default,220-26F"}, [] { return cls("BIGRAM"); }, "BIGRAM=02000h-0218Fh", {1054}},
                  {{"--ram=default,-A0-A7"}, [] { return cls("BIGRAM"); }, "BIGRAM=02000h-0204Fh,02058h-0213Fh", {}},
                  // A range across the top of a bank has no linear form.
                  {{"--ram=default,7F-80"},
                   [] { return cls("BIGRAM") + " " + cls("BANK1"); },
                   "BIGRAM=02000h-0213Fh BANK1=07Fh-080h,0A0h-0EFh",
                   {}},
                  {{"--codeoffset=10", "--runtime=+resetbits"},
                   [] { return cls("CONST") + " " + hex(resetbits_address); },
                   "CONST=010h-0FFh,0100h-01FFhx7 20",
                   {}},
              });
}

TEST_F(LayoutTest, SfrClassesAndBigramAreDroppedForTheSummary) {
    ASSERT_EQ(run({"--chip=QL14EA4"}), 0);
    layout_drop_sfr_classes();
    std::string names;
    for (const MemClass *c = data_space->classes; c; c = c->next) names += std::string(c->name) + " ";
    EXPECT_EQ(names, "BANK0 BANK1 BANK2 BANK3 RAM ABS1 COMMON ");
}

TEST_F(LayoutTest, ChipFileEdgeCases) {
    qeltest::write_file(dir_ / "edge.ini",
                        "[LATEARCH]\nROMSIZE=800\nARCH=QEL14\nBANKS=1\nRAMBANK=20-7F\n"
                        "[HIGHBANK]\nARCH=QEL14\nROMSIZE=800\nBANKS=2\nRAMBANK=20-7F,120-16F\n"
                        "[BASE0]\nARCH=QEL12\nROMSIZE=200\nBANKS=1\nRAMBANK=00-1F\n");
    chip_file_ = (dir_ / "edge.ini").string();
    SetUp();
    // ROMSIZE read before ARCH makes no code classes.
    ASSERT_EQ(run({"--chip=LATEARCH"}), 0);
    EXPECT_EQ(program_space->classes, nullptr);
    // One bank without common RAM: btemp at 7D-7E, the initialise loop's byte 7F.
    EXPECT_EQ(cls("BANK0"), "BANK0=020h-07Ch");
    // A RAMBANK range above the last bank's top stays in RAM and ABS1 only.
    ASSERT_EQ(run({"--chip=HIGHBANK"}), 0);
    EXPECT_EQ(reported(), std::vector<int>{1055});
    EXPECT_EQ(cls("RAM") + " " + cls("BANK1"), "RAM=020h-07Dh,0120h-016Fh BANK1=");
    // RAM from the very start of the bank leaves no room for registers.
    ASSERT_EQ(run({"--chip=BASE0"}), 0);
    EXPECT_EQ(reported(), std::vector<int>{});
    EXPECT_EQ(cls("SFR0") + " " + cls("COMMON"), "SFR0= COMMON=01Ch-01Fh");
}
