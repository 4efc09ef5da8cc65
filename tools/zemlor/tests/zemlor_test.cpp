// zemlor: object and p-code libraries built, changed and read back by the
// linker, the driver's object scan and the p-code reader's rules.
#include <gtest/gtest.h>

#include <cstdio>

#include "alert.h"
#include "library.h"
#include "obj.h"
#include "objbuilder.h"
#include "pcodelib.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

objb::ObjModule module(const std::string &def, const std::string &ref = "") {
    objb::ObjModule m;
    m.ident().psect("text", objb::F_GLOBAL).text(0, "text", {1, 2}).sym(def, 0, objb::F_GLOBAL, "text");
    if (!ref.empty()) m.sym(ref, 0, objb::F_GLOBAL | objb::K_EXTERN);
    return m.end();
}

struct Zemlor : ::testing::Test {
    qeltest::ScratchDir dir;
    qeltest::RunResult run(const std::string &program, const std::vector<std::string> &args) {
        qeltest::RunOptions o;
        o.cwd = dir.path();
        return qeltest::run_program(qeltest::stage_program(program), args, o);
    }
    qeltest::RunResult zemlor(const std::vector<std::string> &args) { return run("zemlor", args); }
    std::vector<LibEntry> entries(const std::string &lib) {
        LibDirectory d;
        auto bytes = qeltest::read_bytes(dir / lib);
        EXPECT_EQ(lib_parse_directory(bytes, d), LibStatus::Ok) << lib;
        return d.entries;
    }
    std::vector<std::string> names(const std::string &lib) {
        std::vector<std::string> out;
        for (const LibEntry &e : entries(lib)) out.push_back(e.name);
        return out;
    }
};

}  // namespace

