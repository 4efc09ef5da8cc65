// The symbol file in its forms, and the symbol records the symbol writer
// puts into the output object, from brolk run as a program.
#include <gtest/gtest.h>

#include <sstream>

#include "linktest.h"
#include "objbuilder.h"
#include "testsupport.h"

namespace symfile_test {

using namespace objb;
using qeltest::RunResult;
using qeltest::ScratchDir;

namespace {

// Module a: text (class CODE, 4 bytes) and data (class BANK0, 2 bytes),
// globals, an undefined name and local symbols of every kind; module b
// adds 2 bytes to text, and a psect without class, each with a local label.
void write_modules(const ScratchDir &dir) {
    ObjModule a;
    a.ident("QEL14", Version{3, 5});
    a.xpsect({.name = "text", .cls = "CODE"}).xpsect({.name = "data", .cls = "BANK0"});
    a.psect("text", F_GLOBAL).psect("data", F_GLOBAL);
    a.text(0, "text", {1, 2, 3, 4}).text(0, "data", {0, 0});
    a.sym("_main", 0, F_GLOBAL | K_LABEL, "text")
        .sym("_port", 0x20, F_GLOBAL | K_LABEL)
        .sym("_table", 1, F_GLOBAL | K_LABEL, "data")
        .sym("fast_interrupt_level", 0x10, F_GLOBAL | K_LABEL)
        .sym("_ext", 0, F_GLOBAL | K_EXTERN)
        .sym("helper", 2, K_DEFINITION, "text")  // kept in the module's own table
        .sym("buf", 1, K_DEFINITION, "data")
        .sym("a.c", 0, K_FILE)
        .sym("12", 2, K_LINE, "text")
        .sym("x", 0xFFFFFFFE, K_STACK)
        .sym("r", 5, K_REGISTER)
        .sym("L3", 3, K_LABEL, "text")
        .sym("l12", 1, K_LABEL, "text")
        .sym("k", 1, K_LABEL, "text")
        .sym("L12a", 1, K_LABEL, "text");
    a.start(0, "text").end().write(dir / "a.obj");
    ObjModule b;
    b.ident("QEL14", Version{3, 5}).psect("text", F_GLOBAL).psect("more", F_GLOBAL);
    b.text(0, "text", {5, 6}).sym("loop", 1, K_LABEL, "text").text(0, "more", {7, 8}).sym("tail", 1, K_LABEL, "more");
    b.end().write(dir / "b.obj");
}

const std::vector<std::string> kPlacement = {"-Ptext=0/40h", "-Pdata=50h/10h", "-Pmore=60h"};

std::vector<std::string> args(std::vector<std::string> options) {
    options.insert(options.end(), kPlacement.begin(), kPlacement.end());
    options.push_back("a.obj");
    options.push_back("b.obj");
    return options;
}

std::string after(const std::string &text, const std::string &mark) {
    size_t at = text.find(mark);
    return at == std::string::npos ? std::string() : text.substr(at + mark.size());
}

TEST(SymbolFile, LongFormWithClasses) {
    ScratchDir dir;
    write_modules(dir);
    RunResult r = run_brolk(dir, args({"-H+sym.txt"}));
    const std::string text = qeltest::read_file(dir / "sym.txt");
    // Globals first, without path lines; fast_interrupt names stay out.
    const std::string globals = text.substr(0, text.find("%segments"));
    EXPECT_NE(globals.find("_main 0 40 CODE\n"), std::string::npos) << text;
    EXPECT_NE(globals.find("_port 20 0 ABS\n"), std::string::npos) << text;
    EXPECT_NE(globals.find("_table 51 -40 BANK0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("fast_interrupt"), std::string::npos) << text;
    EXPECT_EQ(globals.find(".obj"), std::string::npos) << text;
    EXPECT_EQ(after(text, "%segments\n"),
              "text 0 5 CODE 40\n"
              "data 50 51 BANK0 10\n"
              "more 60 61 ABS 60\n"  // a segment without class
              "%locals\n"
              "a.obj\n"
              "helper 2 40 CODE\n"
              "buf 51 -40 BANK0\n"
              "a.c\n"
              "12 2 40 CODE\n"
              "x stk -2\n"
              "r reg 5\n"
              "L3 3 40 CODE\n"
              "l12 1 40 CODE\n"
              "k 1 40 CODE\n"
              "L12a 1 40 CODE\n"
              "b.obj\n"
              "loop 5 40 CODE\n"  // after a's part of text
              "tail 61 0 ABS\n")
        << r.err;

    // The output object has every symbol, fast_interrupt names too.
    std::string dump;
    dump_object(read_file(dir / "l.obj"), dump);
    EXPECT_NE(dump.find("name=\"fast_interrupt_level\""), std::string::npos) << dump;
}

TEST(SymbolFile, OnePathLinePerInput) {
    ScratchDir dir;
    ObjModule m, one, two;
    m.ident("QEL14", Version{3, 5}).sym("_f", 0, F_GLOBAL | K_EXTERN).sym("_g", 0, F_GLOBAL | K_EXTERN).end();
    one.ident("QEL14", Version{3, 5}).sym("_f", 1, F_GLOBAL).sym("one", 5, K_LABEL).end();
    two.ident("QEL14", Version{3, 5}).sym("_g", 2, F_GLOBAL).sym("two", 6, K_LABEL).end();
    m.write(dir / "main.obj");
    ObjLibrary().add("one.obj", one).add("two.obj", two).write(dir / "lib.lib");
    RunResult r = run_brolk(dir, {"-Hsym.txt", "main.obj", "lib.lib"});
    // main.obj has no locals and still has its line.
    EXPECT_EQ(after(qeltest::read_file(dir / "sym.txt"), "%locals\n"), "main.obj\nlib.lib\none 5\ntwo 6\n") << r.err;
}

TEST(SymbolFile, ShortFormAndFilters) {
    ScratchDir dir;
    write_modules(dir);
    run_brolk(dir, args({"-Dsym.txt"}));
    const std::string text = qeltest::read_file(dir / "sym.txt");
    EXPECT_NE(text.find("0000 _ext\n"), std::string::npos) << text;  // undefined: listed with 0
    EXPECT_NE(text.find("0020 _port\n"), std::string::npos) << text;
    EXPECT_NE(text.find("0003 L3\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(" x\n"), std::string::npos) << text;  // only labels and undefined names
    EXPECT_EQ(text.find("a.c"), std::string::npos) << text;

    // Which local names each option leaves in the long form.
    const std::pair<const char *, std::string> filters[] = {
        {"-Z", "helper buf a.c 12 x r L12a loop tail"},  // L3, l12 and k are the compiler's
        {"-X", ""},
        {"-S", ""},
        {"-B", "helper buf a.c 12 x r L3 l12 k L12a loop tail"},
    };
    for (const auto &[option, names] : filters) {
        run_brolk(dir, args({"-Hsym.txt", option}));
        std::istringstream in(after(qeltest::read_file(dir / "sym.txt"), "%locals\n"));
        std::string kept;
        for (std::string line; std::getline(in, line);)
            if (line.find(".obj") == std::string::npos) kept += (kept.empty() ? "" : " ") + line.substr(0, line.find(' '));
        EXPECT_EQ(kept, names) << option;
    }
}

TEST(SymbolFile, MappedForm) {
    ScratchDir dir;
    write_modules(dir);
    qeltest::write_file(dir / "av.map", "QEL14\n\tCODE\tprogram\n\tdata\tram\n\t-\tabsolute\n");
    run_brolk(dir, args({"-Hsym.txt", "-Vav.map"}));
    const std::string text = qeltest::read_file(dir / "sym.txt");
    EXPECT_NE(text.find("SY _main program:0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SY _port absolute:20\n"), std::string::npos) << text;  // the default psect
    EXPECT_NE(text.find("SG text program:0 5\nSG data ram:50 51\nSG more absolute:60 61\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("SY buf ram:51\n"), std::string::npos) << text;
    EXPECT_NE(text.find("AS x absolute:FFFFFFFE\n"), std::string::npos) << text;  // no psect
    EXPECT_EQ(text.find("%"), std::string::npos) << text;
    EXPECT_EQ(text.find("a.obj"), std::string::npos) << text;
}

}  // namespace

}  // namespace symfile_test
