// Whole links as the driver runs them: for one chip of each family, brolk's
// prelink and final link with the words korrin gives them (its list of runs,
// -V --noexec), on a hand-built start-up module, a program module and a
// library; the driver reads the prelink's symbol file in between. Then the
// linked object, the map, the symbol file, and the memory summary that the
// driver makes of the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "arglist.h"
#include "drivertest_support.h"
#include "layout.h"
#include "memsummary.h"
#include "objbuilder.h"
#include "optionrun.h"
#include "placement.h"
#include "symt.h"
#include "testsupport.h"

namespace link_e2e_test {

using namespace objb;

namespace {

std::vector<std::string> words_of(ArgList *list) {
    std::vector<std::string> out;
    for (LListNode *n = llist_first(list->items); n; n = llist_next(n))
        out.push_back(static_cast<ArgItem *>(llist_data(n))->text);
    arglist_free(list);
    return out;
}

// The psects that the placement options name ("-p" words: each item's
// psect names before "=").
std::set<std::string> placed_psects(const std::vector<std::string> &words) {
    std::set<std::string> names;
    for (const std::string &w : words) {
        if (w.rfind("-p", 0) != 0) continue;
        std::string rest = w.substr(2);
        size_t start = 0;
        while (start <= rest.size()) {
            size_t comma = rest.find(',', start);
            std::string item = rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            names.insert(item.substr(0, item.find('=')));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return names;
}

XPsect code_psect(const std::string &name) { return {.name = name, .space = 0, .delta = 2, .cls = "CODE"}; }

class LinkEndToEnd : public optionrun::OptionRun {
protected:
    void TearDown() override {
        symt_clear();
        if (memory_spaces) drivertest::free_psects(memory_spaces);
        OptionRun::TearDown();
    }

    // The words of the prelink and of the final link as the driver gives
    // them to brolk: from korrin's list of its runs (-V --noexec) on a
    // source main.c and the library, with the map named l.map.
    std::vector<std::vector<std::string>> driver_links(const std::string &chip, bool html) {
        qeltest::write_file(dir_ / "main.c", "");
        std::vector<std::string> args = {"-Q", "-V", "--noexec", "--chip=" + chip};
        if (html) args.push_back("--html");
        args.insert(args.end(), {"main.c", "prog.lib"});
        qeltest::RunOptions o;
        o.cwd = dir_.path();
        o.timeout_seconds = 60;
        const qeltest::RunResult r = qeltest::run_program(qeltest::stage_program("korrin"), args, o);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        std::vector<std::vector<std::string>> links;
        std::istringstream lines(r.out + r.err);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("brolk ", 0) != 0) continue;
            std::istringstream in(line.substr(6));
            std::vector<std::string> words;
            for (std::string w; in >> w;) words.push_back(w.rfind("-M", 0) == 0 ? "-Ml.map" : w);
            links.push_back(words);
        }
        return links;
    }

    // Start-up: every psect the placement options name, code in reset_vec,
    // init and end_init, a configuration word. Program: main's code calling
    // a library function, four bytes of bank 0 data, and a function that
    // asks to be placed at 100h.
    void write_startup(const std::vector<std::string> &words) {
        ObjModule s;
        s.ident("QEL14", Version{3, 5});
        for (const std::string &name : placed_psects(words)) {
            if (name == "config") s.xpsect({.name = name, .space = 2, .delta = 2, .cls = "CONFIG"});
            else if (name != "eeprom_data" && name != "idloc") s.xpsect(code_psect(name));
            s.psect(name, F_GLOBAL);
        }
        s.text(0, "reset_vec", {0x01, 0x28})
            .text(0, "init", {0, 0, 0, 0})
            .text(0, "end_init", {0x02, 0x28})
            .reloc(0, R_SYM | 2, "_main")
            .text(0, "config", {0xFF, 0x3F})
            .sym("_main", 0, F_GLOBAL | K_EXTERN)
            .start(0, "init")
            .end()
            .write(dir_ / "startup.obj");
    }

    void write_program() {
        ObjModule p;
        p.ident("QEL14", Version{3, 5})
            .xpsect(code_psect("maintext"))
            .xpsect({.name = "bssBANK0", .space = 1, .delta = 1, .cls = data_class_})
            .xpsect(code_psect("_isr_text"))
            .psect("maintext", F_GLOBAL)
            .psect("bssBANK0", F_GLOBAL)
            .psect("_isr_text", F_GLOBAL)
            .text(0, "maintext", Bytes(16, 0))
            .reloc(2, R_SYM | 2, "_libfn")
            .text(0, "bssBANK0", {0, 0, 0, 0})
            .text(0, "_isr_text", {0, 0, 0, 0})
            .sym("_main", 0, F_GLOBAL, "maintext")
            .sym("_isr", 0, F_GLOBAL, "_isr_text")
            .sym("_isr_absaddr", 0x100, F_GLOBAL)
            .fn_sizes("_main", 2, 0)
            .fn_call("_main", "_libfn")
            .fn_root("_main")
            .sym("_counter", 0, F_GLOBAL, "bssBANK0")
            .sym("_libfn", 0, F_GLOBAL | K_EXTERN)
            .end()
            .write(dir_ / "main.obj");

        ObjModule lib;
        lib.ident("QEL14", Version{3, 5})
            .xpsect(code_psect("text"))
            .psect("text", F_GLOBAL)
            .text(0, "text", Bytes(6, 0))
            .sym("_libfn", 0, F_GLOBAL, "text")
            .end();
        ObjModule unused;
        unused.ident("QEL14", Version{3, 5}).xpsect(code_psect("text")).psect("text", F_GLOBAL)
            .text(0, "text", Bytes(20, 0)).sym("_unused", 0, F_GLOBAL, "text").end();
        ObjLibrary().add("libfn.obj", lib).add("unused.obj", unused).write(dir_ / "prog.lib");
    }

    qeltest::RunResult brolk(const std::vector<std::string> &words) {
        qeltest::RunOptions o;
        o.cwd = dir_.path();
        o.timeout_seconds = 60;
        return qeltest::run_program(qeltest::stage_program("brolk"), words, o);
    }

    std::string data_class_ = "BANK0";
};

// The relocated word of maintext at offset 2 holds _libfn's address as the
// map's symbol table gives it.
void expect_call_relocated(const std::string &map, const Bytes &object) {
    static const std::regex entry("(?:\n|  )_libfn +\\S+ +([0-9A-F]+)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(map, m, entry)) << map;
    const uint32_t value = uint32_t(std::stoul(m[1], nullptr, 16));
    std::vector<Record> records;
    ASSERT_TRUE(parse_records(object, records));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().type, IDENT);
    EXPECT_EQ(records.back().type, END);
    bool found = false;
    for (const Record &r : records) {
        if (r.type != TEXT || r.body.size() < 4 + 9 + 4) continue;
        if (std::string(reinterpret_cast<const char *>(r.body.data() + 4)) != "maintext") continue;
        const uint8_t *data = r.body.data() + 4 + 9;
        EXPECT_EQ(uint32_t(data[2] | data[3] << 8), value);
        found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(LinkEndToEnd, OneChipOfEachFamily) {
    const struct {
        const char *chip;
        bool html;
        std::vector<std::string> summary;  // lines of the memory summary
    } cases[] = {
        {"QL12A05",
         false,
         {"    Program space        used    11h (    17) of   200h words   (  3.3%)\n",
          "    Data space           used     4h (     4) of    20h bytes   ( 12.5%)\n",
          "    Configuration bits   used     1h (     1) of     1h word    (100.0%)\n"}},
        {"QL14A22",
         true,
         {"    Program space        used    11h (    17) of   400h words   (  1.7%)\n",
          "    Data space           used     4h (     4) of    80h bytes   (  3.1%)\n",
          "    Configuration bits   used     1h (     1) of     1h word    (100.0%)\n"}},
        {"QL14EA4",
         false,
         {"    Program space        used    11h (    17) of   800h words   (  0.8%)\n",
          "    Data space           used     4h (     4) of   310h bytes   (  0.5%)\n",
          "    Configuration bits   used     1h (     1) of     2h words   ( 50.0%)\n"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chip);
        std::vector<std::string> options = {std::string("--chip=") + c.chip};
        if (c.html) options.push_back("--html");
        ASSERT_EQ(run(options), 0) << err_;
        absolute_function_placement_reset();
        // Program data in bank 0, or in common memory on a chip without banks.
        const MemClass *bank0 = ms_find_class(data_space, "BANK0");
        data_class_ = bank0 && mc_size(bank0) ? "BANK0" : "COMMON";

        write_program();
        const std::vector<std::vector<std::string>> links = driver_links(c.chip, c.html);
        ASSERT_EQ(links.size(), 2u);
        const std::vector<std::string> &prelink = links[0];
        EXPECT_NE(std::find(prelink.begin(), prelink.end(), "prog.lib"), prelink.end());
        write_startup(prelink);
        qeltest::RunResult r = brolk(prelink);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{}) << r.err;

        // The driver reads the prelink's symbol file before the final link,
        // and places the functions it asks for at their addresses (after
        // the map option and before the class ranges).
        auto read_symbols = [this] {
            qeltest::CurrentDir here(dir_.path());  // the reader writes its function list here
            symt_new();
            testing::internal::CaptureStderr();
            EXPECT_TRUE(symt_read("main.sym"));
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        };
        read_symbols();
        ArgList *none = arglist_new(TOOL_BROLK);
        absolute_function_placement(none);  // the prelink's call
        EXPECT_EQ(words_of(none), std::vector<std::string>{});
        ArgList *absolute = arglist_new(TOOL_BROLK);
        absolute_function_placement(absolute);
        const std::vector<std::string> placed = words_of(absolute);
        EXPECT_EQ(placed, std::vector<std::string>{"-p_isr_text=100h"});
        std::vector<std::string> final_link = links[1];
        final_link.insert(std::find(final_link.begin(), final_link.end(), "-Ml.map") + 1, placed.begin(), placed.end());
        if (c.html) std::filesystem::create_directories(dir_ / "html");
        r = brolk(final_link);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{}) << r.err;

        const std::string map = qeltest::read_file(dir_ / "l.map");
        const size_t machine = map.find(std::string("Machine type is ") + c.chip + "\n");
        const size_t graph = map.find("Call graph: (short form)\n");
        EXPECT_NE(machine, std::string::npos) << map;
        EXPECT_NE(graph, std::string::npos) << map;
        EXPECT_LT(machine, graph);
        EXPECT_LT(graph, map.find("                Name                               Link"));
        expect_call_relocated(map, read_file(dir_ / "l.obj"));
        EXPECT_NE(map.find("                _isr_text                           100      100        2    "),
                  std::string::npos)
            << map;
        read_symbols();
        EXPECT_EQ(symt_value("_isr"), 0x100u);
        EXPECT_EQ(symt_psect_size("_isr_text"), 2u);
        if (c.html) {
            const std::string page = qeltest::read_file(dir_ / "html" / "main_main.link.html");
            EXPECT_NE(page.find("Psects for memory space \"program\"; total memory 400h; page size 800h"),
                      std::string::npos)
                << page;
            EXPECT_NE(page.find("Psects for memory space \"data\"; total memory 100h; page size 80h"),
                      std::string::npos)
                << page;
        }

        testing::internal::CaptureStderr();
        ASSERT_TRUE(map_read_file((dir_ / "l.map").c_str(), &memory_spaces));
        EXPECT_EQ(qeltest::message_numbers(testing::internal::GetCapturedStderr()), std::vector<unsigned>{});
        const std::string summary =
            drivertest::report_text([&](std::FILE *f) { memory_summary(f, memory_spaces, false); });
        for (const std::string &line : c.summary) EXPECT_NE(summary.find(line), std::string::npos) << line << summary;
        TearDown();
        SetUp();
    }
}

}  // namespace

}  // namespace link_e2e_test
