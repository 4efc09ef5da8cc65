// The command line of every pass. korrin runs with -V --noexec in a scratch
// installation whose passes are the stand-in, and the commands it shows are
// compared with the golden files data/commands/<case>.txt (QEL_UPDATE_GOLDEN
// rewrites them): after a first line "# korrin <arguments>", each command is
// the program's name on a line of its own, then its arguments one a line,
// indented. Paths are shown relative to the
// installation (<inst>) and the temporary directory (<tmp>); temporary names
// are numbered in order of appearance.
//
// The same commands then run through the stand-ins, which record what they
// were given, and through the real preprocessor where it is staged.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "drivertest_support.h"
#include "korrin_tree.h"
#include "objbuilder.h"
#include "passes.h"
#include "standin_tree.h"
#include "testsupport.h"

using qeltest::RunResult;
using qeltest::ScratchDir;
using qeltest::StandinRun;
namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

class PassCommands : public drivertest::KorrinTree {
protected:
    void make_inputs() override {
        qeltest::write_file(work_ / "main.c", "int main(void) { return 0; }\n");
        qeltest::write_file(work_ / "x.as", "\tpsect text\n");
        qeltest::write_file(work_ / "data.hex", ":00000001FF\n");
        // a.obj calls _g of the library and _ext, which nothing defines, and
        // tells the frame sizes of _f.
        objb::ObjModule a;
        a.ident()
            .psect("text", objb::F_GLOBAL)
            .sym("_f", 0, objb::F_GLOBAL | objb::K_LABEL, "text")
            .sym("_g", 0, objb::F_GLOBAL | objb::K_EXTERN)
            .sym("_ext", 0, objb::F_GLOBAL | objb::K_EXTERN)
            .reloc(0, 0x30, objb::Expr().text("_f").sym("_g"))
            .fn_sizes("_f", 4, 2)
            .fn_call("_f", "_g")
            .end();
        a.write(work_ / "a.obj");
        objb::ObjModule m;
        m.ident().psect("text", objb::F_GLOBAL).sym("_g", 0, objb::F_GLOBAL | objb::K_LABEL, "text").end();
        objb::ObjLibrary().add("m.obj", m).write(work_ / "b.lib");
    }

    RunResult korrin(const Strings &args) { return qeltest::run_program(korrin_path(), args, options()); }

    // Installation, temporary and working directories as placeholders, and
    // each temporary name numbered by its first appearance.
    std::string normalise(std::string text) const {
        auto replace_all = [&text](const std::string &from, const std::string &to) {
            for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
                text.replace(at, from.size(), to);
        };
        replace_all(tree_.root().string(), "<inst>");
        replace_all(temp_.path().string(), "<tmp>");
        replace_all(work_.path().string(), "<work>");
        static const std::regex temp_name("<tmp>/qel[A-Za-z0-9]{6}");
        std::map<std::string, int> numbers;
        std::string out;
        auto begin = std::sregex_iterator(text.begin(), text.end(), temp_name);
        size_t last = 0;
        for (auto it = begin; it != std::sregex_iterator(); ++it) {
            auto [entry, added] = numbers.emplace(it->str(), static_cast<int>(numbers.size()) + 1);
            out += text.substr(last, it->position() - last) + "<tmp>/temp" + std::to_string(entry->second);
            last = it->position() + it->length();
        }
        return out + text.substr(last);
    }

    // The commands that -V showed, in the golden layout (other lines left out).
    std::string shown_commands(const std::string &out) const {
        const Strings &names = qeltest::StandinTree::pass_names();
        std::string text;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string word;
            words >> word;
            if (std::find(names.begin(), names.end(), word) == names.end() || line.find(' ') != word.size()) continue;
            text += word + "\n";
            while (words >> word) text += "    " + word + "\n";
        }
        return normalise(text);
    }

    // The commands the stand-ins were started with, in the same layout.
    std::string recorded_commands() const {
        std::string text;
        for (const StandinRun &run : tree_.runs()) {
            text += run.program + "\n";
            for (size_t i = 1; i < run.args.size(); ++i) text += "    " + run.args[i] + "\n";
        }
        return normalise(text);
    }

};

