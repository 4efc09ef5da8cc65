#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "alert.h"
#include "drivertest_support.h"
#include "memsummary.h"
#include "testsupport.h"
#include "optionrun.h"
#include "options.h"
#include "chipopts.h"
#include "layout.h"
#include "util.h"

using drivertest::report_text;
using qeltest::ScratchDir;
using qeltest::message_numbers;
using qeltest::read_file;
using qeltest::write_file;

namespace {

// A small chip of the 14-bit family as the driver lays it out: 2K words of
// program memory, two data banks with common memory at 70-7F, 128 bytes of
// EEPROM, one configuration word and four ID locations; the RAM class hidden.
MemSpace *small_chip() {
    MemSpace *spaces = nullptr;
    MemSpace *code = ms_new(&spaces, MS_PROGRAM, "code", "Program space", UNIT_WORD);
    MemSpace *data = ms_new(&spaces, MS_DATA, "data", "Data space", UNIT_BYTE);
    MemSpace *ee = ms_new(&spaces, MS_EEPROM, "eedata", "EEPROM space", UNIT_BYTE);
    for (const char *name : {"CONST", "CODE", "STRCODE", "ENTRY", "STRING"})
        mc_add_range(ms_class(code, name, UNIT_WORD, 0, 0), MC_RANGES, 0, 0x7FF, 0);
    MemClass *bank0 = ms_class(data, "BANK0", UNIT_BYTE, 0, 0);
    MemClass *bank1 = ms_class(data, "BANK1", UNIT_BYTE, 0, 0);
    MemClass *ram = ms_class(data, "RAM", UNIT_BYTE, 0, 0);
    MemClass *abs1 = ms_class(data, "ABS1", UNIT_BYTE, 0, 0);
    MemClass *common = ms_class(data, "COMMON", UNIT_BYTE, 0, 0);
    mc_add_range(bank0, MC_RANGES, 0x20, 0x7F, 0);
    mc_add_range(bank1, MC_RANGES, 0xA0, 0xEF, 0);
    for (MemClass *mc : {ram, abs1}) {
        mc_add_range(mc, MC_RANGES, 0x20, 0x7F, 0);
        mc_add_range(mc, MC_RANGES, 0xA0, 0xEF, 0);
    }
    mc_add_range(common, MC_RANGES, 0x70, 0x7F, 0);
    mc_add_range(bank0, MC_RESERVED, 0x70, 0x7F, 0);
    mc_add_range(ram, MC_RESERVED, 0x70, 0x7F, 0);
    ram->hidden = 1;
    mc_add_range(ms_class(ee, "EEDATA", UNIT_BYTE, 0x2100, 0), MC_RANGES, 0, 0x7F, 0);
    mc_add_range(ms_class(ms_new(&spaces, MS_CONFIG, "config", "Configuration bits", UNIT_WORD), "CONFIG",
                          UNIT_WORD, 0, 0),
                 MC_RANGES, 0x2007, 0x2007, 0);
    mc_add_range(ms_class(ms_new(&spaces, MS_IDLOC, "idloc", "ID Location space", UNIT_BYTE), "IDLOC",
                          UNIT_BYTE, 0, 0),
                 MC_RANGES, 0x2000, 0x2003, 0);

    // Some of the target's psect descriptions.
    MemClass *cls = ms_find_class(spaces, "CODE");
    mc_add_psect(cls, "maintext", UNIT_WORD, "Program code for main() function", 0, 0, 0);
    mc_add_psect(cls, "text", UNIT_WORD, "Program and library code", 0, 0, 0);
    mc_add_psect(cls, "reset_vec", UNIT_WORD, "Reset vector", 0, 0, 0);
    mc_add_psect(bank0, "bitbssBANK0", UNIT_BIT, "Bit variables in bank 0", 0, 0, 0);
    mc_add_psect(bank0, "bssBANK0", UNIT_BYTE, "BSS variables in bank 0", 0, 0, 0);
    mc_add_psect(common, "cstackCOMMON", UNIT_BYTE, "Stack in common memory", 0, 0, 0);
    return spaces;
}

// Psects are never freed by the driver; the tests free them with the spaces.
void free_psects(MemSpace *spaces) {
    for (MemSpace *ms = spaces; ms; ms = ms->next)
        for (MemClass *mc = ms->classes; mc; mc = mc->next)
            while (MemPsect *ps = mc->psects) {
                mc->psects = ps->next;
                std::free(ps);
            }
}

void free_chip(MemSpace **spaces) {
    free_psects(*spaces);
    ms_free_all(spaces);
}

// The parts of a map around the class table that the reader must pass over.
const std::string kMapHead =
    "Linker command line:\n\n-z -Mx.map -Qqel14 -ACODE=0-7FFh\n\nMachine type is qel14\n\n\n"
    "                Name                               Link     Load   Length Selector   Space Scale\n"
    "x.obj           maintext                              7F0      7F0       10       FE0       0\n\n";
const std::string kHeading =
    "TOTAL           Name                               Link     Load   Length     Space\n";
const std::string kMapTail =
    "        NON-CLASSED\n"
    "                loose                                   0        0       40         0\n\n\n"
    "SEGMENTS        Name                           Load    Length   Top    Selector   Space  Class\n\n"
    "                reset_vec                      000000  000001  000001         0       0  CODE\n";

std::string psect(const char *name, unsigned link, unsigned load, unsigned length, int space) {
    char line[128];
    std::snprintf(line, sizeof line, "%16s%-30.30s %8X %8X %8X %9d\n", "", name, link, load, length, space);
    return line;
}

std::string class_line(const char *name) { return "        CLASS   " + std::string(name) + "\n"; }

const std::string kMap = kMapHead + kHeading +                                  //
                         class_line("CONST") + "\n" +                            //
                         class_line("CODE") + psect("reset_vec", 0, 0, 1, 0) +   //
                         psect("maintext", 0x7F0, 0x7F0, 0x10, 0) +             //
                         psect("text12", 0x700, 0x700, 0x20, 0) + "\n" +        //
                         class_line("BANK0") + psect("bitbssBANK0", 0x100, 0x100, 0x11, 1) +
                         psect("bssBANK0", 0x20, 0x20, 8, 1) + "\n" +             //
                         class_line("COMMON") + psect("cstackCOMMON", 0x70, 0x70, 6, 1) + "\n" +
                         class_line("EEDATA") + psect("eeprom_data", 0, 0x2100, 4, 3) + "\n" +
                         class_line("MYCLASS") + psect("mine", 0x10, 0x10, 2, 0) + "\n" +
                         class_line("CONFIG") + psect("config", 0x2007, 0x2007, 1, 4) + "\n" + kMapTail;

class Summary : public testing::Test {
protected:
    void SetUp() override {
        spaces_ = small_chip();
        alert_set_limit(1000);
    }
    void TearDown() override { free_chip(&spaces_); }

