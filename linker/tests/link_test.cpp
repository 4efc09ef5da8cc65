// Whole links of hand-built modules run as a user runs brolk; the linked
// object is read back with the dump program, record by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "format.h"
#include "linktest.h"
#include "objbuilder.h"
#include "testsupport.h"

namespace link_test {

using namespace objb;
using qeltest::RunResult;
using qeltest::ScratchDir;

namespace {

// The dump of a file of the scratch directory, one line per record or entry.
std::string dump(const ScratchDir &dir, const std::string &name = "l.obj") {
    qeltest::RunOptions o;
    o.cwd = dir.path();
    RunResult r = qeltest::run_program(objdump_program(), {name}, o);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return r.out;
}

// The lines of a text.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

bool has_line(const std::string &text, const std::string &line) {
    auto l = lines(text);
    return std::find(l.begin(), l.end(), line) != l.end();
}

size_t count(const std::vector<unsigned> &v, unsigned n) { return std::count(v.begin(), v.end(), n); }

ObjModule v3() {
    ObjModule m;
    m.ident("QEL14", Version{3, 5});
    return m;
}

TEST(Link, TwoModulesAndALibraryIntoAnAbsoluteObject) {
    ScratchDir dir;
    ObjModule a = v3(), b = v3(), g = v3();
    a.psect("text", F_GLOBAL)
        .text(0, "text", {0x11, 0x22, 0x00, 0x00})
        .reloc(2, 0x22, "_f")
        .sym("_main", 0, F_GLOBAL, "text")
        .sym("_f", 0, F_GLOBAL | K_EXTERN)
        .start(0, "text")
        .end();
    // b's part of text follows a's: its symbols and its psect base move by 4.
    b.psect("text", F_GLOBAL)
        .psect("data", F_GLOBAL)
        .text(0, "text", {0x33, 0x44})
        .sym("_f", 1, F_GLOBAL, "text")
        .text(0, "data", {0x00, 0x00, 0x00})
        .reloc(0, 0x12, "text")
        .reloc(2, 0x21, "_g")
        .sym("_g", 0, F_GLOBAL | K_EXTERN)
        .end();
    // The library module that defines _g is taken; its part of data follows b's.
    g.psect("data", F_GLOBAL).text(0, "data", {0x99}).sym("_g", 0, F_GLOBAL, "data").end();
    a.write(dir / "a.obj");
    b.write(dir / "b.obj");
    ObjLibrary().add("g.obj", g).add("unused.obj", v3().sym("_u", 0, F_GLOBAL).end()).write(dir / "l.lib");
    RunResult r = run_brolk(dir, {"-Ptext=100h/2000h", "-Pdata=20h", "a.obj", "b.obj", "l.lib"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dump(dir),
              "IDENT len=14 maps=0123,01 machine=\"QEL14\" version=3.5\n"
              // Every psect of a linked object is absolute and overlaid.
              "PSECT len=3 flags=0xD0 name=\"\"\n"
              "PSECT len=7 flags=0xC0 name=\"data\"\n"
              "PSECT len=7 flags=0xC0 name=\"text\"\n"
              "SYM len=140\n"
              "  value=0x105 flags=0x10 psect=\"text\" name=\"_f\"\n"
              "  value=0x23 flags=0x10 psect=\"data\" name=\"_g\"\n"
              "  value=0x100 flags=0x10 psect=\"text\" name=\"_main\"\n"
              "  value=0x24 flags=0x10 psect=\"data\" name=\"__Hdata\"\n"
              "  value=0x20 flags=0x10 psect=\"data\" name=\"__Ldata\"\n"
              "  value=0x2000 flags=0x10 psect=\"text\" name=\"__Btext\"\n"
              "  value=0x106 flags=0x10 psect=\"text\" name=\"__Htext\"\n"
              "  value=0x100 flags=0x10 psect=\"text\" name=\"__Ltext\"\n"
              "START len=9 address=0x100 psect=\"text\"\n"
              // TEXT records at their load addresses, fields at the link addresses.
              "TEXT len=13 offset=0x2000 psect=\"text\" data=[11 22 05 01]\n"
              "TEXT len=11 offset=0x2004 psect=\"text\" data=[33 44]\n"
              "TEXT len=12 offset=0x20 psect=\"data\" data=[04 01 23]\n"
              "TEXT len=10 offset=0x23 psect=\"data\" data=[99]\n"
              "END len=2\n");
}

TEST(Link, UndefinedSymbolsAreListedAfterTheMessage) {
    ScratchDir dir;
    ObjModule a = v3();
    a.psect("text", F_GLOBAL)
        .text(0, "text", {0, 0})
        .reloc(0, 0x22, "_x")
        .sym("_x", 0, F_GLOBAL | K_EXTERN)
        .sym("loc", 0, K_EXTERN)  // a local reference of a version-3 module
        .start(0, "text")
        .end();
    a.write(dir / "a.obj");
    RunResult r = run_brolk(dir, {"-Ptext=0", "a.obj"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("(500) undefined symbols:\n\t_x(a.obj) loc (a.obj)\n"), std::string::npos) << r.err;
    // An undefined symbol is passed on with value 0 in the absolute psect.
    std::string d = dump(dir);
    EXPECT_TRUE(has_line(d, "  value=0x0 flags=0x16 psect=\"\" name=\"_x\"")) << d;
    EXPECT_TRUE(has_line(d, "TEXT len=11 offset=0x0 psect=\"text\" data=[00 00]")) << d;

    // With -I they are reported as a warning.
    a = v3();
    a.psect("text", F_GLOBAL).sym("_y", 0, F_GLOBAL | K_EXTERN).start(0, "text").end();
    a.write(dir / "a.obj");
    r = run_brolk(dir, {"-Ptext=0", "-I", "a.obj"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("(594) undefined symbol (ignored): (warning)\n\t_y(a.obj) \n"), std::string::npos) << r.err;
}

TEST(Link, RelocatableOutputCarriesSizesAndOffsets) {
    ScratchDir dir;
    ObjModule a = v3(), b = v3();
    a.psect("text", F_GLOBAL).text(0, "text", {1, 2, 3}).sym("_g", 1, F_GLOBAL, "text").signat("_g", 0x1234).end();
    b.psect("text", F_GLOBAL)
        .text(0, "text", {0, 0})
        .reloc(0, 0x22, "_g")
        .sym("_g", 0, F_GLOBAL | K_EXTERN)
        .start(1, "text")
        .end();
    a.write(dir / "a.obj");
    b.write(dir / "b.obj");
    RunResult r = run_brolk(dir, {"-R", "a.obj", "b.obj"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no start address is needed
    EXPECT_EQ(dump(dir),
              "IDENT len=14 maps=0123,01 machine=\"QEL14\" version=3.5\n"
              // Sizes for the next link, then the psects as they were.
              "TEXT len=5 offset=0x0 psect=\"\" data=[]\n"
              "TEXT len=9 offset=0x5 psect=\"text\" data=[]\n"
              "PSECT len=3 flags=0xD0 name=\"\"\n"
              "PSECT len=7 flags=0x10 name=\"text\"\n"
              "SYM len=14\n"
              "  value=0x1 flags=0x810 psect=\"text\" name=\"_g\"\n"
              "SIGNAT len=5\n"
              "  signature=0x1234 name=\"_g\"\n"
              "TEXT len=12 offset=0x0 psect=\"text\" data=[01 02 03]\n"
              // b's part starts at 3: its start and its fields say so.
              "START len=9 address=0x4 psect=\"text\"\n"
              "TEXT len=11 offset=0x3 psect=\"text\" data=[01 00]\n"
              "RELOC len=8\n"
              "  offset=0x0 type=0x12 name=\"text\"\n"
              "END len=2\n");
}

TEST(Link, StartAddresses) {
    ScratchDir dir;
    ObjModule a = v3();
    a.psect("text", F_GLOBAL)
        .xpsect({.name = "text", .selector = 5})
        .text(0, "text", {0, 0, 0, 0})
        .start(2, "text")
        .segstart(1, "text")
        .start(3, "text")
        .end();
    a.write(dir / "a.obj");
    RunResult r = run_brolk(dir, {"-Ptext=0", "a.obj"});
    EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{501});  // only the START after a start
    std::string d = dump(dir);
    EXPECT_TRUE(has_line(d, "START len=9 address=0x2 psect=\"text\"")) << d;
    EXPECT_TRUE(has_line(d, "SEGSTART len=9 address=0x6 psect=\"text\"")) << d;  // plus the selector
    EXPECT_TRUE(has_line(d, "START len=9 address=0x3 psect=\"text\"")) << d;

    // Without one: message 528 and a START at 0; -F keeps START records.
    ObjModule b = v3();
    b.psect("text", F_GLOBAL).text(0, "text", {0}).end();
    b.write(dir / "b.obj");
    r = run_brolk(dir, {"-Ptext=0", "b.obj"});
    EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{528});
    EXPECT_EQ(r.status, 0);
    auto l = lines(dump(dir));
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], "START len=5 address=0x0 psect=\"\"");
    r = run_brolk(dir, {"-Ptext=0", "-F", "a.obj"});
    d = dump(dir);
    EXPECT_TRUE(has_line(d, "START len=9 address=0x2 psect=\"text\"")) << d;
    EXPECT_EQ(d.find("TEXT"), std::string::npos) << d;
    EXPECT_EQ(d.find("PSECT"), std::string::npos) << d;
}

TEST(Link, ConditionalSkipDropsTheRestOfTheModule) {
    ScratchDir dir;
    ObjModule a = v3();
    a.psect("text", F_GLOBAL)
        .text(0, "text", {1})
        .sym("_main", 0, F_GLOBAL, "text")
        .condskip(Expr().defined("_main"))  // known: read on
        .condskip(Expr().defined("_nowhere"))  // unknown: the rest is skipped in every pass
        .text(1, "text", {2})
        .sym("_gone", 0, F_GLOBAL, "text")
        .start(0, "text")
        .end();
    a.write(dir / "a.obj");
    RunResult r = run_brolk(dir, {"-Ptext=0", "a.obj"});
    EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{528});
    std::string d = dump(dir);
    EXPECT_TRUE(has_line(d, "TEXT len=10 offset=0x0 psect=\"text\" data=[01]")) << d;
    EXPECT_EQ(d.find("data=[02]"), std::string::npos) << d;
    EXPECT_EQ(d.find("_gone"), std::string::npos) << d;
    EXPECT_NE(d.find("_main"), std::string::npos) << d;
}

TEST(Link, EquatedSymbolsFollowTheirChain) {
    ScratchDir dir;
    ObjModule a = v3();
    a.psect("text", F_GLOBAL)
        .text(0, "text", Bytes(0x20, 0))
        .sym("_c", 0x10, F_GLOBAL, "text")
        .sym("_a", 2, F_GLOBAL | K_RELATIVE, "_b")
        .sym("_b", 3, F_GLOBAL | K_RELATIVE, "_c")
        // A cycle, and a chain that runs into it without passing its start.
        .sym("_p", 0, F_GLOBAL | K_RELATIVE, "_q")
        .sym("_q", 0, F_GLOBAL | K_RELATIVE, "_r")
        .sym("_r", 0, F_GLOBAL | K_RELATIVE, "_p")
        .sym("_s", 0, F_GLOBAL | K_RELATIVE, "_p")
        .start(0, "text")
        .end();
    a.write(dir / "a.obj");
    RunResult r = run_brolk(dir, {"-Ptext=0", "a.obj"});
    EXPECT_FALSE(r.signalled);
    EXPECT_EQ(count(message_numbers(r.err), 479), 4u) << r.err;
    EXPECT_EQ(message_numbers(r.err).size(), 4u) << r.err;
    std::string d = dump(dir);
    EXPECT_TRUE(has_line(d, "  value=0x15 flags=0x10 psect=\"text\" name=\"_a\"")) << d;
    EXPECT_TRUE(has_line(d, "  value=0x13 flags=0x10 psect=\"text\" name=\"_b\"")) << d;
}

// Tens of thousands of names link in moments; one more than the table
// holds ends the link with 434.
TEST(Link, FullSymbolTableEndsTheLink) {
    ScratchDir dir;
    ObjModule a = v3();
    a.psect("text", F_GLOBAL);
    for (unsigned i = 0; i < SYM_TABLE_SLOTS; ++i) a.sym(fmt("s%u", i), 0, F_GLOBAL, "text");
    a.end();
    a.write(dir / "a.obj");
    RunResult r = run_brolk(dir, {"a.obj"});
    EXPECT_FALSE(r.signalled);  // a timeout kills it
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{434}) << r.err;
}

// Psect addresses never wrap round the 32-bit address space: data past its
// end, parts that add up past it, or a placement that runs past it are
// reported and the link fails.
TEST(Link, PsectsThatRunPastTheAddressSpace) {
    struct Case {
        const char *what;
        std::vector<uint32_t> offsets;  // one module with two bytes at each
        uint16_t flags;
        const char *placement;
        unsigned message;
    };
    const Case cases[] = {
        {"data past the end", {0xFFFFFFFF}, F_GLOBAL, "-Ptext=0", 2170},
        {"parts past the end", {0x80000000, 0x80000000}, F_GLOBAL, "-Ptext=0", 2171},
        {"overlaid parts", {0x80000000, 0x80000000}, F_GLOBAL | F_OVERLAID, "-Ptext=0", 0},
        {"placed up to the end", {0}, F_GLOBAL, "-Ptext=0FFFFFFFEh", 0},
        {"placed past the end", {0}, F_GLOBAL, "-Ptext=0FFFFFFFFh", 2172},
        {"placed down past 0", {0}, F_GLOBAL, "-Ptext=-1", 2172},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        std::vector<std::string> args{c.placement};
        for (size_t k = 0; k < c.offsets.size(); ++k) {
            ObjModule m = v3();
            m.psect("text", c.flags).text(c.offsets[k], "text", {1, 2});
            if (k == 0) m.start(0, "text");
            m.end();
            const std::string name = fmt("m%zu.obj", k);
            m.write(dir / name);
            args.push_back(name);
        }
        RunResult r = run_brolk(dir, args);
        EXPECT_EQ(r.status, c.message ? 1 : 0) << r.err;
        EXPECT_EQ(message_numbers(r.err), c.message ? std::vector<unsigned>{c.message} : std::vector<unsigned>{})
            << r.err;
    }
}

TEST(Link, PsectBoundaryAndLimit) {
    ScratchDir dir;
    ObjModule a = v3();
    a.psect("text", F_GLOBAL)
        .xpsect({.name = "text", .boundary = 4})
        .psect("data", F_GLOBAL)
        .psectlim("data", 1)
        .text(0, "text", Bytes(6, 0))
        .text(0, "data", Bytes(2, 0))
        .start(0, "text")
        .end();
    a.write(dir / "a.obj");
    RunResult r = run_brolk(dir, {"-Ptext=0,data", "a.obj"});
    EXPECT_EQ(r.status, 1);
    std::vector<unsigned> n = message_numbers(r.err);
    EXPECT_EQ(count(n, 497), 1u) << r.err;
    EXPECT_EQ(count(n, 498), 1u) << r.err;
    // Past the boundary the object is no longer written: only its IDENT.
    EXPECT_EQ(lines(dump(dir)).size(), 1u);
}

TEST(Link, RawImageOfTheRelocatedData) {
    ScratchDir dir;
    ObjModule a = v3();
    a.psect("abs", F_GLOBAL | F_ABSOLUTE | F_OVERLAID)
        .text(0x12, "abs", {0xAA, 0x00})
        .reloc(1, 0x21, "_f")
        .text(0x10, "abs", {0x55})
        .sym("_f", 0x14, F_GLOBAL, "abs")
        .start(0x10, "abs")
        .end();
    a.write(dir / "a.obj");
    RunResult r = run_brolk(dir, {"-C10h", "a.obj"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "l.bin"), (Bytes{0x55, 0x00, 0xAA, 0x14}));
}

TEST(Link, MessagesOfFieldsNameTheSourceLine) {
    ScratchDir dir;
    ObjModule a = v3();
    a.psect("text", F_GLOBAL)
        .sym("main.c", 0, K_FILE)
        .sym("12", 0, K_LINE, "text")
        .sym("13", 2, K_LINE, "text")
        .sym("14", 4, K_LINE, "text")
        .text(0, "text", {0, 0, 0, 0, 0})
        .reloc(2, 0x21, "_f")
        .reloc(3, 0x31, Expr().push(0x100))
        .sym("_f", 0x180, F_GLOBAL, "text")
        .start(0, "text")
        .end();
    a.write(dir / "a.obj");
    RunResult r = run_brolk(dir, {"-Ptext=0", "a.obj"});
    EXPECT_NE(r.err.find("main.c: 13: (1356) fixup overflow referencing symbol _f"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("main.c: 13: (1357) fixup overflow: value 0x100"), std::string::npos) << r.err;
}

// Every overlapping pair of segments once, in the order of the segments
// (not of their addresses), and none for segments that only touch.
TEST(Link, OverlapsReportedOncePerPairInSegmentOrder) {
    ScratchDir dir;
    ObjModule m = v3();
    m.psect("c", F_GLOBAL)
        .psect("a", F_GLOBAL)
        .psect("b", F_GLOBAL)
        .psect("d", F_GLOBAL)
        .text(0, "c", Bytes(2, 0))
        .text(0, "a", Bytes(8, 0))
        .text(0, "b", Bytes(4, 0))
        .text(0, "d", Bytes(2, 0))
        .start(0, "a")
        .end();
    m.write(dir / "m.obj");
    RunResult r = run_brolk(dir, {"-Pc=105h", "-Pa=100h", "-Pb=104h", "-Pd=108h", "m.obj"});
    EXPECT_EQ(message_numbers(r.err), (std::vector<unsigned>{596, 596, 596})) << r.err;
    const size_t ca = r.err.find("segment c (0x105-0x106) overlaps segment a (0x100-0x107)");
    const size_t cb = r.err.find("segment c (0x105-0x106) overlaps segment b (0x104-0x107)");
    const size_t ab = r.err.find("segment a (0x100-0x107) overlaps segment b (0x104-0x107)");
    ASSERT_NE(ca, std::string::npos) << r.err;
    ASSERT_NE(cb, std::string::npos) << r.err;
    ASSERT_NE(ab, std::string::npos) << r.err;
    EXPECT_LT(ca, cb);
    EXPECT_LT(cb, ab);
}

TEST(Link, SegmentsWithASelectorExpressionAndOverlaps) {
    ScratchDir dir;
    ObjModule m = v3();
    m.psect("a", F_GLOBAL)
        .psect("b", F_GLOBAL)
        .text(0, "a", Bytes(8, 0))
        .text(0, "b", {0})
        .reloc(0, 0x91, "a")  // the selector of a's segment
        .text(1, "b", Bytes(3, 0))
        .sym("_x", 2, F_GLOBAL, "b")
        .start(0, "a")
        .end();
    m.write(dir / "m.obj");
    // Placed by hand on the same load addresses.
    RunResult r = run_brolk(dir, {"-Pa=100h", "-Pb=104h", "-GA/10h", "m.obj"});
    EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{596});
    EXPECT_NE(r.err.find("segment a (0x100-0x107) overlaps segment b (0x104-0x107)"), std::string::npos) << r.err;
    std::string d = dump(dir);
    EXPECT_NE(d.find("SEGMENT len=36\n"
                     "  length=0x8 load=0x100 selector=0x10 zero=0x0 link=0x100 name=\"a\"\n"
                     "  length=0x4 load=0x104 selector=0x10 zero=0x0 link=0x104 name=\"b\"\n"),
              std::string::npos)
        << d;
    // Symbols carry their psect's selector.
    EXPECT_TRUE(has_line(d, "  value=0x106 flags=0x10 selector=0x10 psect=\"b\" name=\"_x\"")) << d;
    EXPECT_TRUE(has_line(d, "TEXT len=7 offset=0x104 psect=\"b\" data=[10]")) << d;
}

}  // namespace