// One case for each word that an option or a chip changes.
struct GoldenCase {
    const char *name;
    Strings args;
    std::vector<unsigned> messages = {};  // korrin's own reports
};

const GoldenCase kGoldenCases[] = {
    // One chip of each family, all defaults.
    {"qel12", {"--chip=QL12C20", "main.c"}},
    {"qel14", {"--chip=QL14D84", "main.c"}},
    {"qel14e", {"--chip=QL14EC13", "main.c"}},
    {"asm_only", {"--chip=QL14D84", "-S", "main.c"}},
    {"asmlist", {"--chip=QL14D84", "--asmlist", "main.c", "x.as"}},
    {"outputs", {"--chip=QL14D84", "--output=cod,cof,elf,mot,tek,aahex,ubrof,bin,inhx032", "x.as"}},
    // Without keep the start-up module has a temporary name; without clib
    // there is no printf scan and no C library.
    {"runtime", {"--chip=QL14D84", "--runtime=-keep,-clib,-init,resetbits,download,oscval:5A", "main.c"}},
    // Bit 0x20: no start-up module and no prelink.
    {"runtime_all", {"--chip=QL12C20", "--runtime=all,-oscval", "main.c"}},
    {"libraries",
     {"--chip=QL14D84", "--double=32", "-Lmylib", "-L/opt/qel/extra", "-L-Ppowerup=200h", "-L-ACODE=", "-L-Wx",
      "main.c"}},
    {"objects", {"--chip=QL14D84", "main.c", "a.obj", "b.lib", "data.hex"}},
    {"html", {"--chip=QL14D84", "--html", "main.c", "x.as"}},
    {"opt", {"--chip=QL14D84", "--opt=speed,3,asmfile,debug", "main.c", "x.as"}},
    {"opt_none", {"--chip=QL14D84", "--opt=none", "main.c"}},
    {"debugger", {"--chip=QL14D84", "--debugger=ostik2", "main.c"}},
    {"ide_torvik",
     {"--chip=QL14D84", "--ide=torvik", "--warn=-3", "--msgdisable=1234", "--errors=5", "--cr=list.crf", "main.c"}},
    {"ide_draxon_scandep", {"--chip=QL14D84", "--ide=draxon", "--scandep", "main.c"}},
    {"parser_options",
     {"--chip=QL14D84", "--proto", "--strict", "--shroud", "-N40", "-X", "--addrqual=require", "-a-Wa1",
      "-DFOO=1", "-Ibar", "-UBAZ", "-D__DEBUGGING", "main.c", "x.as"},
     {913}},
    {"fill_checksum",
     {"--chip=QL14D84", "--fill=3FFF", "--serial=1234@7FE", "--checksum=0-7FD@7FF,width=-2,code=34", "--output=bin",
      "x.as"}},
    {"fill_range", {"--chip=QL12C20", "--fill=0FFF@0-1FF", "--checksum=0-3FD@3FE", "x.as"}},
    {"pcode_library", {"--chip=QL14D84", "--output=lpp", "main.c"}},
    {"object_library", {"--chip=QL14D84", "--output=lib", "x.as", "a.obj"}},
    {"preprocess_asm", {"--chip=QL14D84", "-P", "x.as"}},
};