    // Reads `text` as a map file; the messages go to err_.
    void read_map(const std::string &text) {
        const auto path = dir_ / "x.map";
        write_file(path, text);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(map_read_file(path.c_str(), &spaces_));
        err_ = testing::internal::GetCapturedStderr();
    }
    MemPsect *find(const char *cls, const char *name) {
        return mc_lookup_psect(ms_find_class(spaces_, cls), name);
    }

    ScratchDir dir_;
    MemSpace *spaces_ = nullptr;
    std::string err_;
};

TEST_F(Summary, MapClassTableBecomesPsectsOfTheClasses) {
    read_map(kMap);
    EXPECT_EQ(err_, "");
    struct Want {
        const char *cls, *name;
        uint32_t link, load, length;
    } wants[] = {
        {"CODE", "reset_vec", 0, 0, 1},
        {"CODE", "maintext", 0x7F0, 0x7F0, 0x10},
        {"CODE", "text12", 0x700, 0x700, 0x20},
        {"BANK0", "bitbssBANK0", 0x20, 0x20, 3},  // bits: (n + 7) / 8 bytes
        {"BANK0", "bssBANK0", 0x20, 0x20, 8},
        {"COMMON", "cstackCOMMON", 0x70, 0x70, 6},
        {"EEDATA", "eeprom_data", 0, 0x2100, 4},
        {"MYCLASS", "mine", 0x10, 0x10, 2},
        {"CONFIG", "config", 0x2007, 0x2007, 1},
    };
    for (const Want &w : wants) {
        MemPsect *ps = find(w.cls, w.name);
        ASSERT_NE(ps, nullptr) << w.name;
        EXPECT_EQ(ps->link, w.link) << w.name;
        EXPECT_EQ(ps->load, w.load) << w.name;
        EXPECT_EQ(ps->length, w.length) << w.name;
    }
    // text12 takes the description of text; nothing outside the table is read.
    EXPECT_STREQ(find("CODE", "text12")->text, "Program and library code");
    EXPECT_EQ(find("CODE", "loose"), nullptr);
    EXPECT_EQ(mc_psect_total(ms_find_class(spaces_, "CODE")), 0x31u);
    // The unknown class lives in a space OTHER with an empty description.
    MemClass *mine = ms_find_class(spaces_, "MYCLASS");
    EXPECT_STREQ(mine->space->name, "OTHER");
    EXPECT_EQ(mine->space->number, -1);
    EXPECT_STREQ(mine->space->description, "");
    EXPECT_EQ(mc_size(mine), 1u);
}

TEST_F(Summary, ColumnsFollowTheHeading) {
    // Words of the heading in another order move the columns with them.
    read_map("TOTAL Length Link Load Name\n" + class_line("CODE") + "   20 100 100 moved\n   1\n\n");
    MemPsect *ps = find("CODE", "moved");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->link, 0x100u);
    EXPECT_EQ(ps->length, 0x20u);
    // The short line lacks its name (column 4): 162 with the line, then 1285.
    EXPECT_EQ(message_numbers(err_), (std::vector<unsigned>{162, 1285}));
    EXPECT_NE(err_.find("   1"), std::string::npos) << err_;
}

