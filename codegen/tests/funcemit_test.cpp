// Function emission through the staged korrin: the assembly of a small
// program for one chip per family against goldens, the bank selects the
// tracker lets through, and the HTML information pages.
//
// The goldens live in tests/data (funcs_<family>.as, made from funcs.c) and
// are compared with local label numbers set aside; after a deliberate change
// of the output, run the test with QEL_UPDATE_GOLDENS=1 to write them again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

struct Chip {
    const char *name;
    const char *family;
    bool interrupts;  // the family has interrupts
};
constexpr Chip kChips[] = {{"QL12C20", "qel12", false}, {"QL14C80", "qel14", true}, {"QL14EC13", "qel14e", true}};

// korrin -S of one source (copied from tests/data or given as text) in a
// scratch directory; the assembly file's text, or "" after a failure.
struct Compile {
    ScratchDir dir;
    RunResult run;
    std::string assembly;

    Compile(const Chip &chip, const std::string &name, const std::string &text, std::vector<std::string> extra = {}) {
        write_file(dir / name, text);
        std::vector<std::string> args = {std::string("--chip=") + chip.name, "-S"};
        if (!chip.interrupts) args.push_back("-DNO_INTERRUPT");
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(name);
        RunOptions options;
        options.cwd = dir.path();
        run = run_program(stage_program("korrin"), args, options);
        const fs::path as = dir / (fs::path(name).stem().string() + ".as");
        if (run.status == 0 && fs::exists(as)) assembly = plainFileDirectives(read_file(as));
    }
    // Under -S the code generator writes to a temporary file, whose name its
    // file directive for the assembly's own lines carries.
    static std::string plainFileDirectives(const std::string &text) {
        static const std::regex temporary("\tfile\t\"/[^\"]*\"");
        return std::regex_replace(text, temporary, "\tfile\t\"(assembly)\"");
    }
};

std::string data(const std::string &name) { return std::string(QEL_TEST_DATA) + "/" + name; }

bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

// The text with its local labels (l123, u4567, i1l89) and the numbers of
// its local code psects (text41, __ptext41) numbered afresh in the order
// they first appear: the numbers shift with every change of the C library,
// the rules or the number of measuring runs, the places they mark do not.
std::string renumberLabels(const std::string &text) {
    static const std::regex label("\\b(i[0-9]+)?([lu]|text|__ptext)([0-9]+)\\b");
    std::map<std::string, std::string> names;
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), label), end; it != end; ++it) {
        const std::smatch &m = *it;
        out.append(last, m[0].first);
        auto [at, fresh] = names.emplace(m[0].str(), "");
        if (fresh) at->second = m[1].str() + m[2].str() + "#" + std::to_string(names.size());
        out += at->second;
        last = m[0].second;
    }
    out.append(last, text.cend());
    return out;
}

// The text of one function: from its header comment to its signature.
std::string functionText(const std::string &assembly, const std::string &asmName) {
    const size_t from = assembly.find(";; *************** function " + asmName + " *****************");
    if (from == std::string::npos) return "";
    const size_t to = assembly.find("\tsignat\t" + asmName + ",", from);
    return to == std::string::npos ? "" : assembly.substr(from, to - from);
}

}  // namespace