TEST_F(PassCommands, GoldenCommandLines) {
    for (const GoldenCase &c : kGoldenCases) {
        SCOPED_TRACE(c.name);
        reset();
        Strings args = {"-Q", "-V", "--noexec"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = korrin(args);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(qeltest::message_numbers(r.out), c.messages) << r.out;
        std::string command = "# korrin";
        for (const std::string &arg : args) command += " " + arg;
        drivertest::expect_golden(std::string("commands/") + c.name + ".txt", command + "\n" + shown_commands(r.out));
        EXPECT_EQ(passes(), Strings{});
    }
}

// An object library named with -L is taken from the chip's family directory
// of lib when that holds it, else from lib itself.
TEST_F(PassCommands, ObjectLibraryOfTheChipsFamilyFirst) {
    fs::create_directories(tree_.root() / "lib" / "qel14");
    qeltest::write_file(tree_.root() / "lib" / "qel14" / "zvqel--c.lib", "");
    const struct {
        const char *chip;
        const char *library;
    } kCases[] = {{"--chip=QL14D84", "<inst>/lib/qel14/zvqel--c.lib"}, {"--chip=QL12C20", "<inst>/lib/zvqel--c.lib"}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.chip);
        RunResult r = korrin({"-Q", "-V", "--noexec", c.chip, "-Lc", "main.c"});
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string shown = shown_commands(r.out);
        const size_t linker = shown.rfind("brolk\n");
        ASSERT_NE(linker, std::string::npos) << shown;
        EXPECT_NE(shown.find(std::string("    ") + c.library + "\n", linker), std::string::npos) << shown;
    }
    fs::remove_all(tree_.root() / "lib" / "qel14");
}

// Every authored chip builds a C source through every pass, in order; for
// the chips of the golden files the passes are given exactly the words that
// -V showed.
TEST_F(PassCommands, EveryChipRunsEveryPass) {
    const Strings every_pass = {"tavlin", "prexel", "tov",    "genmar", "genmar", "vessik", "vessik",
                                "brolk",  "vessik", "brolk", "fendrel", "moskel", "dravin"};
    const std::map<std::string, std::string> golden = {
        {"QL12C20", "qel12"}, {"QL14D84", "qel14"}, {"QL14EC13", "qel14e"}};
    std::ifstream ini(QEL_SOURCE_DIR "/dat/korrin.ini");
    int chips = 0;
    for (std::string line; std::getline(ini, line);) {
        if (line.empty() || line[0] != '[') continue;
        const std::string chip = line.substr(1, line.find(']') - 1);
        SCOPED_TRACE(chip);
        reset();
        RunResult r = korrin({"-Q", "--chip=" + chip, "main.c"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(passes(), every_pass);
        EXPECT_TRUE(has("main.hex"));
        if (auto g = golden.find(chip); g != golden.end()) {
            const std::string path = std::string(QEL_TEST_DATA) + "/commands/" + g->second + ".txt";
            const std::string shown = qeltest::read_file(path);
            EXPECT_EQ(recorded_commands(), shown.substr(shown.find('\n') + 1));
        }
        ++chips;
    }
    EXPECT_GE(chips, 3);
}

TEST_F(PassCommands, RealPreprocessorTakesTheDriversOptions) {
    const fs::path prexel = qeltest::stage_bin() / "prexel";
    if (!fs::exists(prexel)) GTEST_SKIP() << "no staged prexel";
    tree_.add_program(prexel);
    qeltest::write_file(work_ / "hello.c",
                        "#if _QOR_VER_MAJOR_ >= 1 && defined(_QEL14) && defined(_SARV_CODE_)\n"
                        "int rom = _ROMSIZE;\n"
                        "int banks = _BANKCOUNT_;\n"
                        "#endif\n"
                        "int size = sizeof(long);\n");
    RunResult r = korrin({"-Q", "--chip=QL14D84", "--html", "-DEXTRA=7", "hello.c"});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string pre = qeltest::read_file(work_ / "hello.pre");
    EXPECT_NE(pre.find("int rom = 4096;"), std::string::npos) << pre;
    EXPECT_NE(pre.find("int banks = 4;"), std::string::npos) << pre;
    // The page of the preprocessor's information.
    EXPECT_TRUE(has("html/hello.prexel.html"));
    const Strings ran = passes();
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "prexel"), 0);
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "tov"), 1);
}