TEST_F(Summary, MalformedMapLinesAreReportedAndSkipped) {
    struct Case {
        const char *what;
        std::string table;
        std::vector<unsigned> messages;
        std::vector<const char *> present, absent;  // psects of CODE afterwards
    } cases[] = {
        {"stray line between classes",
         class_line("CODE") + psect("a", 0, 0, 1, 0) + "\n" + "garbage here\n" + class_line("CODE") +
             psect("b", 1, 1, 1, 0) + "\n",
         {162, 1284}, {"a", "b"}, {}},
        {"no link address: the next line is read",
         class_line("CODE") + "                a\n" + psect("b", 1, 1, 1, 0) + "\n", {162, 1286}, {"b"}, {"a"}},
        // After a missing load address or length the class block ends: its
        // remaining lines are stray lines, and its empty line ends the table.
        {"no load address: the class block ends",
         class_line("CODE") + "                a 10\n" + psect("b", 1, 1, 1, 0) + "\n" + class_line("CODE") +
             psect("c", 2, 2, 1, 0) + "\n",
         {162, 1287, 162, 1284}, {}, {"a", "b", "c"}},
        {"no length: the class block ends",
         class_line("CODE") + "                a 10 10\n" + psect("b", 1, 1, 1, 0) + "\n", {162, 1288, 162, 1284},
         {}, {"a", "b"}},
        {"class line without a name: its block is skipped",
         "        CLASS\n" + psect("a", 0, 0, 1, 0) + "\n" + class_line("CODE") + psect("b", 1, 1, 1, 0) + "\n",
         {162, 1284}, {"b"}, {"a"}},
        {"file cut inside a psect line", class_line("CODE") + psect("a", 0, 0, 1, 0) + "                b  7F",
         {162, 1287}, {"a"}, {"b"}},
        {"file cut after a class line", class_line("CODE"), {}, {}, {"a"}},
        {"carriage returns", "        CLASS   CODE\r\n                a 5 5 2 0\r\n\r\n        CLASS   X\r\n", {},
         {"a"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        free_chip(&spaces_);
        spaces_ = small_chip();
        read_map(kHeading + c.table);
        EXPECT_EQ(message_numbers(err_), c.messages) << err_;
        for (const char *name : c.present) EXPECT_NE(find("CODE", name), nullptr) << name;
        for (const char *name : c.absent) EXPECT_EQ(find("CODE", name), nullptr) << name;
    }
}

TEST_F(Summary, MapWithoutHeadingAddsNothingAndMissingMapIsReported) {
    read_map(kMapHead + class_line("CODE") + psect("a", 0, 0, 1, 0));
    EXPECT_EQ(err_, "");
    EXPECT_EQ(find("CODE", "a"), nullptr);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(map_read_file((dir_ / "absent.map").c_str(), &spaces_));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message_numbers(err), std::vector<unsigned>{141});
    EXPECT_NE(err.find("absent.map"), std::string::npos) << err;

    // A directory is no map file, and a read error is not the end of the table.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(map_read_file(dir_.path().c_str(), &spaces_));
    EXPECT_EQ(message_numbers(testing::internal::GetCapturedStderr()), std::vector<unsigned>{141});
    std::FILE *unreadable = std::fopen(dir_.path().c_str(), "r");
    ASSERT_NE(unreadable, nullptr);
    testing::internal::CaptureStderr();
    map_read(unreadable, &spaces_);
    std::fclose(unreadable);
    EXPECT_EQ(message_numbers(testing::internal::GetCapturedStderr()), std::vector<unsigned>{1471});
}

TEST_F(Summary, PsectUsageMap) {
    read_map(kMap);
    const std::string rule = "------------|----------------------------------|---------------|------------\n";
    const std::string blank = "            |                                  |               |            \n";
    EXPECT_EQ(report_text([&](std::FILE *f) { psect_usage_map(f, spaces_); }),
              "\nPsect Usage Map:\n\n"
              " Psect      | Contents                         | Memory Range  | Size\n" +
                  rule + blank +  // CODE is not the first class of its space
                  " reset_vec  | Reset vector                     | 0000h - 0000h |  1 word   \n"
                  " text12     | Program and library code         | 0700h - 071Fh | 32 words  \n"
                  " maintext   | Program code for main() function | 07F0h - 07FFh | 16 words  \n" +
                  rule +
                  " bitbssBANK | Bit variables in bank 0          | 0020h - 0022h |  3 bytes  \n"
                  " bssBANK0   | BSS variables in bank 0          | 0020h - 0027h |  8 bytes  \n" +
                  blank +
                  " cstackCOMM | Stack in common memory           | 0070h - 0075h |  6 bytes  \n" +
                  rule +
                  " eeprom_dat |                                  | 0000h - 0003h |  4 bytes  \n" +
                  rule +
                  " config     |                                  | 2007h - 2007h |  1 word   \n" +
                  rule +
                  " mine       |                                  | 0010h - 0011h |  2 units  \n" +
                  rule + "\n");
}

TEST_F(Summary, PsectUsageMapWidthsAreBounded) {
    // Nothing to list: the narrowest columns. A long name and description
    // are cut to 10 and 34 characters; a wide address and length widen
    // their columns up to 8 and 5 digits.
    EXPECT_EQ(report_text([&](std::FILE *f) { psect_usage_map(f, spaces_); }),
              "\nPsect Usage Map:\n\n Psect | Contents | Memory Range  | Size\n"
              "-------|----------|---------------|-----------\n\n");
    MemClass *code = ms_find_class(spaces_, "CODE");
    mc_add_psect(code, "averylongnam", UNIT_WORD, "A description of forty characters, long.", 0x12345678, 0,
                 0x1FFFFF);
    const std::string text = report_text([&](std::FILE *f) { psect_usage_map(f, spaces_); });
    EXPECT_NE(text.find(" averylongn | A description of forty characters, | 12345678h - 12545676h |"
                        " 2097151 words  \n"),
              std::string::npos)
        << text;
}

TEST_F(Summary, ClassUsageAndMemorySummary) {
    read_map(kMap);
    EXPECT_EQ(report_text([&](std::FILE *f) { class_usage(f, spaces_); }),
              "\nMemory Class Usage:\n\n"
              "Program space:\n"
              "    CONST                used     0h (     0) of   800h words   (  0.0%)\n"
              "    CODE                 used    31h (    49) of   800h words   (  2.4%)\n"
              "    STRCODE              used     0h (     0) of   800h words   (  0.0%)\n"
              "    ENTRY                used     0h (     0) of   800h words   (  0.0%)\n"
              "    STRING               used     0h (     0) of   800h words   (  0.0%)\n"
              "\n"
              "Data space:\n"
              "    BANK0                used     Bh (    11) of    50h bytes   ( 13.8%)\n"
              "    BANK1                used     0h (     0) of    50h bytes   (  0.0%)\n"
              "    ABS1                 used     0h (     0) of    B0h bytes   (  0.0%)\n"
              "    COMMON               used     6h (     6) of    10h bytes   ( 37.5%)\n"
              "\n"
              "EEPROM space:\n"
              "    EEDATA               used     4h (     4) of    80h bytes   (  3.1%)\n"
              "\n"
              "Configuration bits:\n"
              "    CONFIG               used     1h (     1) of     1h word    (100.0%)\n"
              "\n"
              "ID Location space:\n"
              "    IDLOC                used     0h (     0) of     4h bytes   (  0.0%)\n"
              "\n"
              "Extra space:\n"
              "    MYCLASS              used     2h (     2) of     1h unit    (200.0%)\n"
              "\n");
    EXPECT_EQ(report_text([&](std::FILE *f) { memory_summary(f, spaces_, false); }),
              "\nMemory Summary:\n"
              "    Program space        used    31h (    49) of   800h words   (  2.4%)\n"
              "    Data space           used    11h (    17) of    B0h bytes   (  9.7%)\n"
              "    EEPROM space         used     4h (     4) of    80h bytes   (  3.1%)\n"
              "    Configuration bits   used     1h (     1) of     1h word    (100.0%)\n"
              "    ID Location space    used     0h (     0) of     4h bytes   (  0.0%)\n"
              "                         used     2h (     2) of     1h unit    (200.0%)\n"
              "\n");
    EXPECT_EQ(ms_find(spaces_, "data")->used_total, 0x11u);
    EXPECT_EQ(report_text([&](std::FILE *f) { memory_summary(f, spaces_, true); }).substr(0, 10), "\nSummary:\n");
}

TEST_F(Summary, SpacesLeftOutOrWithoutClasses) {
    ms_find(spaces_, "config")->hidden = 1;
    ms_find(spaces_, "idloc")->description = sc_intern("OTHER");
    ms_free_classes(ms_find(spaces_, "eedata"));
    const std::string text = report_text([&](std::FILE *f) { class_usage(f, spaces_); });
    EXPECT_EQ(text.find("Configuration bits"), std::string::npos);
    EXPECT_EQ(text.find("IDLOC"), std::string::npos);
    EXPECT_NE(text.find("EEPROM space:\n                         None available\n\n"), std::string::npos) << text;
    EXPECT_NE(report_text([&](std::FILE *f) { memory_summary(f, spaces_, false); })
                  .find("    EEPROM space         None available\n"),
              std::string::npos);
}

TEST_F(Summary, ClassesOfNoSpaceWithNothingPlacedAreLeftOut) {
    // The register classes of a build are dropped from their space before the
    // map is read: they land in the extra space with nothing placed, which
    // neither report shows.
    read_map(kMapHead + kHeading + class_line("CODE") + psect("maintext", 0x7F0, 0x7F0, 0x10, 0) + "\n" +
             class_line("SFR0") + "\n" + class_line("SFR1") + "\n" + kMapTail);
    ASSERT_NE(ms_find_class(spaces_, "SFR0"), nullptr);
    const std::string summary = report_text([&](std::FILE *f) { memory_summary(f, spaces_, false); });
    EXPECT_EQ(summary.find(" unit"), std::string::npos) << summary;
    EXPECT_NE(summary.find("    ID Location space    used     0h (     0) of     4h bytes   (  0.0%)\n\n"),
              std::string::npos)
        << summary;
    EXPECT_EQ(report_text([&](std::FILE *f) { class_usage(f, spaces_); }).find("Extra space:"), std::string::npos);
}

TEST_F(Summary, ReportsWithoutFileGoThroughTheMessageOutput) {
    read_map(kMap);
    testing::internal::CaptureStderr();
    memory_summary(nullptr, spaces_, false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Memory Summary:\n    Program space        used    31h"), std::string::npos) << err;
}

TEST_F(Summary, HexUsageMapCopiesTheLogFromItsLegend) {
    const std::string legend =
        " Legend:\n  c = Program code\n  d = Data\n"
        "00000000: cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc\n"
        "00000040: cccccccc........................................................";  // cut short
    std::FILE *log = std::tmpfile();
    std::fputs(("Checksums\nSerial 1234\n\n### Hex Memory Map ###\n" + legend).c_str(), log);
    std::rewind(log);
    EXPECT_EQ(report_text([&](std::FILE *f) { hex_usage_map(f, log); }), "HEX File Usage Map:\n\n" + legend + "\n");
    std::fclose(log);

    // No legend: no heading, only the final empty line.
    log = std::tmpfile();
    std::fputs("### Hex Memory Map ###\nLegend: missing its blank\n", log);
    std::rewind(log);
    EXPECT_EQ(report_text([&](std::FILE *f) { hex_usage_map(f, log); }), "\n");
    std::fclose(log);
}

// write_summaries over a build whose output is prog.hex in a scratch
// directory, with a HEX usage log beside it.
class Summaries : public Summary {
protected:
    void SetUp() override {
        Summary::SetUp();
        read_map(kMap);
        out_dir_ = dir_.path().string();
        driver_options.output_name = "prog.hex";
        driver_options.output_dir = out_dir_.c_str();
        driver_options.summary = SUMMARY_PSECT | SUMMARY_CLASS | SUMMARY_MEM | SUMMARY_HEX;
        write_file(dir_ / "prog.hxl", "log head\n Legend:\n  c = Code\n00000000: cc\n");
    }
    void TearDown() override {
        options_reset();
        pass_failure_count = 0;
        Summary::TearDown();
    }
    void run(bool files) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        write_summaries(spaces_, files);
        err_ = testing::internal::GetCapturedStderr();
        out_ = testing::internal::GetCapturedStdout();
    }
    bool exists(const char *ext) { return std::filesystem::exists(dir_ / (std::string("prog.") + ext)); }

    std::string out_dir_, out_;
    const std::string hex_ = "HEX File Usage Map:\n\n Legend:\n  c = Code\n00000000: cc\n\n";
};

TEST_F(Summaries, ScreenReportsInOrderAndTheSameInTheFiles) {
    run(true);
    const size_t psect = err_.find("Psect Usage Map:"), cls = err_.find("Memory Class Usage:"),
                 mem = err_.find("Memory Summary:");
    ASSERT_NE(psect, std::string::npos) << err_;
    EXPECT_LT(psect, cls);
    EXPECT_LT(cls, mem);
    EXPECT_NE(mem, std::string::npos);
    EXPECT_EQ(out_, hex_);  // the HEX map goes to standard output

    EXPECT_EQ(read_file(dir_ / "prog.pum"), report_text([&](std::FILE *f) { psect_usage_map(f, spaces_); }));
    EXPECT_EQ(read_file(dir_ / "prog.mcu"), report_text([&](std::FILE *f) { class_usage(f, spaces_); }));
    EXPECT_EQ(read_file(dir_ / "prog.mum"), report_text([&](std::FILE *f) { memory_summary(f, spaces_, false); }));
    EXPECT_EQ(read_file(dir_ / "prog.hum"), hex_);
}

TEST_F(Summaries, KeywordsChooseTheReports) {
    driver_options.summary = SUMMARY_CLASS | SUMMARY_MEM;
    std::filesystem::remove(dir_ / "prog.hxl");
    run(false);
    EXPECT_EQ(err_.find("Psect Usage Map:"), std::string::npos);
    EXPECT_NE(err_.find("Memory Summary:"), std::string::npos);
    EXPECT_EQ(out_, "");
    EXPECT_FALSE(exists("mum"));  // no files without the file keyword
}

TEST_F(Summaries, AfterAFailedPassOnlyThePsectAndHexMapsAndNoFiles) {
    pass_failure_count = 1;
    run(true);
    EXPECT_NE(err_.find("Psect Usage Map:"), std::string::npos);
    EXPECT_EQ(err_.find("Memory Class Usage:"), std::string::npos);
    EXPECT_EQ(err_.find("Memory Summary:"), std::string::npos);
    EXPECT_EQ(out_, hex_);
    for (const char *ext : {"pum", "mcu", "mum", "hum"}) EXPECT_FALSE(exists(ext)) << ext;
}

TEST_F(Summaries, IdeModes) {
    // One IDE takes no screen reports, only the files, and its own heading.
    driver_options.ide = IDE_TORVIK;
    run(true);
    EXPECT_EQ(err_ + out_, "");
    EXPECT_EQ(read_file(dir_ / "prog.mum").substr(0, 10), "\nSummary:\n");
    // The other reads them all on standard output.
    driver_options.ide = IDE_DRAXON;
    run(false);
    EXPECT_EQ(err_, "");
    EXPECT_EQ(out_, report_text([&](std::FILE *f) {
                  psect_usage_map(f, spaces_);
                  class_usage(f, spaces_);
                  memory_summary(f, spaces_, false);
              }) + hex_);
}

TEST_F(Summaries, FilesThatCannotBeCreatedAreReportedAndSkipped) {
    const std::string missing = out_dir_ + "/no/such/dir";
    driver_options.output_dir = missing.c_str();
    run(true);
    EXPECT_EQ(message_numbers(err_), (std::vector<unsigned>{891, 891, 892, 893})) << err_;
    for (const char *ext : {"pum", "mcu", "mum", "hum"})
        EXPECT_NE(err_.find(missing + "/prog." + ext), std::string::npos) << ext;
    EXPECT_NE(err_.find("Memory Summary:"), std::string::npos);  // the screen still gets them
}

// ---- Every chip of the chip configuration file ------------------------------

// What the summary must show for a chip, worked out from its section of the
// chip configuration file alone.
struct ChipFigures {
    std::string name, arch;
    uint32_t romsize = 0, eeprom = 0, config = 0, idloc = 4;
    uint64_t data = 0;  // addresses of the RAM banks and the common range together
    uint32_t bank0_low = 0;
};

std::vector<std::pair<uint32_t, uint32_t>> ranges_of(const std::string &value) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    std::stringstream in(value);
    std::string range;
    while (std::getline(in, range, ','))
        out.push_back({uint32_t(std::stoul(range, nullptr, 16)),
                       uint32_t(std::stoul(range.substr(range.find('-') + 1), nullptr, 16))});
    return out;
}