// Every function of the program is written with its header block, its
// size and end labels and its signature, the same on every run.
TEST(FunctionEmission, AssemblyMatchesTheGoldens) {
    const std::string source = read_file(data("funcs.c"));
    for (const Chip &chip : kChips) {
        SCOPED_TRACE(chip.name);
        Compile first(chip, "funcs.c", source);
        ASSERT_EQ(first.run.status, 0) << first.run.out << first.run.err;
        Compile again(chip, "funcs.c", source);
        EXPECT_EQ(first.assembly, again.assembly) << "two runs wrote different assembly";

        const std::string golden = data(std::string("funcs_") + chip.family + ".as");
        if (std::getenv("QEL_UPDATE_GOLDENS")) write_file(golden, first.assembly);
        EXPECT_EQ(renumberLabels(first.assembly), renumberLabels(read_file(golden)))
            << "the assembly differs from " << golden << " (QEL_UPDATE_GOLDENS=1 writes it again)";

        std::vector<std::string> funcs = {"_main", "_scale", "_pick", "_first"};
        if (chip.interrupts) funcs.push_back("_isr");
        for (const std::string &f : funcs) {
            SCOPED_TRACE(f);
            const std::string text = functionText(first.assembly, f);
            ASSERT_FALSE(text.empty()) << "no header or no signature";
            for (const char *block : {";; Defined at:\n", ";; Parameters:    Size  Location     Type\n",
                                      ";; Auto vars:     Size  Location     Type\n",
                                      ";; Return value:  Size  Location     Type\n", ";; Registers used:\n",
                                      ";; This function calls:\n", ";; This function is called by:\n",
                                      ";; This function uses a non-reentrant model\n"})
                EXPECT_TRUE(has(text, block)) << block;
            EXPECT_TRUE(has(text, "\tglobal\t__size_of" + f + "\n\t__size_of" + f + "\tequ\t__end_of" + f + "-" + f));
            EXPECT_TRUE(has(text, "\n" + f + ":\n"));
            EXPECT_TRUE(has(text, "GLOBAL\t__end_of" + f + "\n\t__end_of" + f + ":\n"));
            EXPECT_TRUE(has(text, ";; =============== function " + f + " ends ============\n"));
        }
        // The frame objects are listed with their places before the code.
        const std::string &as = first.assembly;
        EXPECT_TRUE(has(as, "scale@acc:\t; 2 bytes @ 0x")) << as;
        EXPECT_LT(as.find("scale@acc:\t; 2 bytes @ 0x"), as.find(";; *************** function"));
        // A parameter that arrives in W shows the register; a pointer its targets.
        const std::string scale = functionText(as, "_scale");
        EXPECT_TRUE(has(scale, ";;  n               1    wreg     unsigned char \n")) << scale;
        EXPECT_TRUE(has(functionText(as, "_first"), "\n;;\t\t -> _table(3), _ticks(1), \n"));
        // The registers its code uses: W and the carry of its additions too,
        // not only the parameter's register.
        EXPECT_TRUE(has(scale, ";; Registers used:\n;;\t\twreg, ")) << scale;
        EXPECT_TRUE(has(scale, "status,0")) << scale;
        // Who calls whom.
        const std::string main = functionText(as, "_main");
        EXPECT_TRUE(has(main, ";; This function is called by:\n;;\t\tStartup code after reset\n")) << main;
        EXPECT_TRUE(has(main, ";; This function calls:\n;;\t\t_pick\n;;\t\t_scale\n;;\t\t_first\n")) << main;
        EXPECT_TRUE(has(scale, ";; This function is called by:\n;;\t\t_main\n")) << scale;
        if (chip.interrupts) {
            const std::string isr = functionText(as, "_isr");
            EXPECT_TRUE(has(isr, ";; This function is called by:\n;;\t\tInterrupt level 1\n")) << isr;
            EXPECT_TRUE(has(isr, ";; Parameters:    Size  Location     Type\n;;\t\tNone\n"
                                 ";; Auto vars:     Size  Location     Type\n;;\t\tNone\n"
                                 ";; Return value:  Size  Location     Type\n;;\t\tNone               void\n"))
                << isr;
            // The interrupt comes on top of main's deepest call.
            EXPECT_TRUE(has(as, ";; Estimated maximum stack depth 2\n")) << as;
        }
    }
}

// A parameter that arrives in W is stored at entry only when the body reads
// it before writing it; an interrupt function's header and context save
// count the indirect-address register its pointer uses.
TEST(FunctionEmission, EntryStoresAndInterruptRegisters) {
    const std::string source =
        "unsigned char g, buf[4];\n"
        "unsigned char over(unsigned char x)\n"
        "{\n"
        "    x = g;\n"
        "    return x + 1;\n"
        "}\n"
        "unsigned char keep(unsigned char y)\n"
        "{\n"
        "    g = y;\n"
        "    return y;\n"
        "}\n"
        "#ifndef NO_INTERRUPT\n"
        "void interrupt isr(void)\n"
        "{\n"
        "    unsigned char *p = buf + (g & 3);\n"
        "    *p = 1;\n"
        "}\n"
        "#endif\n"
        "void main(void)\n"
        "{\n"
        "    g = over(2) + keep(3);\n"
        "}\n";
    for (const Chip &chip : kChips) {
        SCOPED_TRACE(chip.name);
        Compile c(chip, "entry.c", source);
        ASSERT_EQ(c.run.status, 0) << c.run.out << c.run.err;
        const std::string over = functionText(c.assembly, "_over");
        const std::string keep = functionText(c.assembly, "_keep");
        EXPECT_FALSE(has(over, "over@x stored from wreg")) << over;
        EXPECT_TRUE(has(keep, "keep@y stored from wreg")) << keep;
        if (!chip.interrupts) continue;
        const std::string isr = functionText(c.assembly, "_isr");
        const size_t regs = isr.find(";; Registers used:\n");
        ASSERT_NE(regs, std::string::npos) << isr;
        EXPECT_TRUE(has(isr.substr(regs, isr.find("\n;;", regs + 20) - regs), "fsr0")) << isr;
        // Qel14 saves it by hand, in room of its own after the temporaries.
        if (std::string(chip.family) == "qel14") {
            EXPECT_TRUE(has(c.assembly, "\tmovf\tfsr0,w\n\tmovwf\t(??_isr+")) << c.assembly;
            EXPECT_TRUE(has(c.assembly, "??_isr:\t; 3 bytes @ 0x")) << c.assembly;
        }
    }
}