// The configurable words of the linker are its class and placement options
// and the user's -L options with a value.
TEST_F(PassCommands, LinkerOptionSetHoldsTheConfigurableWords) {
    RunResult r = korrin({"-Q", "--chip=QL14D84", "--getoption=brolk,link.txt", "-L-Pmine=300h", "-L-Wx", "x.as"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string set = qeltest::read_file(work_ / "link.txt");
    for (const char *word : {"-Pmine=300h\n", "-ACODE=", "-ppowerup=CODE\n", "-pconfig=CONFIG\n"})
        EXPECT_NE(set.find(word), std::string::npos) << word << "\n" << set;
    for (const char *word : {"-Wx", "-cs", "-DCODE=2", "x.obj"}) EXPECT_EQ(set.find(word), std::string::npos) << word;
}

TEST_F(PassCommands, StartupModuleThatCannotBeWrittenFailsTheLink) {
    fs::create_directories(work_ / "startup.as");
    RunResult r = korrin({"-Q", "--chip=QL14D84", "a.obj"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(qeltest::message_numbers(r.out), std::vector<unsigned>{141}) << r.out;
    EXPECT_EQ(passes(), Strings{});
    EXPECT_FALSE(has("a.hex"));
}

// Under -S the assembler's output is an assembly file: it must never be the
// assembler's own input, neither a source given on the command line nor the
// code generator's output.
TEST_F(PassCommands, AssemblyOutputNeverReplacesItsInput) {
    RunResult r = korrin({"-Q", "-V", "--noexec", "--chip=QL14D84", "-S", "--runtime=+keep", "main.c"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("-omain.as main.as"), std::string::npos) << r.out;
}

TEST(Prototypes, HeaderOfSortedBlocks) {
    const std::string header = prototype_header(
        {
            "static void helper(void);",
            "extern signed int f(signed char, signed int (*)(void));",
            "extern void a_first(unsigned char);",
            "extern int no_list;",
            "static signed long counter(signed long, signed long);",
        },
        "main");
    EXPECT_EQ(header,
              "/* Prototypes from main.c */\n\n"
              "/* extern functions - include these in a header file */\n\n"
              "#if        PROTOTYPES\n"
              "extern int no_list;\n"
              "extern signed int f(signed char, signed int (*)(void));\n"
              "extern void a_first(unsigned char);\n"
              "#else /* PROTOTYPES */\n"
              "extern int no_list;\n"
              "extern signed int f();\n"
              "extern void a_first();\n"
              "#endif /* PROTOTYPES */\n\n"
              "/* static functions - include these in main.c only */\n\n"
              "#if        PROTOTYPES\n"
              "static signed long counter(signed long, signed long);\n"
              "static void helper(void);\n"
              "#else /* PROTOTYPES */\n"
              "static signed long counter();\n"
              "static void helper();\n"
              "#endif /* PROTOTYPES */\n\n");
    // No static functions: no second block.
    EXPECT_EQ(prototype_header({"extern void g(void);"}, "x").find("static"), std::string::npos);
}

TEST(Prototypes, FileIsRewrittenInPlaceWithEveryLine) {
    ScratchDir dir;
    const fs::path file = dir / "big.pro";
    std::string lines;
    for (int i = 299; i >= 0; --i) lines += "extern void f" + std::to_string(1000 + i) + "(void);\n";
    qeltest::write_file(file, lines);
    rewrite_prototype_file(file.c_str(), "big");
    const std::string text = qeltest::read_file(file);
    EXPECT_NE(text.find("#if        PROTOTYPES\nextern void f1000(void);\n"), std::string::npos);
    EXPECT_NE(text.find("extern void f1299(void);\n#else"), std::string::npos);
    EXPECT_NE(text.find("extern void f1299();\n#endif"), std::string::npos);
    // A file that is not there is reported and not made.
    rewrite_prototype_file((dir / "none.pro").c_str(), "none");
    EXPECT_FALSE(fs::exists(dir / "none.pro"));
}

}  // namespace
