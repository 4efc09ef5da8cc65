// Relocated listings: brolk reads the list fix-up file that a LISTRELOC
// record names and writes the listing with final addresses and values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "linktest.h"
#include "objbuilder.h"
#include "testsupport.h"

namespace listfix_test {

using namespace objb;
using qeltest::RunResult;
using qeltest::ScratchDir;
namespace fs = std::filesystem;

namespace {

// A module with one psect placed at 0x100 by -Ptext=100h; `_x` lies at
// offset 4 of it. The LISTRELOC record comes after its TEXT and RELOC.
ObjModule module(const std::string &fixup = "a.rlf", const std::string &listing = "a.lst") {
    ObjModule m;
    m.ident("QEL14", Version{3, 5})
        .psect("text", F_GLOBAL)
        .text(0, "text", {0x00, 0x00, 0x11, 0x22, 0x33})
        .reloc(0, 0x22, "_x")
        .sym("_x", 4, F_GLOBAL, "text")
        .listreloc(fixup, listing)
        .start(0, "text")
        .end();
    return m;
}

RunResult link(const ScratchDir &dir, const ObjModule &fix, std::vector<std::string> args = {}) {
    module().write(dir / "a.obj");
    fix.write(dir / "a.rlf");
    args.insert(args.begin(), "-Ptext=100h");
    args.push_back("a.obj");
    return run_brolk(dir, args);
}

TEST(ListFixup, FieldsAreRelocatedAndPrintedWithTheirDigits) {
    ScratchDir dir;
    ObjModule fix;
    fix.ident("QEL14", Version{3, 5})  // read over
        .listtext("0000 ")
        .listfix({0, 0, 0, 0}, 0, 0x34, 4, Expr().psect("text").push(2).add())   // an address
        .listtext(" ")
        .listfix({0x00, 0x28, 0, 0}, 0, 0xFB, 4, Expr().sym("_x"))              // goto _x: 11-bit field
        .listtext(" ")
        .listfix({0x34, 0x12, 0, 0}, 1, 0x31, 4, Expr().push(1))                 // second byte of the area
        .listtext(" ")
        .listfix({0, 0, 0, 0}, 0, 0x74, 4, Expr().push(0x300))                  // less the TEXT address
        .listtext("\n");
    for (uint8_t digits = 0; digits <= 9; ++digits)
        fix.listtext("|").listfix({0, 0, 0, 0}, 0, 0x34, digits, Expr().push(0x12345678));
    fix.listtext("|\n").end();
    RunResult r = link(dir, fix);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(qeltest::read_file(dir / "a.lst"),
              "0000 0102 2904 1334 0200\n"
              "||8|78|678|5678|45678|345678|2345678|12345678||\n");
    // The module's own fields are relocated as without a listing.
    std::string d = qeltest::run_program(qeltest::stage_program("kasvel"), {(dir / "l.obj").string()}).out;
    EXPECT_NE(d.find("data=[04 01 11 22 33]"), std::string::npos) << d;
}

TEST(ListFixup, ConditionalPiecesAreLeftOut) {
    ScratchDir dir;
    ObjModule fix;
    fix.listtext("a\n")
        .condskip(Expr().push(1))
        .listtext("hidden\n")
        .listfix({0, 0, 0, 0}, 0, 0x32, 4, Expr().push(0x1234))
        .condskip(Expr().defined("_x"))   // still hidden: _x exists
        .listtext("hidden too\n")
        .condskip(Expr().push(0))
        .listtext("b ")
        .listfix({0, 0, 0, 0}, 0, 0x32, 4, Expr().sym("_x"))
        .listtext("\n")
        .end();
    RunResult r = link(dir, fix);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qeltest::read_file(dir / "a.lst"), "a\nb 0104\n");
}

TEST(ListFixup, NoListingWithNorlfOrRelocatableOutput) {
    ScratchDir dir;
    ObjModule fix;
    fix.listtext("x\n").end();
    for (const char *option : {"--norlf", "-R"}) {
        RunResult r = link(dir, fix, {option});
        EXPECT_EQ(r.status, 0) << option << r.err;
        EXPECT_FALSE(fs::exists(dir / "a.lst")) << option;
    }
    RunResult r = link(dir, fix);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "a.lst"));
}

