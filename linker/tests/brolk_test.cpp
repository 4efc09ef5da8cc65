// brolk run as a user runs it: argument sources, the checks after the
// options, the outputs it opens, the map banner, and the record framing and
// IDENT handling of its passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "linktest.h"
#include "objbuilder.h"
#include "testsupport.h"

namespace brolk_test {

using namespace objb;
using qeltest::RunResult;
using qeltest::ScratchDir;

namespace {

size_t count(const std::vector<unsigned> &v, unsigned n) { return std::count(v.begin(), v.end(), n); }

// A module whose one psect is absolute, so that no placement is asked of it.
ObjModule simple(const std::string &machine = "QEL14") {
    ObjModule m;
    m.ident(machine, Version{3, 4}).psect("text", F_GLOBAL | F_ABSOLUTE).text(0, "text", {1, 2}).start(0, "text").end();
    return m;
}

TEST(BrolkRun, ArgumentsFromStandardInputAndFromAFile) {
    ScratchDir dir;
    simple().write(dir / "a.obj");
    // A backslash at a line end joins the next line.
    RunResult r = run_brolk(dir, {}, "-Mmap.txt \\\n-oout.obj\n a.obj\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "out.obj"));
    EXPECT_NE(qeltest::read_file(dir / "map.txt").find("Machine type is QEL14"), std::string::npos);

    qeltest::write_file(dir / "args.txt", "-o'b c.obj' a.obj\n");
    r = run_brolk(dir, {"@args.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "b c.obj"));

    r = run_brolk(dir, {"@missing.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(message_numbers(r.err), (std::vector<unsigned>{141, 397}));
}

TEST(BrolkRun, ChecksAfterTheOptions) {
    ScratchDir dir;
    simple().write(dir / "a.obj");
    RunResult r = run_brolk(dir, {"-M"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{397});

    // Binary output is named l.bin; with -R it draws 616.
    r = run_brolk(dir, {"-C0", "a.obj"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "l.bin"));
    EXPECT_FALSE(std::filesystem::exists(dir / "l.obj"));
    r = run_brolk(dir, {"-C0", "-R", "a.obj"});
    EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{616});
    EXPECT_EQ(r.status, 1);
}

TEST(BrolkRun, NoInputIsEverOverwritten) {
    ScratchDir dir;
    simple().write(dir / "a.obj");
    const Bytes before = read_file(dir / "a.obj");
    const std::vector<std::string> cases[] = {
        {"-oa.obj", "a.obj"},
        {"-o./a.obj", "a.obj"},  // another name of the same file
        {"-Ma.obj", "a.obj"},
        {"-Ha.obj", "a.obj"},
    };
    for (const auto &args : cases) {
        RunResult r = run_brolk(dir, args);
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(count(message_numbers(r.err), 398), 1u) << r.err;
        EXPECT_EQ(read_file(dir / "a.obj"), before);
    }
}

// A full disk, as a file-size limit of 0 makes it (every write to a file
// fails): 413, status 1, and the output, map and symbol file keep what they
// held, with no temporary file left beside them.
TEST(BrolkRun, AFullDiskLeavesEveryOutputAsItWas) {
    ScratchDir dir;
    simple().write(dir / "a.obj");
    for (const char *name : {"out.obj", "map.txt", "out.sym"}) qeltest::write_file(dir / name, "old");
    qeltest::RunOptions o;
    o.cwd = dir.path();
    RunResult r = qeltest::run_program(
        "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"", qeltest::stage_program("brolk").string(),
                    "-Mmap.txt", "-oout.obj", "-hout.sym", "a.obj"},
        o);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_GE(count(message_numbers(r.err), 413), 1u) << r.err;
    for (const char *name : {"out.obj", "map.txt", "out.sym"}) EXPECT_EQ(read_file(dir / name), Bytes({'o', 'l', 'd'})) << name;
    EXPECT_EQ(qeltest::list_files(dir.path()), (std::vector<std::string>{"a.obj", "map.txt", "out.obj", "out.sym"}));
}

TEST(BrolkRun, MissingInputsAreReportedByKind) {
    ScratchDir dir;
    simple().write(dir / "a.obj");
    // Only ".lib" and ".LIB" name libraries.
    RunResult r = run_brolk(dir, {"x.Lib", "y.LIB", "a.obj"});
    EXPECT_EQ(r.status, 1);
    // Each missing input once, and no link without them (no output, no 528).
    EXPECT_EQ(message_numbers(r.err), (std::vector<unsigned>{141, 141})) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "l.obj"));
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("x.Lib") != std::string::npos) {
            EXPECT_NE(line.find("object"), std::string::npos) << line;
        }
        if (line.find("y.LIB") != std::string::npos) {
            EXPECT_NE(line.find("library"), std::string::npos) << line;
        }
    }
}

TEST(BrolkRun, ADirectoryIsNoInput) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "d.obj");
    RunResult r = run_brolk(dir, {"d.obj"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{141}) << r.err;
}

TEST(BrolkRun, MapBannerAndCommandLine) {
    ScratchDir dir;
    simple().write(dir / "a.obj");
    objb::ObjModule(objb::ByteOrder::little()).ident().end().write(dir / "a_rather_long_argument.obj");
    RunResult r = run_brolk(dir, {"-VER=Pro#9.1", "-W30", "-Bignored", "-Mmap.txt", "-Qqel14e", "a.obj",
                              "a_rather_long_argument.obj"});
    std::string map = qeltest::read_file(dir / "map.txt");
    EXPECT_EQ(map.rfind("Zarvo Software Pro Compiler 9.1\n\nLinker command line:\n\n"
                        "-VER=Pro#9.1 -W30 \\\n  -Mmap.txt -Qqel14e \\\n  a.obj \\\n  a_rather_long_argument.obj \n\n",
                        0),
              0u)
        << map;
    EXPECT_NE(map.find("Object code version is 3.4\n\nMachine type is qel14e\n\n"), std::string::npos);

    r = run_brolk(dir, {"-M", "a.obj"});
    EXPECT_EQ(r.out.rfind("Zarvo Software C Compiler \n\n", 0), 0u) << r.out;
}

TEST(BrolkRun, VersionBanner) {
    ScratchDir dir;
    RunResult r = run_brolk(dir, {"--VER"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Component:\tlinker\n"), std::string::npos) << r.out;
    EXPECT_TRUE(qeltest::list_files(dir.path()).empty());
}

TEST(BrolkRun, DiagnosticsAppendedToAFile) {
    ScratchDir dir;
    simple().write(dir / "a.obj");
    qeltest::write_file(dir / "err.txt", "before\n");
    RunResult r = run_brolk(dir, {"-Eerr.txt", "-b", "a.obj"});
    EXPECT_EQ(r.status, 1);
    std::string err = qeltest::read_file(dir / "err.txt");
    EXPECT_EQ(err.rfind("before\n", 0), 0u);
    EXPECT_EQ(message_numbers(err), std::vector<unsigned>{168});
}

TEST(BrolkRun, InformationPage) {
    ScratchDir dir;
    simple().write(dir / "a.obj");
    RunResult r = run_brolk(dir, {"--UDF=info.html", "-Z", "a.obj"});
    EXPECT_EQ(r.status, 0) << r.err;
    // A two-frame report: the frameset page with the title, and the main
    // page with the arguments.
    EXPECT_NE(qeltest::read_file(dir / "info.html").find("<TITLE>Linker information for info.html</TITLE>"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "toc_info.html"));
    std::string page = qeltest::read_file(dir / "main_info.html");
    EXPECT_NE(page.find("name=\"LINK\""), std::string::npos) << page;
    EXPECT_NE(page.find("<code>--UDF=info.html</code><br>\n<code>-Z</code><br>\n<code>a.obj</code>"),
              std::string::npos)
        << page;
}

// ---- Records -------------------------------------------------------------------

TEST(BrolkRecords, FramingErrorsSkipTheRecordAndGoOn) {
    ScratchDir dir;
    ObjModule m;
    m.ident()
        .record(LISTTEXT, Bytes(509, 'x'))  // the longest body
        .record(LISTTEXT, Bytes(510, 'y'))  // one too long: skipped
        .record(0, {1, 2})                  // unknown types: skipped
        .record(24, {})
        .psect("text", F_GLOBAL)
        .start(0, "text")
        .end();
    m.write(dir / "a.obj");
    RunResult r = run_brolk(dir, {"a.obj"});
    EXPECT_EQ(r.status, 1);
    // Each pass reads the module to its END.
    EXPECT_EQ(message_numbers(r.err), (std::vector<unsigned>{506, 380, 380, 506, 380, 380, 506, 380, 380})) << r.err;
    std::vector<Record> out;
    ASSERT_TRUE(parse_records(read_file(dir / "l.obj"), out));
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.front().type, IDENT);
    EXPECT_EQ(out.back().type, END);
}

TEST(BrolkRecords, EndOfFileStopsTheModule) {
    struct Case {
        const char *what;
        ObjModule module;
        std::vector<unsigned> per_pass;
    } cases[] = {
        {"no END", ObjModule().ident().psect("text", F_GLOBAL), {505}},
        {"cut header", ObjModule().ident().raw({4, 0}), {505}},
        {"cut body", ObjModule().ident().raw({20, 0, TEXT, 0, 0}), {1044}},
        {"cut long body", ObjModule().ident().raw({0xF0, 0x03, LISTTEXT, 'a'}), {506, 1044}},
        {"empty file", ObjModule(), {505}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        c.module.write(dir / "a.obj");
        simple().write(dir / "b.obj");
        RunResult r = run_brolk(dir, {"a.obj", "b.obj"});
        EXPECT_FALSE(r.signalled);
        EXPECT_EQ(r.status, 1);
        // Once per pass; the next input is still read.
        std::vector<unsigned> expected;
        for (int pass = 0; pass < 3; ++pass) expected.insert(expected.end(), c.per_pass.begin(), c.per_pass.end());
        EXPECT_EQ(message_numbers(r.err), expected) << r.err;
    }
}

TEST(BrolkRecords, IdentSetsTheLinkAndIsCopiedFirst) {
    ScratchDir dir;
    ObjModule a;
    a.ident("QEL14", Version{3, 11}).psect("text", F_GLOBAL).end();
    a.write(dir / "a.obj");
    ObjModule b;
    b.ident_maps(ByteOrder::big(), "QEL12", std::nullopt).end();  // another byte order
    b.write(dir / "b.obj");
    RunResult r = run_brolk(dir, {"-M", "a.obj", "b.obj"});
    std::vector<unsigned> n = message_numbers(r.err);
    EXPECT_EQ(count(n, 504), 1u) << r.err;
    EXPECT_EQ(count(n, 503), 6u) << r.err;  // one per differing map byte
    EXPECT_NE(r.out.find("Object code version is 3.11\n\nMachine type is QEL14\n"), std::string::npos) << r.out;

    std::vector<Record> out;
    ASSERT_TRUE(parse_records(read_file(dir / "l.obj"), out));
    ASSERT_FALSE(out.empty());
    std::vector<Record> in;
    ASSERT_TRUE(parse_records(a.bytes(), in));
    EXPECT_EQ(out[0].type, IDENT);
    EXPECT_EQ(out[0].body, in[0].body);

    // Without version bytes: no version line.
    ObjModule c;
    c.ident("QEL12", std::nullopt).end();
    c.write(dir / "c.obj");
    r = run_brolk(dir, {"-M", "c.obj"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Object code version"), std::string::npos);
    EXPECT_NE(r.out.find("Machine type is QEL12"), std::string::npos);

    // Maps that are no byte order at all are refused.
    ObjModule d;
    d.ident_maps({{0, 0, 2, 3}, {0, 1}}, "QEL12", Version{3, 0}).start(0, "").end();
    d.write(dir / "d.obj");
    r = run_brolk(dir, {"d.obj"});
    EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{2101});
}

}  // namespace

// A psect that finds no room in its class is reported and left at the start
// of the space, but its bytes never land on a psect that was placed there.
TEST(BrolkRun, APsectWithoutRoomWritesNoBytesOverPlacedOnes) {
    ScratchDir dir;
    ObjModule m;
    m.ident("QEL14", Version{3, 4})
        .xpsect({.name = "small", .delta = 2, .cls = "CODE"})
        .psect("small", F_GLOBAL)
        .xpsect({.name = "big", .delta = 2, .cls = "CODE"})
        .psect("big", F_GLOBAL)
        .text(0, "small", {0x11, 0x22})
        .text(0, "big", {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6})
        .end();
    m.write(dir / "a.obj");
    RunResult r = run_brolk(dir, {"-oout.obj", "-ACODE=0h-1h", "a.obj"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(count(qeltest::message_numbers(r.err), 1347), 1u) << r.err;
    const std::vector<unsigned char> out = qeltest::read_bytes(dir / "out.obj");
    const unsigned char big[] = {0xA1, 0xA2}, small[] = {0x11, 0x22};
    EXPECT_EQ(std::search(out.begin(), out.end(), std::begin(big), std::end(big)), out.end());
    EXPECT_NE(std::search(out.begin(), out.end(), std::begin(small), std::end(small)), out.end());
}

// A psect of a class that the link gives no ranges has no address of its
// class to go to: that is an error, not a psect quietly placed after the
// others.
TEST(BrolkRun, APsectOfAClassWithoutRangesFailsTheLink) {
    ScratchDir dir;
    ObjModule m;
    m.ident("QEL14", Version{3, 4})
        .xpsect({.name = "code", .delta = 2, .cls = "CODE"})
        .psect("code", F_GLOBAL)
        .xpsect({.name = "vars", .delta = 1, .cls = "BANK0"})
        .psect("vars", F_GLOBAL)
        .text(0, "code", {0x11, 0x22})
        .text(0, "vars", {0, 0, 0})
        .end();
    m.write(dir / "a.obj");
    RunResult r = run_brolk(dir, {"-oout.obj", "-ACODE=0h-0FFh", "a.obj"});
    EXPECT_EQ(r.status, 1);
    const std::vector<unsigned> numbers = qeltest::message_numbers(r.err);
    EXPECT_EQ(count(numbers, 2110), 1u) << r.err;
    EXPECT_NE(r.err.find("BANK0"), std::string::npos) << r.err;
    // Given a range, the same psect links.
    r = run_brolk(dir, {"-oout.obj", "-ACODE=0h-0FFh", "-ABANK0=20h-7Fh", "a.obj"});
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace brolk_test