std::vector<ChipFigures> authored_chips() {
    std::vector<ChipFigures> chips;
    std::stringstream in(qeltest::read_file(QEL_SOURCE_DIR "/dat/korrin.ini"));
    std::string line;
    std::map<uint32_t, bool> data;  // every data address of the chip
    auto finish = [&] {
        if (chips.empty()) return;
        ChipFigures &c = chips.back();
        c.data = data.size();
        if (c.config == 0) c.config = c.arch == "QEL14E" ? 2 : 1;
        if (c.arch == "QEL12") c.eeprom = 0;  // the family has no EEPROM class
        data.clear();
    };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            finish();
            chips.push_back({});
            chips.back().name = line.substr(1, line.find(']') - 1);
            continue;
        }
        if (chips.empty()) continue;
        ChipFigures &c = chips.back();
        const std::string key = line.substr(0, line.find('=')), value = line.substr(line.find('=') + 1);
        if (key == "ARCH") c.arch = value;
        if (key == "ROMSIZE") c.romsize = uint32_t(std::stoul(value, nullptr, 16));
        if (key == "EEPROMSIZE") c.eeprom = uint32_t(std::stoul(value, nullptr, 16));
        if (key == "CONFIG" || key == "IDLOC") {
            auto r = ranges_of(value).front();
            (key == "CONFIG" ? c.config : c.idloc) = r.second - r.first + 1;
        }
        if (key == "RAMBANK" || key == "COMMON")
            for (auto [lo, hi] : ranges_of(value))
                for (uint32_t a = lo; a <= hi; ++a) data[a] = true;
        if (key == "RAMBANK") c.bank0_low = ranges_of(value).front().first;
    }
    finish();
    return chips;
}