// Bank selects: one where the bank is not known (after a call that changes
// it, at a label reached from two banks), none where it is (straight-line
// code in one bank, a label that both ways reach in the same bank).
TEST(FunctionEmission, BankSelectsFollowTheTrackedState) {
    const std::string source =
        "#pragma addrqual require\n"
        "volatile bank1 unsigned char x1, y1;\n"
        "volatile bank2 unsigned char x2;\n"
        "volatile unsigned char flag;\n"
        "void touch(void)\n"
        "{\n"
        "    x2 = 7;\n"
        "}\n"
        "void main(void)\n"
        "{\n"
        "    x1 = 1;\n"          // 11: the first select
        "    y1 = 2;\n"          // 12: same bank
        "    touch();\n"         // 13
        "    x1 = 3;\n"          // 14: after a call that left bank 2
        "    if (flag)\n"        // 15
        "        x2 = 4;\n"      // 16
        "    else\n"
        "        x1 = 5;\n"      // 18
        "    y1 = 6;\n"          // 19: reached from bank 2 and bank 1
        "    if (flag)\n"        // 20
        "        x1 = 7;\n"      // 21
        "    else\n"
        "        y1 = 8;\n"      // 23
        "    x1 = 9;\n"          // 24: reached from bank 1 both ways
        "}\n";
    for (const Chip &chip : kChips) {
        SCOPED_TRACE(chip.name);
        Compile c(chip, "banks.c", source);
        ASSERT_EQ(c.run.status, 0) << c.run.out << c.run.err;
        const std::string main = functionText(c.assembly, "_main");
        ASSERT_FALSE(main.empty()) << c.assembly;
        // The bank selects written for each source line.
        std::map<int, int> selects;
        std::istringstream lines(main);
        int line = 0;
        for (std::string l; std::getline(lines, l);) {
            if (l.rfind(";banks.c: ", 0) == 0) line = std::atoi(l.c_str() + 10);
            else if (has(l, "select bank")) ++selects[line];
        }
        EXPECT_GT(selects[11], 0) << main;
        EXPECT_EQ(selects[12], 0) << main;
        EXPECT_GT(selects[14], 0) << main;
        EXPECT_GT(selects[19], 0) << main;
        EXPECT_EQ(selects[24], 0) << main;
    }
}

// The code generator's HTML page (symbols, pointers, function information)
// and its frames parse as HTML without a complaint.
TEST(FunctionEmission, HtmlInformationPagesPassXmllint) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is missing (libxml2-utils)";
    const std::string source = read_file(data("funcs.c"));
    for (const Chip &chip : kChips) {
        SCOPED_TRACE(chip.name);
        Compile c(chip, "funcs.c", source, {"--html"});
        ASSERT_EQ(c.run.status, 0) << c.run.out << c.run.err;
        const fs::path main = c.dir / "html" / "main_funcs.cgen.html";
        ASSERT_TRUE(fs::exists(main));
        const std::string page = read_file(main);
        for (const char *what : {"C Symbol Information", "Pointer list with targets", "Function Information",
                                 "<code>_scale</code>", "<code>_first</code>", "-&gt; _table"})
            EXPECT_TRUE(has(page, what)) << what;
        RunOptions inDir;
        inDir.cwd = c.dir.path();
        for (const char *file : {"funcs.cgen.html", "main_funcs.cgen.html", "toc_funcs.cgen.html"}) {
            const RunResult lint =
                run_program("/bin/sh", {"-c", std::string("xmllint --html --noout html/") + file}, inDir);
            EXPECT_EQ(lint.status, 0) << file << "\n" << lint.err;
            EXPECT_EQ(lint.err, "") << file;
        }
    }
}

