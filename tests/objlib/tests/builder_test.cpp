// The object builder, its reader and the dump program.
#include <gtest/gtest.h>

#include "objbuilder.h"
#include "testsupport.h"

using namespace objb;

TEST(ObjBuilder, EntriesShareRecordsUpTo509Bytes) {
    ObjModule m;
    m.ident();
    // Each entry: value, flags, "p", a 20-character name and two NULs = 29 bytes.
    for (int k = 0; k < 40; ++k) m.sym(std::string(19, 'a') + char('A' + k % 26), k, F_GLOBAL, "p");
    m.text(0, "p", {1}).sym("after_text", 0, F_GLOBAL, "p").end();
    std::vector<Record> recs;
    ASSERT_TRUE(parse_records(m.bytes(), recs));
    ASSERT_EQ(recs.size(), 7u);  // IDENT, SYM x3 (17 + 17 + 6 entries), TEXT, SYM, END
    EXPECT_EQ(recs[1].type, SYM);
    EXPECT_EQ(recs[1].body.size(), 17u * 29u);  // an 18th entry would pass 509
    EXPECT_EQ(recs[2].body.size(), 17u * 29u);
    EXPECT_EQ(recs[3].body.size(), 6u * 29u);
    EXPECT_EQ(recs[4].type, TEXT);
    EXPECT_EQ(recs[5].type, SYM);  // a record in between starts a new one
    EXPECT_EQ(recs[5].body.size(), 6u + 2u + 11u);
}

TEST(ObjBuilder, FnGroupRecordsRepeatTheirGroup) {
    ObjModule m;
    for (int k = 0; k < 60; ++k) m.fngroup(7, "function_" + std::to_string(100 + k));  // 13 bytes each
    m.fngroup(8, "other");
    std::vector<Record> recs;
    ASSERT_TRUE(parse_records(m.bytes(), recs));
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].body.size(), 2u + 39u * 13u);
    EXPECT_EQ(recs[1].body.size(), 2u + 21u * 13u);
    EXPECT_EQ(ByteOrder::little().get16(recs[1].body.data()), 7u);
    EXPECT_EQ(ByteOrder::little().get16(recs[2].body.data()), 8u);
}

TEST(ObjBuilder, FieldsFollowTheByteOrder) {
    struct Case {
        ByteOrder order;
        Bytes b16, b24, b32;
    } cases[] = {
        {ByteOrder::little(), {0x34, 0x12}, {0x56, 0x34, 0x12}, {0x78, 0x56, 0x34, 0x12}},
        {ByteOrder::big(), {0x12, 0x34}, {0x12, 0x34, 0x56}, {0x12, 0x34, 0x56, 0x78}},
    };
    for (const Case &c : cases) {
        Bytes b16, b24, b32;
        c.order.put16(b16, 0x1234);
        c.order.put24(b24, 0x123456);
        c.order.put32(b32, 0x12345678);
        EXPECT_EQ(b16, c.b16);
        EXPECT_EQ(b24, c.b24);
        EXPECT_EQ(b32, c.b32);
        EXPECT_EQ(c.order.get24(b24.data()), 0x123456u);
    }
    Bytes e = Expr().push(5).sym("x").sub().encode(ByteOrder::big());
    EXPECT_EQ(e, (Bytes{3, 0, 0, 0, 5, 32, 'x', 0, 5, 0}));
}

TEST(ObjBuilder, LibraryDirectoryAndModules) {
    ObjModule a, b;
    a.ident().sym("_a", 0, F_GLOBAL, "text").sym("_b", 0, F_GLOBAL | K_EXTERN).sym("loc", 1, 0, "text").end();
    b.ident().sym("_b", 4, F_GLOBAL | K_COMMON, "bss").end();
    Bytes lib = ObjLibrary().add("a.obj", a).add("b.obj", b).bytes();

    // Head: directory size, module count; first module right after the directory.
    unsigned dir = lib[0] | lib[1] << 8;
    EXPECT_EQ(lib[2] | lib[3] << 8, 2);
    Bytes ab = a.bytes();
    ASSERT_GE(lib.size(), 4 + dir + ab.size());
    EXPECT_TRUE(std::equal(ab.begin(), ab.end(), lib.begin() + 4 + dir));

    std::vector<LibraryModule> mods;
    ASSERT_TRUE(parse_library(lib, mods));
    ASSERT_EQ(mods.size(), 2u);
    EXPECT_EQ(mods[0].name, "a.obj");
    ASSERT_EQ(mods[0].symbols.size(), 2u);  // the local label is not listed
    EXPECT_TRUE(mods[0].symbols[0].defined);
    EXPECT_FALSE(mods[0].symbols[1].defined);
    EXPECT_EQ(mods[1].module, b.bytes());
    EXPECT_TRUE(mods[1].symbols[0].defined);

    std::vector<LibraryModule> none;
    EXPECT_FALSE(parse_library(Bytes(lib.begin(), lib.begin() + 10), none));
}

TEST(ObjDump, PrintsRecordsAndEntries) {
    ObjModule m(ByteOrder::big());
    m.ident("QEL14", Version{3, 4})
        .psect("text", F_GLOBAL)
        .text(0x10, "text", {0xAB, 0xCD})
        .reloc(1, R_PSECT | 1, "text")
        .reloc(0, R_EXPR | 2, Expr().push(7).push(5).sub())
        .sym("_main", 0x7F0, F_GLOBAL, "text")
        .fn_sizes("_main", 2, 3)
        .end();
    std::string text;
    ASSERT_TRUE(dump_object(m.bytes(), text));
    const char *expected =
        "IDENT len=14 maps=3210,10 machine=\"QEL14\" version=3.4\n"
        "PSECT len=7 flags=0x10 name=\"text\"\n"
        "TEXT len=11 offset=0x10 psect=\"text\" data=[AB CD]\n"
        "RELOC len=23\n"
        "  offset=0x1 type=0x11 name=\"text\"\n"
        "  offset=0x0 type=0x32 expr=[push 0x7, push 0x5, sub, end]\n"
        "SYM len=17\n"
        "  value=0x7F0 flags=0x10 psect=\"text\" name=\"_main\"\n"
        "FNINFO len=15\n"
        "  sizes \"_main\" autos=0x2 args=0x3\n"
        "END len=2\n";
    EXPECT_EQ(text, expected);

    // The program prints the same; a broken file fails.
    qeltest::ScratchDir dir;
    write_file(dir / "m.obj", m.bytes());
    write_file(dir / "bad.obj", Bytes{5, 0, 1, 0});
    qeltest::RunOptions in_dir;
    in_dir.cwd = dir.path();
    auto r = qeltest::run_program(objdump_program(), {"m.obj"}, in_dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
    r = qeltest::run_program(objdump_program(), {"bad.obj"}, in_dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("FRAMING truncated body"), std::string::npos);
}