TEST_F(Zemlor, LibraryIsReadByTheLinkerAndTheObjectScan) {
    module("_a", "_b").write(dir / "a.obj");
    module("_b").write(dir / "b.obj");
    module("_c").write(dir / "c.obj");
    module("_main", "_a").write(dir / "main.obj");
    fs::create_directory(dir / "sub");
    fs::copy_file(dir / "c.obj", dir / "sub" / "c.obj");
    auto r = zemlor({"r", "x.lib", "a.obj", "b.obj", "sub/c.obj"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(names("x.lib"), (std::vector<std::string>{"a.obj", "b.obj", "c.obj"}));
    EXPECT_EQ(entries("x.lib")[0].symbols, (std::vector<LibSymbol>{{"_a", true}, {"_b", false}}));

    // The linker takes a.obj for _a and b.obj for _b, not c.obj.
    r = run("brolk", {"-Mmap.txt", "-oout.obj", "main.obj", "x.lib"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string map = qeltest::read_file(dir / "map.txt");
    const size_t lib_at = map.find("\nx.lib\n");
    ASSERT_NE(lib_at, std::string::npos) << map;
    EXPECT_NE(map.find("a.obj", lib_at), std::string::npos) << map;
    EXPECT_NE(map.find("b.obj", lib_at), std::string::npos) << map;
    EXPECT_EQ(map.find("c.obj", lib_at), std::string::npos) << map;

    // The driver's scan reads every module under its member name.
    obj_set_library_order(nullptr);
    std::FILE *f = std::fopen((dir / "x.lib").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    const unsigned errors = alert_error_count();
    ObjModule *lib = obj_read_library(f, "x.lib");
    std::fclose(f);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(alert_error_count(), errors);
    Vector *undefined = obj_codegen_undefined();
    EXPECT_EQ(vec_size(undefined), 0u);  // _b is defined by b.obj
    vec_free(undefined);
    obj_reset();
}

TEST_F(Zemlor, ReplaceDeleteOrderExtractAndListKeepMemberOrder) {
    module("_a").write(dir / "a.obj");
    module("_b").write(dir / "b.obj");
    module("_c").write(dir / "c.obj");
    ASSERT_EQ(zemlor({"r", "x.lib", "a.obj", "b.obj", "c.obj"}).status, 0);
    // A replaced member keeps its place; a new one goes to the end.
    module("_b2").write(dir / "b.obj");
    module("_d").write(dir / "d.obj");
    ASSERT_EQ(zemlor({"r", "x.lib", "b.obj", "d.obj"}).status, 0);
    EXPECT_EQ(names("x.lib"), (std::vector<std::string>{"a.obj", "b.obj", "c.obj", "d.obj"}));
    EXPECT_EQ(entries("x.lib")[1].symbols[0].name, "_b2");
    ASSERT_EQ(zemlor({"o", "x.lib", "d.obj", "b.obj"}).status, 0);
    EXPECT_EQ(names("x.lib"), (std::vector<std::string>{"d.obj", "b.obj", "a.obj", "c.obj"}));
    ASSERT_EQ(zemlor({"d", "x.lib", "a.obj"}).status, 0);
    EXPECT_EQ(names("x.lib"), (std::vector<std::string>{"d.obj", "b.obj", "c.obj"}));
    auto r = zemlor({"t", "x.lib"});
    EXPECT_EQ(r.status, 0);
    // The driver's warning level word before the command changes nothing.
    EXPECT_EQ(zemlor({"-W3", "t", "x.lib"}).out, r.out);
    EXPECT_EQ(r.out.substr(0, r.out.find("b.obj")), "d.obj " + std::to_string(module("_d").bytes().size()) + "\n    D _d\n");
    fs::remove(dir / "c.obj");
    ASSERT_EQ(zemlor({"x", "x.lib", "c.obj"}).status, 0);
    EXPECT_EQ(qeltest::read_bytes(dir / "c.obj"), module("_c").bytes());
}

TEST_F(Zemlor, PcodeLibraryHoldsScrambledTextsAndTheirDefinitions) {
    const std::string text =
        "Version 3.2 Zarvo Software Intermediate Code\n"
        "[v _f `(i 1 ef]\n{\n[v _loc `i 1 a]\n[e ( _g ..]\n}\n"
        "[v _g `(i 0 ef]\n[v _n `i 1 E]\n[v _s `i 1 s]\n[; ;x.c: 3 [v _asm `i 1 e]\n";
    qeltest::write_file(dir / "m.tov", text);
    ASSERT_EQ(zemlor({"r", "m.lpp", "m.tov"}).status, 0);
    auto lib = entries("m.lpp");
    ASSERT_EQ(lib.size(), 1u);
    EXPECT_EQ(lib[0].symbols, (std::vector<LibSymbol>{{"_f", true}, {"_g", false}, {"_n", true}}));
    // As the p-code reader reads it: the version line plain, then each byte
    // unscrambled with the counter increased first.
    auto bytes = qeltest::read_bytes(dir / "m.lpp");
    std::string back;
    size_t at = lib[0].offset, plain = text.find('\n') + 1;
    uint8_t counter = 0;
    for (size_t i = 0; i < lib[0].length; ++i)
        back += static_cast<char>(i < plain ? bytes[at + i] : pcode_unscramble_byte(bytes[at + i], counter));
    EXPECT_EQ(back, text);
    EXPECT_EQ(qeltest::read_file(dir / "m.lpp").find("[v _f"), std::string::npos);
    fs::remove(dir / "m.tov");
    ASSERT_EQ(zemlor({"x", "m.lpp"}).status, 0);
    EXPECT_EQ(qeltest::read_file(dir / "m.tov"), text);
}

TEST_F(Zemlor, BadInputsChangeNothing) {
    module("_a").write(dir / "a.obj");
    ASSERT_EQ(zemlor({"r", "x.lib", "a.obj"}).status, 0);
    const auto good = qeltest::read_bytes(dir / "x.lib");
    qeltest::write_file(dir / "text.obj", "not an object");
    auto cut = good;
    cut.resize(cut.size() - 1);
    qeltest::write_bytes(dir / "cut.lib", cut);
    auto far = good;
    far[8] = 0xFF;  // the first module's length points past the file
    qeltest::write_bytes(dir / "far.lib", far);
    qeltest::write_bytes(dir / "short.lib", {9, 0, 1});
    qeltest::write_file(dir / "empty.lib", "");
    struct Case {
        std::vector<std::string> args;
        const char *message;
        const char *unchanged;  // a file that must keep its bytes
    } cases[] = {
        {{"r", "x.lib", "text.obj"}, "(3212)", "x.lib"},
        {{"r", "x.lib", "a.obj", "x.lib"}, "(3215)", "x.lib"},
        {{"r", "x.lib", "missing.obj"}, "(3211)", "x.lib"},
        {{"r", "cut.lib", "a.obj"}, "(3800)", "cut.lib"},
        {{"d", "far.lib", "a.obj"}, "(3800)", "far.lib"},
        {{"t", "short.lib"}, "(3213)", "short.lib"},
        {{"d", "x.lib", "b.obj"}, "(3214)", "x.lib"},
        {{"o", "x.lib", "a.obj", "b.obj"}, "(3214)", "x.lib"},
        {{"r", "v.lpp", "a.obj"}, "(3218)", "a.obj"},
        {{"t", "empty.lib"}, "(3213)", "empty.lib"},
        {{"q", "x.lib"}, "(3210)", "x.lib"},
        {{"x", "missing.lib"}, "(3211)", "x.lib"},
    };
    for (const Case &c : cases) {
        const auto before = qeltest::read_bytes(dir / c.unchanged);
        auto r = zemlor(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.message << r.out << r.err;
        EXPECT_EQ(qeltest::read_bytes(dir / c.unchanged), before) << c.message;
    }
    // No temporary file is left beside the library.
    EXPECT_EQ(qeltest::list_files(dir.path()),
              (std::vector<std::string>{"a.obj", "cut.lib", "empty.lib", "far.lib", "short.lib", "text.obj", "x.lib"}));
    // A member whose name is the library's own is not extracted over it.
    objb::ObjLibrary().add("x.lib", module("_q")).write(dir / "x.lib");
    auto r = zemlor({"x", "x.lib"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE((r.out + r.err).find("(3219)"), std::string::npos);
}

// A device given as a library or a member is read only as far as its
// format goes (an endless run of zero bytes is an empty library, and no
// object or intermediate code): no endless read, no abort.
TEST_F(Zemlor, EndlessInputsAreReadAsFarAsTheirFormatGoes) {
    for (const char *name : {"zero.lib", "zero.lpp", "zero.obj", "zero.tov"}) fs::create_symlink("/dev/zero", dir / name);
    module("_a").write(dir / "a.obj");
    ASSERT_EQ(zemlor({"r", "x.lib", "a.obj"}).status, 0);
    const auto library = qeltest::read_bytes(dir / "x.lib");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<unsigned> messages;
    } cases[] = {
        {{"t", "zero.lib"}, 0, {}},
        {{"t", "zero.lpp"}, 0, {}},
        {{"r", "x.lib", "zero.obj"}, 1, {3212}},
        {{"r", "v.lpp", "zero.tov"}, 1, {3218}},
    };
    for (const Case &c : cases) {
        auto r = zemlor(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << r.err;
        EXPECT_EQ(qeltest::message_numbers(r.out + r.err), c.messages) << c.args[1] << r.out << r.err;
        EXPECT_EQ(r.out, "") << c.args[1];
    }
    EXPECT_EQ(qeltest::read_bytes(dir / "x.lib"), library);
    EXPECT_FALSE(fs::exists(dir / "v.lpp"));
}

// Objects written by our assembler make a library that the linker pulls
// from: the member that defines a needed name joins the link, the other not.
TEST_F(Zemlor, LibraryOfAssembledObjectsLinks) {
    qeltest::write_file(dir / "add.as",
                        "\tpsect\ttext,class=CODE,delta=2\n\tglobal\t_add\n_add:\n\taddlw\t1\n\treturn\n");
    qeltest::write_file(dir / "unused.as",
                        "\tpsect\ttext,class=CODE,delta=2\n\tglobal\t_unused\n_unused:\n\treturn\n");
    qeltest::write_file(dir / "main.as",
                        "\tpsect\tmaintext,class=CODE,delta=2\n\tglobal\t_main,_add\n_main:\n\tcall\t_add\n"
                        "\tgoto\t_main\n");
    for (const char *src : {"add", "unused", "main"}) {
        auto r = run("vessik", {"--chip=QL14C80", std::string("-o") + src + ".obj", std::string(src) + ".as"});
        ASSERT_EQ(r.status, 0) << src << ": " << r.out << r.err;
    }
    auto r = zemlor({"r", "rt.lib", "add.obj", "unused.obj"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(names("rt.lib"), (std::vector<std::string>{"add.obj", "unused.obj"}));
    r = run("brolk", {"-Mmap.txt", "-oout.obj", "-pmaintext=0h,text", "-ACODE=0h-7FFh", "main.obj", "rt.lib"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string map = qeltest::read_file(dir / "map.txt");
    const size_t lib_at = map.find("\nrt.lib\n");
    ASSERT_NE(lib_at, std::string::npos) << map;
    EXPECT_NE(map.find("add.obj", lib_at), std::string::npos) << map;
    EXPECT_EQ(map.find("unused.obj", lib_at), std::string::npos) << map;
}