namespace {

// The reads of one function's code: how many instructions read through the
// indirect register (those that only store into it are left out), and how
// many read the named object `name`.
struct Reads {
    int indirect = 0;
    int named = 0;
};
Reads countReads(const std::string &text, const std::string &name) {
    Reads r;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) {
        std::istringstream words(l);
        std::string op, operand;
        words >> op >> operand;
        if (op.empty() || op[0] == ';' || op.back() == ':') continue;
        const bool storeOnly = op == "movwf" || op == "clrf" || op == "movwi";
        if (op == "moviw" || (!storeOnly && operand.rfind("indf", 0) == 0)) ++r.indirect;
        const std::string after = operand.size() > name.size() ? operand.substr(name.size(), 1) : "";
        if (!storeOnly && operand.rfind(name, 0) == 0 && (after == "^" || after == ",")) ++r.named;
    }
    return r;
}

}  // namespace

// A volatile object behind an address that is not fixed (a member through a
// pointer, an element by a variable or a volatile index), stepped or changed
// where its value is read in a statement without a call, is read once: the
// address goes into a pointer temporary, through which the object is read
// and then stored. A volatile index in the address is read once as well.
TEST(FunctionEmission, VolatileObjectBehindAnAddressIsReadOnce) {
    const std::string source =
        "volatile struct q { unsigned char head, tail; unsigned int w; } qs[2], *p = qs;\n"
        "unsigned char ring[8], buf[8], i, x;\n"
        "volatile unsigned char va[4], vi, *vpi = &va[1];\n"
        "unsigned int y;\n"
        "void f1(unsigned char v) { ring[p->head++] = v; }\n"
        "void f2(unsigned char v) { ring[va[i]++] = v; }\n"
        "void f3(void) { x = buf[(*vpi)++]; }\n"
        "void f4(void) { x = p->tail--; }\n"
        "void f5(void) { y = p->w--; }\n"
        "void f6(unsigned char v) { ring[va[vi & 3]++] = v; }\n"
        "void f7(unsigned char v) { ring[++va[vi & 3] & 7] = v; }\n"
        "void f8(void) { x = (va[vi & 3] ^= 5); }\n"
        "void f9(void) { if (va[vi & 3]++ == 3) x = 1; }\n"
        "void f10(void) { ring[i] += va[i]++; }\n"
        "void main(void) { p += i & 1; vpi += i & 1; f1(1); f2(2); f3(); f4(); f5(); f6(3); f7(4); f8(); f9(); f10(); buf[1] = x + (unsigned char)y; }\n";
    // The indirect reads of each function: the volatile object's bytes,
    // plus buf's element in f3 and ring's in f10.
    const struct {
        const char *name;
        int indirect;
        int vi;
    } kCases[] = {{"_f1", 1, 0}, {"_f2", 1, 0}, {"_f3", 2, 0}, {"_f4", 1, 0}, {"_f5", 2, 0},
                  {"_f6", 1, 1}, {"_f7", 1, 1}, {"_f8", 1, 1}, {"_f9", 1, 1}, {"_f10", 2, 0}};
    for (const Chip &chip : kChips) {
        for (const bool optimise : {true, false}) {
            SCOPED_TRACE(std::string(chip.name) + (optimise ? " optimised" : " unoptimised"));
            Compile c(chip, "volread.c", source, optimise ? std::vector<std::string>{} : std::vector<std::string>{"--opt=none"});
            ASSERT_EQ(c.run.status, 0) << c.run.out << c.run.err;
            for (const auto &k : kCases) {
                const std::string text = functionText(c.assembly, k.name);
                ASSERT_FALSE(text.empty()) << k.name;
                const Reads r = countReads(text, "_vi");
                EXPECT_EQ(r.indirect, k.indirect) << k.name << "\n" << text;
                EXPECT_EQ(r.named, k.vi) << k.name << "\n" << text;
            }
        }
    }
}
