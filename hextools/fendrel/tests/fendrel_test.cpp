// fendrel run as the driver and a user run it: linked objects built by the
// test's own object writer, the Intel HEX and S-record text expected byte for
// byte, every written image read back by srec_cat and objcopy, the paged
// image under swapping, bad objects and bad options.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fendrel.h"
#include "fendrel_support.h"

using objb::Bytes;
using objb::ObjModule;
using qeltest::ByteMap;
using qeltest::RunResult;
using qeltest::ScratchDir;
using namespace fendreltest;

namespace {

void expect_readback(const std::filesystem::path &image, const ByteMap &expected, bool srecord = false) {
    if (!qeltest::have_srec_cat() || !qeltest::have_objcopy()) GTEST_SKIP() << "srec_cat or objcopy missing";
    EXPECT_EQ(qeltest::independent_readback(image, expected, srecord), "");
}

}  // namespace

TEST(FendrelRun, RecordsAsTheDriverAndUsersAskForThem) {
    struct Case {
        const char *name;
        std::vector<std::string> options;
        ByteMap bytes;
        std::optional<uint32_t> start;
        std::vector<std::string> want;  // lines of the output
        ByteMap readback;               // empty: the bytes themselves
    };
    Bytes sixteen(16), forty(40), three = {0xA1, 0xA2, 0xA3};
    for (size_t i = 0; i < 40; ++i) forty[i] = uint8_t(i);
    for (size_t i = 0; i < 16; ++i) sixteen[i] = uint8_t(0x80 + i);
    ByteMap padded = run_of(0x101, three);
    padded[0x104] = 0;  // the record is lengthened to an even count with the page's fill
    const Case cases[] = {
        {"no options", {}, run_of(0, {0x00, 0x30}), 0, {":020000000030CE", ":00000001FF"}, {}},
        {"driver form, one aligned record", {"-i", "-16,2"}, run_of(0x100, sixteen), 0,
         {":10010000808182838485868788898A8B8C8D8E8F77", ":00000001FF"}, {}},
        {"record lengthened to the alignment", {"-16,2"}, run_of(0x101, three), 0,
         {":04010100A1A2A30014", ":00000001FF"}, padded},
        {"type-04 records with -I", {"-I"}, run_of(0x10000, {0x55}), std::nullopt,
         {":020000040001F9", ":0100000055AA", ":020000040000FA", ":00000001FF"}, {}},
        {"type-02 records without -I", {}, run_of(0x10000, {0x55}), std::nullopt,
         {":020000021000EC", ":0100000055AA", ":020000020000FC", ":00000001FF"}, {}},
        {"no extended record below 64K", {"-I"}, run_of(0xFFFF, {0x55}), 0, {":01FFFF0055AC", ":00000001FF"}, {}},
        {"32 bytes a record by default", {}, run_of(0, forty), 0,
         {":20000000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FF0",
          ":080020002021222324252627BC", ":00000001FF"},
         {}},
        {"-0 means 16", {"-0"}, run_of(0, forty), 0,
         {":10000000000102030405060708090A0B0C0D0E0F78", ":10001000101112131415161718191A1B1C1D1E1F68",
          ":080020002021222324252627BC", ":00000001FF"},
         {}},
        {"empty image", {}, {}, 0, {":00000001FF"}, {}},
        {"start address from the lowest stored byte", {}, run_of(0x1234, {0x01}), std::nullopt,
         {":0112340001B8", ":00123401B9"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        linked(c.bytes, c.start).write(dir / "l.obj");
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"l.obj", "out.hex"});
        RunResult r = fendrel(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string text = qeltest::read_file(dir / "out.hex");
        EXPECT_EQ(lines(text), c.want) << text;
        EXPECT_EQ(text.back(), '\n');
        if (!c.bytes.empty()) expect_readback(dir / "out.hex", c.readback.empty() ? c.bytes : c.readback);
    }
}

TEST(FendrelRun, MotorolaRecords) {
    ScratchDir dir;
    ObjModule m;
    m.ident("QEL14").sym("_main", 0x1A, objb::F_GLOBAL, "text").text(0x1234, "text", {0xAB}).start(0, "text").end();
    m.write(dir / "l.obj");
    RunResult r = fendrel(dir, {"-m", "-16,2", "l.obj", "x.s19"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The record is lengthened to two bytes by the alignment.
    EXPECT_EQ(lines(qeltest::read_file(dir / "x.s19")),
              (std::vector<std::string>{"S00800006C2E6F626A22", "S1051234AB0009", "S9030000FC"}));
    r = fendrel(dir, {"-M", "l.obj", "x.s19"});
    EXPECT_EQ(qeltest::read_file(dir / "x.s19"), "S00800006C2E6F626A22\nS1041234AB0A\nS9030000FC\n");
    expect_readback(dir / "x.s19", run_of(0x1234, {0xAB}), true);

    // -MA: symbol lines come first; -S: the symbol file.
    r = fendrel(dir, {"-MA", "l.obj", "x.s19"});
    EXPECT_EQ(lines(qeltest::read_file(dir / "x.s19")).front(), "SA _main 1A 0 -17 1 1");
    r = fendrel(dir, {"-Sl.sym", "l.obj", "x.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qeltest::read_file(dir / "l.sym"), "001a _main\n");

    // Addresses past 16 and 24 bits take S2 and S3 records; the end record follows the start address.
    ByteMap wide = run_of(0x123456, {1});
    wide[0x12345678] = 2;
    linked(wide, 0x123456).write(dir / "w.obj");
    r = fendrel(dir, {"-M", "w.obj", "w.s19"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(qeltest::read_file(dir / "w.s19")),
              (std::vector<std::string>{"S0080000772E6F626A17", "S205123456015D", "S3061234567802E3", "S8041234565F"}));
}

TEST(FendrelImage, ConflictsSwappingAndFill) {
    ScratchDir dir;
    // Same bytes twice: quiet. Different bytes: one 1343 per page chunk, and no image.
    ObjModule m;
    m.ident("QEL14").text(0x3FE, "text", {1, 2, 3, 4}).text(0x3FE, "text", {1, 2, 3, 4});
    m.text(0x3FE, "text", {1, 9, 9, 4}).start(0, "text").end();
    m.write(dir / "l.obj");
    RunResult r = fendrel(dir, {"-I", "l.obj", "out.hex"});
    EXPECT_EQ(qeltest::message_numbers(r.err), (std::vector<unsigned>{1343, 1343})) << r.err;
    EXPECT_NE(r.err.find("0x3FF"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("0x400"), std::string::npos) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.hex"));

    // 300 pages, visited so that pages go to the swap file and come back with their bytes and flags.
    ByteMap big;
    ObjModule many;
    many.ident("QEL14");
    for (uint32_t page = 0; page < 300; ++page) {
        const uint32_t a = page * 2048 + (page % 7);
        Bytes data(5 + page % 11);
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(page + i);
        many.text(a, "text", data);
        for (size_t i = 0; i < data.size(); ++i) big[a + uint32_t(i)] = data[i];
    }
    for (uint32_t page = 0; page < 300; page += 50) {  // back to early pages, long since swapped out
        many.text(page * 2048 + 100, "text", {0xEE});
        big[page * 2048 + 100] = 0xEE;
    }
    many.start(0, "text").end();
    many.write(dir / "many.obj");
    r = fendrel(dir, {"-i", "many.obj", "many.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_readback(dir / "many.hex", big);

    // A 4001st page ends the run (418) without an image.
    ObjModule huge;
    huge.ident("QEL14");
    for (uint32_t page = 0; page <= 4000; ++page) huge.text(page * 1024, "text", {1});
    huge.start(0, "text").end();
    huge.write(dir / "huge.obj");
    r = fendrel(dir, {"-i", "huge.obj", "huge.hex"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{418});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "huge.hex"));

    // A fill of 0x3FFF lays FF 3F over new pages (little-endian), 3F FF on a big-endian target.
    linked(run_of(0x100, {1, 2, 3})).write(dir / "f.obj");
    r = fendrel(dir, {"-16,2", "-F3FFFh", "f.obj", "f.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(qeltest::read_file(dir / "f.hex")).front(), ":04010000010203" "3F" "B6");
    linked(run_of(0x100, {1, 2, 3}), 0, objb::ByteOrder::big()).write(dir / "f.obj");
    r = fendrel(dir, {"-16,2", "-F3FFFh", "f.obj", "f.hex"});
    EXPECT_EQ(lines(qeltest::read_file(dir / "f.hex")).front(), ":04010000010203" "FF" "F6");

    // Data above 1 MB can't be reached by type-02 records: 3306 (with -I it can).
    linked(run_of(0x100000, {1})).write(dir / "h.obj");
    r = fendrel(dir, {"h.obj", "h.hex"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3306});
    EXPECT_EQ(r.status, 1);
    r = fendrel(dir, {"-I", "h.obj", "h.hex"});
    EXPECT_EQ(r.status, 0) << r.err;
    expect_readback(dir / "h.hex", run_of(0x100000, {1}));
}

TEST(FendrelRun, BadObjectsLeaveNoImage) {
    struct Case {
        const char *name;
        Bytes object;
        std::vector<unsigned> messages;
    };
    auto with_ident = [](const Bytes &tail) {
        Bytes b = ObjModule().ident("QEL14").bytes();
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    const Case cases[] = {
        {"empty file", {}, {422}},
        {"ends inside a header", with_ident({0x05}), {422}},
        {"no END record", with_ident({}), {422}},
        {"type 0", with_ident({0x00, 0x00, 0x00}), {423}},
        {"type 30", with_ident({0x00, 0x00, 30}), {423}},
        {"body of 600 bytes", with_ident({0x58, 0x02, 0x01}), {424}},
        {"ends inside a body", with_ident({0x10, 0x00, 0x01, 0x00, 0x00}), {425}},
        {"TEXT past the 32-bit address space", ObjModule().ident("QEL14").text(0xFFFFFFFE, "text", {1, 2, 3}).end().bytes(), {3307}},
        {"bad IDENT maps", Bytes{0x0C, 0x00, 0x07, 0, 0, 0, 0, 0, 0, 'Q', 'E', 'L', '1', '4', 0}, {3309}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        qeltest::write_bytes(dir / "l.obj", c.object);
        RunResult r = fendrel(dir, {"-i", "-16,2", "l.obj", "x.hex"});
        EXPECT_EQ(qeltest::message_numbers(r.err), c.messages) << r.err;
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(std::filesystem::exists(dir / "x.hex"));
    }
}

// --image: the bytes of the image come from an Intel HEX file (the edited HEX
// of the same build), everything else from the object; a file that is not a
// whole, valid HEX image gives no output.
TEST(FendrelRun, ImageBytesFromAHexFile) {
    ScratchDir dir;
    linked(run_of(0, {1, 2}), 0x0).write(dir / "l.obj");
    // Type-04 and type-02 upper addresses, lower-case digits, line ends of both kinds.
    qeltest::write_file(dir / "e.hex", ":03000000010903F0\r\n:020000040001F9\n:01100000559A\n"
                                       ":020000021000EC\n:01000500aa50\n:00000001FF\n");
    RunResult r = fendrel(dir, {"-m", "--image=e.hex", "l.obj", "x.s19"});
    ASSERT_EQ(r.status, 0) << r.err;
    ByteMap want = run_of(0, {1, 9, 3});
    want[0x11000] = 0x55;
    want[0x10005] = 0xAA;
    expect_readback(dir / "x.s19", want, true);

    struct Case {
        const char *name;
        std::string text;
        std::vector<unsigned> messages;
    };
    const Case cases[] = {
        {"checksum", ":0200000001020A\n:00000001FF\n", {3321}},
        {"digit", ":02000000010G0A\n:00000001FF\n", {3321}},
        {"count", ":0300000001020A\n:00000001FF\n", {3321}},
        {"type", ":0100000601F8\n:00000001FF\n", {3321}},
        {"text", ":0100000001FE\nhello\n:00000001FF\n", {3321}},
        {"no end", ":0100000001FE\n", {966}},
        {"past 32 bits", ":02000004FFFFFC\n:02FFFF001234BA\n:00000001FF\n", {3322}},
        {"empty", "", {966}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qeltest::write_file(dir / "bad.hex", c.text);
        r = fendrel(dir, {"-m", "--image=bad.hex", "l.obj", "y.s19"});
        EXPECT_EQ(qeltest::message_numbers(r.err), c.messages) << r.err;
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(std::filesystem::exists(dir / "y.s19"));
    }
    r = fendrel(dir, {"-m", "--image=e.hex", "l.obj", "e.hex"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3305});
    r = fendrel(dir, {"-m", "--image=missing.hex", "l.obj", "y.s19"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{141});
}

TEST(FendrelRun, OptionsAndFiles) {
    ScratchDir dir;
    linked(run_of(0, {1, 2})).write(dir / "l.obj");
    const Bytes object = qeltest::read_bytes(dir / "l.obj");
    struct Case {
        std::vector<std::string> args;
        std::vector<unsigned> messages;
        int status;
    };
    const Case cases[] = {
        {{"-16,3"}, {405}, 1},
        {{"-16,32"}, {405}, 1},
        {{"-16,0"}, {}, 0},
        {{"-W5!"}, {}, 0},
        {{"-W!"}, {393}, 1},
        {{"-W-12"}, {523}, 1},
        {{"-Q"}, {168, 529}, 1},
        {{"-G"}, {168, 529}, 1},  // -g and -x are lower case only
        {{"l.obj", "a.hex", "b.hex"}, {529}, 1},
        {{"-B0x10000"}, {}, 0},            // nine characters from a hex digit to a hex digit: ignored
        {{"-E1.log", "l.obj", "e.exe"}, {}, 0},  // a number: the E format
        {{"-Cmissing.txt", "l.obj", "x.bin"}, {141}, 1},
        {{"-Cl.obj", "l.obj", "x.bin"}, {427}, 1},
        {{"-Cx.hex", "l.obj", "x.hex"}, {3305}, 1},
        {{"-Fzz"}, {402}, 1},
        {{"-i", "l.obj", "l.obj"}, {3305}, 1},
        {{"-i", "l.obj", "./l.obj"}, {3305}, 1},
        {{"-Sl.obj", "l.obj", "x.hex"}, {3305}, 1},
        {{"-i", "missing.obj", "x.hex"}, {141}, 1},
        {{"-i", "l.obj", "nodir/x.hex"}, {141}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        RunResult r = fendrel(dir, c.args);
        EXPECT_EQ(qeltest::message_numbers(r.err), c.messages) << r.err;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(qeltest::read_bytes(dir / "l.obj"), object);
    }
    // Defaults: l.obj to l.hex; no stray files from refused runs.
    EXPECT_TRUE(std::filesystem::exists(dir / "l.hex"));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.bin"));
    EXPECT_EQ(qeltest::read_bytes(dir / "e.exe").size(), 258u);  // a 256-byte header, then the two bytes
    std::vector<std::string> files = qeltest::list_files(dir.path());
    EXPECT_TRUE(std::none_of(files.begin(), files.end(), [](const std::string &f) { return f[0] == '.'; }));

    // --VER in any case; -E<file> appends the diagnostics to the file.
    EXPECT_EQ(fendrel(dir, {"--VER"}).status, 0);
    RunResult r = fendrel(dir, {"-Eerrors.txt", "-16,3", "l.obj", "x.hex"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(qeltest::message_numbers(qeltest::read_file(dir / "errors.txt")), std::vector<unsigned>{405});
}

TEST(FendrelNumbers, ReadNumber) {
    struct Case {
        const char *text;
        bool ok;
        uint32_t value;
        size_t consumed;
    };
    const Case cases[] = {
        {"0x1F", true, 31, 4}, {"1Fh", true, 31, 3}, {"37q", true, 31, 3}, {"31", true, 31, 2},
        {"31d", true, 31, 3},  {"FFh", true, 255, 3}, {"1E", false, 0, 2}, {"16,2", true, 16, 2},
        {"x", false, 0, 0},    {"18o", false, 0, 3},  {"1.log", true, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const char *p = c.text;
        uint32_t v = 0;
        EXPECT_EQ(read_number(p, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
        EXPECT_EQ(size_t(p - c.text), c.consumed);
    }
}