class ChipSummary : public optionrun::OptionRun {
protected:
    void TearDown() override {
        free_psects(memory_spaces);
        OptionRun::TearDown();
    }
};

// The summary line of a space or class: its hexadecimal used count, its size
// and unit, and the percentage, as the reader sees them.
std::string usage(const char *name, uint64_t used, uint64_t size, const char *unit) {
    const std::string u = std::string(unit) + (size == 1 ? "" : "s");
    char line[160];
    std::snprintf(line, sizeof line, "    %-20s used %5llXh (%6llu) of %5llXh %-7s (%5.1f%%)\n", name,
                  (unsigned long long)used, (unsigned long long)used, (unsigned long long)size, u.c_str(),
                  size ? used * 100.0 / size : 0.0);
    return line;
}

TEST_F(ChipSummary, FiguresOfEveryAuthoredChip) {
    const std::vector<ChipFigures> chips = authored_chips();
    ASSERT_EQ(chips.size(), 16u);
    for (const ChipFigures &c : chips) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run({"--chip=" + c.name}), 0) << err_;
        layout_drop_sfr_classes();
        psect_descriptions();  // as before a link: bit psects are counted in bytes

        std::string table = class_line("CODE") + psect("text", 0, 0, 0x20, 0) +
                            psect("maintext", c.romsize - 0x10, c.romsize - 0x10, 0x10, 0) + "\n" +
                            class_line("BANK0") + psect("bssBANK0", c.bank0_low, c.bank0_low, 4, 1) +
                            psect("bitbssBANK0", c.bank0_low * 8 + 32, c.bank0_low * 8 + 32, 0x11, 1) + "\n" +
                            class_line("COMMON") + psect("cstackCOMMON", 0, 0, 2, 1) + "\n" +
                            class_line("CONFIG") + psect("config", 0, 0, c.config, 4) + "\n" +
                            class_line("IDLOC") + psect("idloc", 0, 0, 4, 5) + "\n";
        if (c.eeprom) table += class_line("EEDATA") + psect("eeprom_data", 0, 0, 4, 3) + "\n";
        const auto map = dir_ / "chip.map";
        write_file(map, kHeading + table + kMapTail);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(map_read_file(map.c_str(), &memory_spaces));
        EXPECT_EQ(message_numbers(testing::internal::GetCapturedStderr()), std::vector<unsigned>{});

        const std::string summary = report_text([&](std::FILE *f) { memory_summary(f, memory_spaces, false); });
        const std::string want =
            "\nMemory Summary:\n" + usage("Program space", 0x30, c.romsize, "word") +
            usage("Data space", 4 + 3 + 2, c.data, "byte") +
            (c.eeprom ? usage("EEPROM space", 4, c.eeprom, "byte") : "    EEPROM space         None available\n") +
            usage("Configuration bits", c.config, c.config, "word") +
            usage("ID Location space", 4, c.idloc, "byte") + "\n";
        EXPECT_EQ(summary, want);

        const std::string classes = report_text([&](std::FILE *f) { class_usage(f, memory_spaces); });
        EXPECT_NE(classes.find(usage("CODE", 0x30, c.romsize, "word")), std::string::npos) << classes;
        // A bank that common memory takes whole has no line of its own.
        if (mc_size(ms_find_class(memory_spaces, "BANK0"))) {
            EXPECT_NE(classes.find("    BANK0                used     7h (     7) of"), std::string::npos) << classes;
        }
        EXPECT_EQ(classes.find("    RAM "), std::string::npos);  // hidden: it overlaps the banks
        EXPECT_EQ(classes.find("SFR"), std::string::npos);
        if (c.eeprom) {
            EXPECT_NE(classes.find(usage("EEDATA", 4, c.eeprom, "byte")), std::string::npos) << classes;
        }
        TearDown();
        SetUp();
    }
}

