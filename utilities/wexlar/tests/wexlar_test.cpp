// wexlar: which entries lose the global flag, byte orders, the link that no
// longer resolves a localised name, and objects left untouched on errors.
#include <gtest/gtest.h>

#include <string>

#include "objbuilder.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using namespace objb;
using namespace qeltest;

namespace {

RunResult run(const std::string &prog, const ScratchDir &d, const std::vector<std::string> &args) {
    RunOptions o;
    o.cwd = d.path();
    o.timeout_seconds = 60;
    return run_program(stage_program(prog), args, o);
}

ObjModule definer(ByteOrder order = ByteOrder::little()) {
    ObjModule m(order);
    m.ident("QEL14", Version{3, 5})
        .xpsect({.name = "text", .align = 2, .delta = 2, .cls = "CODE"})
        .psect("text", F_GLOBAL)
        .text(0, "text", {1, 2, 3, 4})
        .sym("_abc", 0, F_GLOBAL, "text")
        .sym("_def", 1, F_GLOBAL, "text")
        .sym("ghi", 1, F_GLOBAL, "text")
        .sym("_com", 2, F_GLOBAL | K_COMMON)
        .sym("_ext", 0, F_GLOBAL | K_EXTERN)
        .sym("_keep", 0, F_GLOBAL, "text");
    return m;
}

TEST(Wexlar, ChosenEntriesLoseTheGlobalFlag) {
    for (ByteOrder order : {ByteOrder::little(), ByteOrder::big()}) {
        ScratchDir d;
        ObjModule m = definer(order);
        m.end().write(d / "a.obj");
        // -abc,_def lists abc and _def: _abc is chosen through the "_" rule,
        // _def by its own name; a common and an external stay as they are.
        RunResult r = run("wexlar", d, {"-abc,_def", "-ghi,com", "-ext", "a.obj"});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        ObjModule expect = ObjModule(order);
        expect.ident("QEL14", Version{3, 5})
            .xpsect({.name = "text", .align = 2, .delta = 2, .cls = "CODE"})
            .psect("text", F_GLOBAL)
            .text(0, "text", {1, 2, 3, 4})
            .sym("_abc", 0, 0, "text")
            .sym("_def", 1, 0, "text")
            .sym("ghi", 1, 0, "text")
            .sym("_com", 2, F_GLOBAL | K_COMMON)
            .sym("_ext", 0, F_GLOBAL | K_EXTERN)
            .sym("_keep", 0, F_GLOBAL, "text")
            .end();
        EXPECT_EQ(read_bytes(d / "a.obj"), expect.bytes());
        EXPECT_EQ(list_files(d.path()), (std::vector<std::string>{"a.obj"}));
    }
}

TEST(Wexlar, DefaultObjectAndMissingEnd) {
    ScratchDir d;
    definer().write(d / "l.obj");  // no END record
    RunResult r = run("wexlar", d, {"-keep"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<unsigned char> after = read_bytes(d / "l.obj");
    std::vector<unsigned char> before = definer().bytes();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
    // Bytes after END are kept.
    ObjModule m = definer();
    m.end().raw({9, 9, 9}).write(d / "t.obj");
    r = run("wexlar", d, {"-nothing", "t.obj"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_bytes(d / "t.obj"), m.bytes());
}

TEST(Wexlar, LinkNoLongerResolvesLocalisedNames) {
    ScratchDir d;
    definer().end().write(d / "a.obj");
    ObjModule b;
    b.ident("QEL14", Version{3, 5})
        .xpsect({.name = "text", .align = 2, .delta = 2, .cls = "CODE"})
        .psect("text", F_GLOBAL)
        .text(0, "text", {0, 0, 0, 0})
        .reloc(0, R_SYM | 2, "_abc")
        .reloc(2, R_SYM | 2, "_keep")
        .sym("_abc", 0, F_GLOBAL | K_EXTERN)
        .sym("_keep", 0, F_GLOBAL | K_EXTERN)
        .sym("_ext", 2, F_GLOBAL, "text")
        .end()
        .write(d / "b.obj");
    const std::vector<std::string> link = {"-ACODE=0-FFh", "-oout.obj", "a.obj", "b.obj"};
    RunResult r = run("brolk", d, link);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = run("wexlar", d, {"-abc", "a.obj"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run("brolk", d, link);
    std::string all = r.out + r.err;
    EXPECT_NE(r.status, 0);
    EXPECT_NE(all.find("_abc"), std::string::npos) << all;
    EXPECT_EQ(all.find("_keep"), std::string::npos) << all;
}

TEST(Wexlar, RecordsOfEveryTypeTheAssemblerWritesAreKept) {
    // Every module the code generator and the assembler make holds a RESERVE
    // record; function groups come with it.
    ScratchDir d;
    definer().reserve(1, 0x20, 2).fngroup(1, "_abc").end().write(d / "a.obj");
    RunResult r = run("wexlar", d, {"-abc", "a.obj"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ObjModule expect(ByteOrder::little());
    expect.ident("QEL14", Version{3, 5})
        .xpsect({.name = "text", .align = 2, .delta = 2, .cls = "CODE"})
        .psect("text", F_GLOBAL)
        .text(0, "text", {1, 2, 3, 4})
        .sym("_abc", 0, 0, "text")
        .sym("_def", 1, F_GLOBAL, "text")
        .sym("ghi", 1, F_GLOBAL, "text")
        .sym("_com", 2, F_GLOBAL | K_COMMON)
        .sym("_ext", 0, F_GLOBAL | K_EXTERN)
        .sym("_keep", 0, F_GLOBAL, "text")
        .reserve(1, 0x20, 2)
        .fngroup(1, "_abc")
        .end();
    EXPECT_EQ(read_bytes(d / "a.obj"), expect.bytes());
}

TEST(Wexlar, MalformedObjectsAreLeftAsTheyWere) {
    ScratchDir d;
    std::vector<unsigned char> whole = definer().end().bytes();
    struct Case {
        std::string name;
        std::vector<unsigned char> bytes;
        std::string message;
    };
    // A list fix-up record (18) has no place in an object; 0 and 24 are no type.
    std::vector<unsigned char> open = definer().bytes();  // without END
    std::vector<unsigned char> too_long = open;
    too_long.insert(too_long.end(), {0x01, 0x02, 1});  // TEXT of 513 bytes
    std::vector<unsigned char> header = open;
    header.insert(header.end(), {5, 0});
    const Case cases[] = {
        {"cut.obj", std::vector<unsigned char>(open.begin(), open.end() - 4), "382"},
        {"half.obj", header, "3702"},
        {"t0.obj", {2, 0, 0, 0, 0}, "(380)"},
        {"t18.obj", {2, 0, 18, 0, 0}, "(380)"},
        {"t24.obj", {2, 0, 24, 0, 0}, "(380)"},
        {"long.obj", too_long, "381"},
    };
    for (const Case &c : cases) {
        write_bytes(d / c.name, c.bytes);
        RunResult r = run("wexlar", d, {"-abc", c.name});
        std::string all = r.out + r.err;
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(all.find(c.message), std::string::npos) << c.name << ": " << all;
        EXPECT_EQ(read_bytes(d / c.name), c.bytes) << c.name;
    }
    RunResult r = run("wexlar", d, {"-abc", "missing.obj"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE((r.out + r.err).find("141"), std::string::npos);
    std::string many;
    for (int i = 0; i < 101; ++i) many += (i ? "," : "-") + std::string("n") + std::to_string(i);
    write_bytes(d / "ok.obj", whole);
    r = run("wexlar", d, {many, "ok.obj"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE((r.out + r.err).find("3703"), std::string::npos);
    EXPECT_EQ(read_bytes(d / "ok.obj"), whole);
    EXPECT_EQ(list_files(d.path()).size(), 7u);
}

}  // namespace
