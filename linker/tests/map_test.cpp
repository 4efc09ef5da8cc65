// The map of -M and the graphical memory map, from brolk run as a program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "linktest.h"
#include "objbuilder.h"
#include "testsupport.h"

namespace map_test {

using namespace objb;
using qeltest::RunResult;
using qeltest::ScratchDir;

namespace {

RunResult brolk(const ScratchDir &dir, const std::vector<std::string> &args) {
    qeltest::RunOptions o;
    o.cwd = dir.path();
    o.timeout_seconds = 60;
    return qeltest::run_program(qeltest::stage_program("brolk"), args, o);
}

// Links with -Mmap.txt and returns the map.
std::string map_of(const ScratchDir &dir, std::vector<std::string> args, RunResult *result = nullptr) {
    args.insert(args.begin(), "-Mmap.txt");
    RunResult r = brolk(dir, args);
    if (result) *result = r;
    return qeltest::read_file(dir / "map.txt");
}

// The text from the line that begins with `from` up to (not including) the
// first line after it that begins with `to` (the end of the text when none).
std::string section(const std::string &map, const std::string &from, const std::string &to) {
    size_t a = map.find(from);
    if (a == std::string::npos) return "(no " + from + ")";
    size_t b = to.empty() ? std::string::npos : map.find(to, a + from.size());
    return map.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

ObjModule module() {
    ObjModule m;
    m.ident("QEL14", Version{3, 5});
    return m;
}

// Code in words (delta 2) of class CODE, data of class RAM; the second
// module has a name too long for the name column; a library gives one module.
void write_program(const ScratchDir &dir) {
    auto code = [](ObjModule &m) -> ObjModule & {
        return m.xpsect({.name = "text", .align = 2, .delta = 2, .cls = "CODE"}).psect("text", F_GLOBAL);
    };
    ObjModule a = module();
    code(a).psect("data", F_GLOBAL)
        .text(0, "text", {1, 2, 3, 4})
        .text(0, "data", {1, 2})
        .sym("_main", 0, F_GLOBAL, "text")
        .end()
        .write(dir / "a.obj");
    ObjModule b = module();
    code(b).text(0, "text", {1, 2, 3, 4, 5, 6}).sym("_f", 2, F_GLOBAL, "text").sym("_g", 0, F_GLOBAL | K_EXTERN).end();
    b.write(dir / "a_module_with_a_long_name.obj");
    ObjModule g = module();
    code(g).text(0, "text", {9, 9}).sym("_g", 0, F_GLOBAL, "text").end();
    ObjModule unused = module();
    unused.psect("text", F_GLOBAL).sym("_h", 0, F_GLOBAL, "text").end();
    ObjLibrary().add("g.obj", g).add("h.obj", unused).write(dir / "c.lib");
}

const std::vector<std::string> kProgram = {"-ACODE=0-FFh", "-ARAM=100h-17Fh", "-Cdata=RAM", "a.obj",
                                          "a_module_with_a_long_name.obj", "c.lib"};

// Symbols of an absolute psect keep their values whatever placement does.
void write_symbols(const ScratchDir &dir) {
    module()
        .psect("abs1", F_GLOBAL | F_ABSOLUTE)
        .text(0, "abs1", {1, 2, 3, 4})
        .sym("beta", 0x1234, F_GLOBAL, "abs1")
        .sym("alpha", 0x10, F_GLOBAL, "abs1")
        .sym("gamma_long_name", 5, F_GLOBAL, "abs1")
        .sym("fast_interrupt_entry_with_a_long_name", 0x123456, F_GLOBAL, "abs1")
        .sym("_undef", 0, F_GLOBAL | K_EXTERN)
        .end()
        .write(dir / "s.obj");
}

// Two spaces of --ms; two classes share space 1; RESERVE areas of space 1;
// a common symbol; a psect without class.
void write_spaces(const ScratchDir &dir) {
    module()
        .xpsect({.name = "text", .space = 0, .delta = 2, .cls = "CODE"})
        .xpsect({.name = "bss", .space = 1, .cls = "BANK0"})
        .xpsect({.name = "com", .space = 1, .cls = "COMRAM"})
        .psect("text", F_GLOBAL)
        .psect("bss", F_GLOBAL)
        .psect("com", F_GLOBAL)
        .psect("extra", F_GLOBAL)
        .text(0, "text", {1, 2, 3, 4, 5, 6, 7, 8})
        .text(0, "bss", {0, 0, 0})
        .text(0, "com", {0})
        .text(0, "extra", {0, 0})
        .sym("_buf", 8, F_GLOBAL | K_COMMON, "bss")
        .reserve(1, 0x70, 4)
        .reserve(1, 0x74, 2)
        .reserve(1, 0x70, 3)
        .reserve(1, 0x7A, 1)
        .end()
        .write(dir / "m.obj");
}
const std::vector<std::string> kSpaces = {"--ms=CODE,0,800,100", "--ms=DATA,0,80,0",
                                         "-ACODE=0-3FFh",     "-ABANK0=20h-3Fh,40h-4Fh",
                                         "-ACOMRAM=70h-7Fh",  "-AABS1=0-7Fh",
                                         "-DCODE=2",          "m.obj"};

// The module table (a long name on its own line, a library's name before
// its modules, each module's part at the address where it lands, in words
// for the delta-2 code), the classes with their psects, the segments and the
// unused ranges of each class.
TEST(Map, ModulesClassesSegmentsAndFreeRanges) {
    ScratchDir dir;
    write_program(dir);
    RunResult r;
    const std::string map = map_of(dir, kProgram, &r);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(section(map, "\n\n                Name ", "Symbol Table"),
              "\n\n                Name                               Link     Load   Length Selector   Space Scale\n"
              "a.obj           text                                  4        4        2        4       0\n"
              "                data                                100      100        2      100       0\n"
              "a_module_with_a_long_name.obj\n"
              "                text                                  0        0        3        0       0\n"
              "\n"
              "c.lib\n"
              "g.obj           text                                  6        6        1        4       0\n"
              "\n"
              "TOTAL           Name                               Link     Load   Length     Space\n"
              "        CLASS   CODE           \n"
              "                text                                  4        4        2         0\n"
              "                text                                  0        0        3         0\n"
              "                text                                  6        6        1         0\n"
              "\n"
              "        CLASS   RAM            \n"
              "                data                                100      100        2         0\n"
              "\n"
              "\n"
              "\n"
              "SEGMENTS        Name                           Load    Length   Top    Selector   Space  Class\n"
              "\n"
              "                text                           000000  000003  000003         0       0  CODE    \n"
              "                text                           000004  000003  000007         4       0  CODE    \n"
              "                data                           000100  000002  000102       100       0  RAM     \n"
              "\n"
              "\n"
              "UNUSED ADDRESS RANGES\n"
              "\n"
              "        Name                Unused          Largest block    Delta\n"
              "        CODE             003-003              1\n"
              "                         007-0FF             F9\n"
              "        RAM              102-17F             7E\n"
              "                                  ")
        << map;

    // Relocatable output: the module parts count from each psect's start
    // and the TOTAL table has no link addresses.
    std::vector<std::string> args = kProgram;
    args.insert(args.begin(), "-R");
    const std::string relocatable = map_of(dir, args, &r);
    EXPECT_NE(relocatable.find("a.obj           text                                  0        0        2        4       0\n"
                               "                data                                  0        0        2      100       0\n"),
              std::string::npos)
        << relocatable;
    EXPECT_NE(relocatable.find("        CLASS   RAM            \n"
                               "                data                                         100        2         0\n"),
              std::string::npos)
        << relocatable;
}

// Memory spaces by name, RESERVE areas as psects of the class ABS1 (touching
// areas joined, the larger of two at one address), the common symbol's block,
// a psect without class, delta columns, and two classes of one space with
// their free ranges under their own names (BANK0's two ranges joined).
TEST(Map, SpacesReservesCommonsAndDeltas) {
    ScratchDir dir;
    write_spaces(dir);
    RunResult r;
    const std::string map = map_of(dir, kSpaces, &r);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(section(map, "MEMORY SPACES", "Symbol Table"),
              "MEMORY SPACES\n"
              "\n"
              "                Name           Low     High     Page\n"
              "                CODE             0      7FF      100\n"
              "                DATA             0       7F        0\n"
              "\n"
              "\n"
              "                Name                               Link     Load   Length Selector   Space         Scale\n"
              "m.obj           text                                3FC      3FC        4      7F8         CODE\n"
              "                bss                                  20       20        3       20         DATA\n"
              "                com                                  7B       7B        1       7B         DATA\n"
              "                extra                                 0        0        2        0         CODE\n"
              "\n"
              "COMMON          bss                                  23       23        8       20         DATA\n"
              "\n"
              "TOTAL           Name                               Link     Load   Length     Space\n"
              "        CLASS   CODE           \n"
              "                text                                3FC      3FC        4    CODE      \n"
              "\n"
              "        CLASS   BANK0          \n"
              "                bss                                  20       20        B    DATA      \n"
              "\n"
              "        CLASS   COMRAM         \n"
              "                com                                  7B       7B        1    DATA      \n"
              "\n"
              "        CLASS   ABS1           \n"
              "                abs_s1                               70       70        6    DATA      \n"
              "                abs_s1                               7A       7A        1    DATA      \n"
              "\n"
              "        NON-CLASSED\n"
              "                extra                                 0        0        2    CODE      \n"
              "\n"
              "\n"
              "SEGMENTS        Name                           Load    Length   Top    Selector   Space  Class     Delta\n"
              "\n"
              "                bss                            000020  00000B  00002B        20     DATA        BANK0       1\n"
              "                com                            00007B  000001  00007C        7B     DATA        COMRAM      1\n"
              "                text                           0003FC  000004  000400       7F8     CODE        CODE        2\n"
              "\n"
              "\n"
              "UNUSED ADDRESS RANGES\n"
              "\n"
              "        Name                Unused          Largest block    Delta\n"
              "        BANK0            02B-04F             15           1\n"
              "        CODE             001-3FB            3FB           2\n"
              "        COMRAM           076-079              4           1\n"
              "                         07C-07F              4           1\n"
              "                                  ")
        << map;
}

// The forms of the symbol table: columns as wide as the map, one per line
// when it is narrow, by value, by class (the absolute psect shown as
// "(abs)"), by space, with selectors; an undefined symbol has blanks for its
// psect and value, and fast_interrupt names are left out.
TEST(Map, SymbolTableForms) {
    ScratchDir dir;
    write_symbols(dir);
    const struct {
        std::vector<std::string> options;
        std::string table;
    } cases[] = {
        {{},
         "                                  Symbol Table\n\n"
         "__Habs1         abs1  0004  __Labs1         abs1  0000\n"
         "_undef                      alpha           abs1  0010\n"
         "beta            abs1  1234  gamma_long_name abs1  0005\n"},
        {{"-W132"},
         "                                                            Symbol Table\n\n"
         "__Habs1         abs1  0004  __Labs1         abs1  0000  _undef                      alpha           abs1  0010\n"
         "beta            abs1  1234  gamma_long_name abs1  0005\n"},
        {{"-W12"},
         "Symbol Table\n\n"
         "__Habs1         abs1  0004\n"
         "__Labs1         abs1  0000\n"
         "_undef                    \n"
         "alpha           abs1  0010\n"
         "beta            abs1  1234\n"
         "gamma_long_name abs1  0005\n"},
        {{"-N"},
         "                                  Symbol Table\n\n"
         "__Labs1         abs1  0000  _undef                    \n"
         "__Habs1         abs1  0004  gamma_long_name abs1  0005\n"
         "alpha           abs1  0010  beta            abs1  1234\n"},
        {{"-Cabs1=ABSC", "-Nc"},
         "                                  Symbol Table\n\n"
         "\nCLASS   ABSC           \n"
         "        __Habs1         abs1  0004\n"
         "        __Labs1         abs1  0000\n"
         "        alpha           abs1  0010\n"
         "        beta            abs1  1234\n"
         "        gamma_long_name abs1  0005\n"
         "\nPSECT   (abs)    \n"},
        {{"-Ns"},
         "                                  Symbol Table\n\n"
         "\nSPACE   0\n"
         "        __Habs1         abs1  0004\n"
         "        __Labs1         abs1  0000\n"
         "        alpha           abs1  0010\n"
         "        beta            abs1  1234\n"
         "        gamma_long_name abs1  0005\n"},
        {{"-8"},
         "                                  Symbol Table\n\n"
         "__Habs1         abs1  0000:0004  __Labs1         abs1  0000:0000\n"
         "_undef                           alpha           abs1  0000:0010\n"
         "beta            abs1  0000:1234  gamma_long_name abs1  0000:0005\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.empty() ? "plain" : c.options.back());
        std::vector<std::string> args = c.options;
        args.push_back("s.obj");
        const std::string map = map_of(dir, args);
        const size_t at = map.find("Symbol Table");
        ASSERT_NE(at, std::string::npos) << map;
        EXPECT_EQ(map.substr(map.rfind('\n', at) + 1), c.table) << map;
    }
}

TEST(Map, GraphicalMemoryMap) {
    ScratchDir dir;
    write_spaces(dir);
    std::vector<std::string> args = kSpaces;
    args.insert(args.begin(), "--udf=info.html");
    RunResult r = brolk(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string page = qeltest::read_file(dir / "main_info.html");
    const size_t at = page.find("Graphical memory usage map</h2>");
    ASSERT_NE(at, std::string::npos) << page;
    const std::string graph = page.substr(at);
    auto count = [&graph](const std::string &text) {
        size_t n = 0;
        for (size_t p = graph.find(text); p != std::string::npos; p = graph.find(text, p + 1)) ++n;
        return n;
    };
    // CODE: eight pages of 100h, then extra (2 words at 0) and text (4 at
    // 3FCh) of 800h; DATA has no pages: bss (Bh at 20h) and com (1 at 7Bh)
    // of 80h.
    const size_t code = graph.find("Psects for memory space \"CODE\"; total memory 800h; page size 100h<br>");
    const size_t data = graph.find("Psects for memory space \"DATA\"; total memory 80h; page size 0h<br>");
    ASSERT_NE(code, std::string::npos) << graph;
    ASSERT_NE(data, std::string::npos) << graph;
    EXPECT_EQ(count("bgcolor=\"white\" width=\"12.000000%\" height=\"5\""), 8u) << graph;
    EXPECT_EQ(count("bgcolor=\"black\" width=\"0.000000%\""), 9u);
    const std::string data_bar = graph.substr(data);
    EXPECT_NE(data_bar.find("<td bgcolor=\"gray\" width=\"25.000000%\" height=\"10\"></td>\n"
                            "<td bgcolor=\"blue\" width=\"8.593750%\" height=\"10\"></td>\n"
                            "<td bgcolor=\"gray\" width=\"62.500000%\" height=\"10\"></td>\n"
                            "<td bgcolor=\"red\" width=\"0.781250%\" height=\"10\"></td>\n"
                            "<td bgcolor=\"gray\" width=\"3.125000%\" height=\"10\"></td>\n"),
              std::string::npos)
        << data_bar;
    EXPECT_NE(graph.substr(code, data - code).find("<td bgcolor=\"red\" width=\"0.195312%\" height=\"10\">"),
              std::string::npos)
        << graph;

    // Without --ms there is no graph.
    args.erase(args.begin() + 1, args.begin() + 3);
    r = brolk(dir, args);
    EXPECT_EQ(qeltest::read_file(dir / "main_info.html").find("Graphical"), std::string::npos);
}

// A map that cannot be written whole fails the link.
TEST(Map, WriteFailureIsReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ScratchDir dir;
    module().psect("abs1", F_GLOBAL | F_ABSOLUTE).text(0, "abs1", {1}).start(0, "abs1").end().write(dir / "s.obj");
    RunResult r = brolk(dir, {"-Mmap.txt", "s.obj"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = brolk(dir, {"-M/dev/full", "s.obj"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{413}) << r.err;
}

}  // namespace

}  // namespace map_test