// ---- korrin --memmap ----------------------------------------------------------

TEST(MemoryMapOption, PrintsTheSummariesOfAMapFile) {
    ScratchDir dir;
    write_file(dir / "good.map", kMap);
    write_file(dir / "bad.map", kHeading + class_line("CODE") + "                a 10\n");
    std::filesystem::create_directory(dir / "sub");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<unsigned> messages;
        std::vector<std::string> shown, hidden;
    } cases[] = {
        {{"--summary=psect,class,mem", "--memmap=good.map"}, 0, {},
         // No chip: every class of the map is listed under the extra space.
         {"Psect Usage Map:", " maintext   |", "Extra space:\n    CONST ",
          "    CODE                 used    31h (    49) of     1h unit    (4900.0%)",
          "Memory Summary:\n    Program space        None available\n"},
         {}},
        // A chip on the same command line gives the classes their spaces,
        // whichever order the options come in.
        {{"--summary=class,mem", "--memmap=good.map", "--chip=QL14D84"}, 0, {}, {"Memory Summary:\n    Program space "},
         {"Program space        None available", "(4900.0%)"}},
        {{"--memmap=good.map"}, 0, {}, {"Memory Summary:"}, {"Psect Usage Map:", "Memory Class Usage:"}},
        {{"--memmap=bad.map"}, 1, {162, 1287}, {"Memory Summary:"}, {}},
        {{"--memmap=none.map"}, 1, {141}, {"none.map"}, {"Memory Summary:"}},
        {{"--memmap=sub"}, 1, {141}, {"sub"}, {"Memory Summary:"}},  // a directory
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.back());
        qeltest::RunOptions options;
        options.cwd = dir.path();
        // The driver's standard error is its standard output.
        const qeltest::RunResult r = qeltest::run_program(qeltest::stage_program("korrin"), c.args, options);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_EQ(message_numbers(r.out), c.messages) << r.out;
        for (const std::string &text : c.shown) EXPECT_NE(r.out.find(text), std::string::npos) << text << r.out;
        for (const std::string &text : c.hidden) EXPECT_EQ(r.out.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(qeltest::list_files(dir.path()), (std::vector<std::string>{"bad.map", "good.map"}));
}

}  // namespace