// A fix-up file named without a directory and not in the current one is
// looked for beside the object that names it; the listing goes there too.
TEST(ListFixup, FoundInTheDirectoryOfTheObject) {
    ScratchDir dir;
    fs::create_directory(dir / "sub");
    module().write(dir / "sub/a.obj");
    ObjModule fix;
    fix.listtext("here\n").end();
    fix.write(dir / "sub/a.rlf");
    RunResult r = run_brolk(dir, {"-Ptext=100h", "sub/a.obj"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qeltest::read_file(dir / "sub/a.lst"), "here\n");
    EXPECT_FALSE(fs::exists(dir / "a.lst"));

    // Nowhere to be found: 524 with the name, and the link goes on.
    fs::remove(dir / "sub/a.rlf");
    fs::remove(dir / "sub/a.lst");
    r = run_brolk(dir, {"-Ptext=100h", "sub/a.obj"});
    EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{524}) << r.err;
    EXPECT_NE(r.err.find("\"a.rlf\""), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir / "l.obj"));
    EXPECT_FALSE(fs::exists(dir / "sub/a.lst"));
}

// A fix-up file that lies about its records gives a numbered message placed
// at the fix-up file and its record, and no listing: never a crash or a
// read past a record.
TEST(ListFixup, BadFixupFilesGiveMessagesAndNoListing) {
    struct Case {
        const char *what;
        ObjModule fix;
        std::vector<unsigned> messages;
    };
    const Bytes unterminated{0, 0, 0, 0, 0, 0x34, 4, 3, 1, 0};   // push with a cut constant
    const Case cases[] = {
        {"no END", ObjModule().listtext("x\n"), {505}},
        {"cut header", ObjModule().listtext("x\n").raw({5, 0}), {505}},
        {"cut body", ObjModule().listtext("x\n").raw({20, 0, 17, 'a', 'b'}), {1044}},
        {"unknown type", ObjModule().record(0, {1}).end(), {380}},
        {"too long", ObjModule().record(17, Bytes(510, 'x')).end(), {506}},
        {"short LISTFIX", ObjModule().record(18, {1, 2, 3, 4, 0, 0x32}).end(), {2103}},
        {"cut expression", ObjModule().record(18, unterminated).end(), {2123}},
        {"field outside its area", ObjModule().listfix({0, 0, 0, 0}, 3, 0x32, 4, Expr().push(1)).end(), {2109}},
        {"unknown opcode", ObjModule().listfix({0, 0, 0, 0}, 0, 0x32, 4, Expr().push(1).op(99)).end(), {512}},
        {"stack", ObjModule().listfix({0, 0, 0, 0}, 0, 0x32, 4, Expr().push(1).push(2)).end(), {513}},
        {"cut CONDSKIP", ObjModule().record(19, {3, 1}).end(), {2123}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        RunResult r = link(dir, c.fix);
        EXPECT_FALSE(r.signalled);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(message_numbers(r.err), c.messages) << r.err;
        EXPECT_NE(r.err.find("a.rlf"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "a.lst"));
        // Nothing but the outputs is left in the directory.
        for (const auto &e : fs::directory_iterator(dir.path()))
            EXPECT_TRUE(e.path().extension() == ".obj" || e.path().extension() == ".rlf") << e.path();
    }
}

// The listing never replaces an input or an output of the link.
TEST(ListFixup, ListingThatWouldReplaceAFileOfTheLink) {
    ScratchDir dir;
    ObjModule fix;
    fix.listtext("x\n").end();
    fix.write(dir / "a.rlf");
    const std::pair<const char *, const char *> cases[] = {{"a.obj", "the object"}, {"a.rlf", "the fix-up file"},
                                                           {"l.obj", "the output"}, {"./map.txt", "the map"}};
    for (const auto &[listing, what] : cases) {
        SCOPED_TRACE(what);
        module("a.rlf", listing).write(dir / "a.obj");
        const std::string before = qeltest::read_file(dir / "a.rlf");
        RunResult r = run_brolk(dir, {"-Ptext=100h", "-Mmap.txt", "a.obj"});
        EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{2108}) << r.err;
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(qeltest::read_file(dir / "a.rlf"), before);
        EXPECT_NE(qeltest::read_file(dir / "map.txt"), "x\n");
    }
    // A LISTRELOC record without its two names.
    ObjModule b;
    b.ident("QEL14", Version{3, 5}).psect("text", F_GLOBAL).text(0, "text", {1}).record(16, {'a'}).start(0, "text").end();
    b.write(dir / "b.obj");
    RunResult r = run_brolk(dir, {"-Ptext=100h", "b.obj"});
    EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{2103}) << r.err;
}

}  // namespace

}  // namespace listfix_test
