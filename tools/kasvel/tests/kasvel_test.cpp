// kasvel: the dump of a fixture object against its golden text, libraries,
// and the inputs it refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "objbuilder.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

using namespace objb;

// One module holding every record kind, big-endian so that every field
// shows the order it was read in.
ObjModule fixture() {
    ObjModule m(ByteOrder::big());
    m.ident("QEL16", Version{3, 5})
        .psect("text", F_GLOBAL)
        .text(0x1234, "text", {0xAA, 0xBB, 0x00})
        .reloc(1, R_SYM | 2, "_x")
        .reloc(0, R_EXPR | 1, Expr().push(0x10203).sym("_x").add().text("hi").range())
        .sym("_x", 0x89ABCDEF, F_GLOBAL, "text")
        .sym("_y", 0, F_GLOBAL | K_EXTERN)
        .start(0x100, "text")
        .xpsect({.name = "data", .boundary = 0x40000, .align = 2, .selector = 3, .space = 1, .delta = 2, .cls = "RAM"})
        .segment("text", 0x10, 0x200, 5, 0x300)
        .xsym("_z", 7, F_GLOBAL, 0x44, "data")
        .signat("_f", 0x1234)
        .fn_call("_a", "_b")
        .fn_argcall("_a", "_c")
        .fn_indcall("_a", 3)
        .fn_addrtaken("_c")
        .fn_sizes("_a", 3, 4)
        .fn_root("_main")
        .fn_indarg("_a", 2)
        .fn_setlink(9, 10)
        .fn_levelroot("_i", "_j")
        .fnconf("cstack", "?a", "??a", 12)
        .segstart(0x10, "text")
        .psectlim("data", 0x7F)
        .listreloc("a.lfx", "a.lst")
        .listtext("line \"one\"\n")
        .listfix({1, 2, 3, 4}, 1, 0x31, 4, Expr().psect("text"))
        .condskip(Expr().defined("z").op(13))
        .reserve(1, 0x20, 0x10)
        .spacelim(1, 0xFFFF)
        .fngroup(2, "_g")
        .psectbound("text", 0x80, 0x10, 0x20)
        .end();
    return m;
}

// Writes `bytes` into the named pipe once a reader has opened it, then zero
// bytes for as long as the reader takes them (at most 64 MiB).
void feed_pipe(const fs::path &fifo, const std::vector<unsigned char> &bytes) {
    int fd = -1;
    for (int i = 0; i < 3000 && fd < 0; ++i) {
        fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    bool open = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const std::vector<unsigned char> zeros(1 << 16, 0);
    for (int i = 0; open && i < 1024; ++i) open = ::write(fd, zeros.data(), zeros.size()) > 0;
    ::close(fd);
}

struct KasvelTest : ::testing::Test {
    qeltest::ScratchDir dir;
    qeltest::RunResult run(const std::vector<std::string> &args) {
        qeltest::RunOptions o;
        o.cwd = dir.path();
        return qeltest::run_program(qeltest::stage_program("kasvel"), args, o);
    }
};

}  // namespace

TEST_F(KasvelTest, FixtureDumpMatchesItsGolden) {
    fixture().write(dir / "fix.obj");
    auto r = run({"--edf=" + (qeltest::stage_bin().parent_path() / "dat" / "en_msgs.txt").string(), "fix.obj",
                  "-Ofix.obj.dmp"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(qeltest::read_file(dir / "fix.obj.dmp"), qeltest::read_file(fs::path(QEL_TEST_DATA) / "fix.obj.dmp"));
    // Standard output gets the same text.
    r = run({"fix.obj"});
    EXPECT_EQ(r.out, qeltest::read_file(fs::path(QEL_TEST_DATA) / "fix.obj.dmp"));
}

TEST_F(KasvelTest, LibrariesShowTheirDirectoryAndModules) {
    ObjModule a, b;
    a.ident().sym("_a", 1, F_GLOBAL, "text").sym("_b", 0, F_GLOBAL | K_EXTERN).end();
    b.ident().sym("_b", 2, F_GLOBAL, "text").end();
    ObjLibrary().add("a.obj", a).add("b.obj", b).write(dir / "x.lib");
    auto r = run({"x.lib"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("IDENT")),
              "LIBRARY directory=" + std::to_string(2 * 12 + 6 * 2 + 4 * 3) + " modules=2\n"
              "MODULE \"a.obj\" length=" + std::to_string(a.bytes().size()) + "\n"
              "  DEF \"_a\"\n  REF \"_b\"\n");
    EXPECT_NE(r.out.find("MODULE \"b.obj\""), std::string::npos);
    // Two inputs: each text starts with its name; -l reads any name as a library.
    fs::copy_file(dir / "x.lib", dir / "x.bin");
    r = run({"-l", "x.bin", "x.lib"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("x.bin:\nLIBRARY"), 0u);
    EXPECT_NE(r.out.find("x.lib:\nLIBRARY"), std::string::npos);
}

TEST_F(KasvelTest, BadInputsFailWithTheirMessage) {
    fixture().write(dir / "fix.obj");
    Bytes bytes = fixture().bytes();
    bytes.resize(bytes.size() - 1);
    write_file(dir / "cut.obj", bytes);
    write_file(dir / "bad.lib", Bytes{0xFF, 0, 1, 0, 0});
    const std::string before = qeltest::read_file(dir / "fix.obj");
    struct Case {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"fix.obj", "-Ofix.obj"}, "(3203)"},
        {{"missing.obj"}, "(3200)"},
        {{"cut.obj"}, "(3201)"},
        {{"bad.lib"}, "(3201)"},
        {{"-q", "fix.obj"}, "(3204)"},
        {{"-Oout"}, "(3205)"},
    };
    for (const Case &c : cases) {
        auto r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.message << r.out << r.err;
    }
    EXPECT_EQ(qeltest::read_file(dir / "fix.obj"), before);
    EXPECT_FALSE(fs::exists(dir / "out"));
    // A cut file still shows what it holds up to the break.
    auto r = run({"cut.obj"});
    EXPECT_NE(r.out.find("FRAMING truncated body"), std::string::npos);
}

// A device or a pipe is read only as far as its content goes: an endless
// run of zero bytes is no object, nor more than an empty library; a library
// in a pipe that goes on past it dumps as the same library in a file does.
TEST_F(KasvelTest, EndlessInputsAreReadAsFarAsTheirFormatGoes) {
    std::signal(SIGPIPE, SIG_IGN);
    fs::create_symlink("/dev/zero", dir / "zero.obj");
    auto r = run({"zero.obj"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3201}) << r.err;
    r = run({"-l", "zero.obj"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "LIBRARY directory=0 modules=0\n");

    ObjLibrary().add("fix.obj", fixture()).write(dir / "x.lib");
    const auto plain = run({"x.lib"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(::mkfifo((dir / "pipe.lib").c_str(), 0600), 0);
    std::thread writer(feed_pipe, dir / "pipe.lib", qeltest::read_bytes(dir / "x.lib"));
    r = run({"pipe.lib"});
    writer.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plain.out);
}