// "-Pa+b": b follows all of a, each module's part of b after the part before
// it; a's own parts stay together, and b's symbols and the relocations that
// use them give the addresses where b's bytes are.
TEST(Link, AppendedPsectLandsAfterItsParent) {
    ScratchDir dir;
    ObjModule m1 = v3();
    m1.psect("a", F_GLOBAL).psect("b", F_GLOBAL)
        .text(0, "a", {0x01, 0x00})
        .reloc(1, 0x21, "_bs")
        .text(0, "b", {0x03, 0x04})
        .end();
    ObjModule m2 = v3();
    m2.psect("a", F_GLOBAL).psect("b", F_GLOBAL)
        .text(0, "a", {0x05, 0x06})
        .text(0, "b", {0x07, 0x08})
        .sym("_bs", 1, F_GLOBAL, "b")
        .end();
    m1.write(dir / "m1.obj");
    m2.write(dir / "m2.obj");
    RunResult r = run_brolk(dir, {"-C0", "-Pa+b=0", "-Dsym.txt", "m1.obj", "m2.obj"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "l.bin"), (Bytes{0x01, 0x07, 0x05, 0x06, 0x03, 0x04, 0x07, 0x08}));
    EXPECT_NE(qeltest::read_file(dir / "sym.txt").find("0007 _bs"), std::string::npos) << qeltest::read_file(dir / "sym.txt");
}

}  // namespace link_test
