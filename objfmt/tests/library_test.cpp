// Library directories: builder-written libraries read here, libraries written
// here read by the builder, and directories that do not fit their file.
#include <gtest/gtest.h>

#include "library.h"
#include "objbuilder.h"
#include "objfmt.h"
#include "pcodelib.h"

namespace {

objb::ObjModule module_defining(const std::string &def, const std::string &ref, objb::ByteOrder order = {}) {
    objb::ObjModule m(order);
    m.ident().sym(def, 1, objb::F_GLOBAL, "text").sym(ref, 0, objb::F_GLOBAL | objb::K_EXTERN).end();
    return m;
}

}  // namespace

TEST(ObjFmtLibrary, BuilderLibraryReadsBackInOrder) {
    objb::ObjLibrary lib;
    lib.add("a.obj", module_defining("_a", "_b")).add("b.obj", module_defining("_b", "_c", objb::ByteOrder::big()));
    objb::Bytes bytes = lib.bytes();
    LibDirectory dir;
    ASSERT_EQ(lib_parse_directory(bytes, dir), LibStatus::Ok);
    ASSERT_EQ(dir.entries.size(), 2u);
    EXPECT_EQ(dir.entries[0].name, "a.obj");
    EXPECT_EQ(dir.entries[0].symbols, (std::vector<LibSymbol>{{"_a", true}, {"_b", false}}));
    EXPECT_EQ(dir.entries[1].offset, dir.entries[0].offset + dir.entries[0].length);
    EXPECT_EQ(dir.entries[1].offset + dir.entries[1].length, bytes.size());
    // The names a module lists come from its SYM records, whatever its order.
    std::vector<LibSymbol> symbols;
    auto second = std::span<const uint8_t>(bytes).subspan(dir.entries[1].offset, dir.entries[1].length);
    ASSERT_TRUE(lib_module_symbols(second, symbols));
    EXPECT_EQ(symbols, dir.entries[1].symbols);
    EXPECT_TRUE(lib_is_object(second));
    EXPECT_FALSE(lib_is_object(std::span<const uint8_t>(bytes).subspan(0, 10)));
}

TEST(ObjFmtLibrary, WrittenLibraryReadsBackWithTheBuilder) {
    std::vector<LibMember> members;
    for (auto [name, def, ref] : {std::tuple{"x.obj", "_x", "_y"}, {"y.obj", "_y", "_z"}, {"z.obj", "_z", "_q"}}) {
        LibMember m;
        m.name = name;
        m.bytes = module_defining(def, ref).bytes();
        ASSERT_TRUE(lib_module_symbols(m.bytes, m.symbols));
        members.push_back(m);
    }
    std::vector<uint8_t> out;
    ASSERT_EQ(lib_build(members, out), LibBuildStatus::Ok);
    std::vector<objb::LibraryModule> modules;
    std::string error;
    ASSERT_TRUE(objb::parse_library(out, modules, &error)) << error;
    ASSERT_EQ(modules.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(modules[i].name, members[i].name);
        EXPECT_EQ(modules[i].module, members[i].bytes);
        ASSERT_EQ(modules[i].symbols.size(), 2u);
        EXPECT_EQ(modules[i].symbols[0].name, members[i].symbols[0].name);
        EXPECT_TRUE(modules[i].symbols[0].defined);
        EXPECT_FALSE(modules[i].symbols[1].defined);
    }
    // An empty library is a head alone.
    ASSERT_EQ(lib_build({}, out), LibBuildStatus::Ok);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 0}));
    LibDirectory dir;
    EXPECT_EQ(lib_parse_directory(out, dir), LibStatus::Ok);
    EXPECT_TRUE(dir.entries.empty());
    // A directory over 65535 bytes cannot be written.
    LibMember big;
    big.name = std::string(70000, 'n');
    EXPECT_EQ(lib_build({big}, out), LibBuildStatus::DirectoryTooLarge);
}

TEST(ObjFmtLibrary, DirectoriesThatDoNotFitTheirFile) {
    objb::ObjLibrary lib;
    lib.add("a.obj", module_defining("_a", "_b")).add("b.obj", module_defining("_b", "_c"));
    const objb::Bytes good = lib.bytes();
    LibDirectory probe;
    ASSERT_EQ(lib_parse_directory(good, probe), LibStatus::Ok);
    const size_t first_entry = 4, second_entry = 4 + 12 + 6 + (1 + 3) * 2;
    struct Case {
        const char *what;
        objb::Bytes bytes;
        LibStatus status;
        unsigned bad_index;
        size_t entries_kept;
    };
    auto with = [&](auto change) {
        objb::Bytes b = good;
        change(b);
        return b;
    };
    const Case cases[] = {
        {"short head", {2, 0, 1}, LibStatus::ShortHead, 0, 0},
        {"short directory", objb::Bytes(good.begin(), good.begin() + 20), LibStatus::ShortDirectory, 0, 0},
        {"count above the directory", with([](objb::Bytes &b) { b[2] = 3; }), LibStatus::BadEntry, 2, 2},
        {"symbol list past the directory", with([&](objb::Bytes &b) { b[second_entry] = 0xF0; }), LibStatus::BadEntry, 1, 1},
        {"symbol count above the list", with([&](objb::Bytes &b) { b[first_entry + 2] = 9; }), LibStatus::BadEntry, 0, 0},
        {"module past the file", with([&](objb::Bytes &b) { b[second_entry + 6] = 1; }), LibStatus::PastEnd, 1, 1},
        {"module cut by the file end", objb::Bytes(good.begin(), good.end() - 1), LibStatus::PastEnd, 1, 1},
        {"huge module length", with([&](objb::Bytes &b) { b[first_entry + 7] = 0xFF; }), LibStatus::PastEnd, 0, 0},
    };
    for (const Case &c : cases) {
        LibDirectory dir;
        EXPECT_EQ(lib_parse_directory(c.bytes, dir), c.status) << c.what;
        EXPECT_EQ(dir.bad_index, c.bad_index) << c.what;
        EXPECT_EQ(dir.entries.size(), c.entries_kept) << c.what;
    }
    // The stream form reads the same directory.
    std::FILE *f = std::tmpfile();
    std::fwrite(good.data(), 1, good.size() - 1, f);
    LibDirectory dir;
    EXPECT_EQ(lib_read_directory(f, dir), LibStatus::PastEnd);
    EXPECT_EQ(dir.entries.size(), 1u);
    std::fclose(f);
}

TEST(ObjFmtPcodeLibrary, VersionLinePlainRestScrambled) {
    const std::string text = "V 3.1\n[v _x `i 1 e]\n[; ;x.c: 1]\n" + std::string(300, 'q');
    std::vector<uint8_t> plain(text.begin(), text.end());
    std::vector<uint8_t> stored = pcode_scramble(plain);
    ASSERT_EQ(stored.size(), plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 6, stored.begin()));
    EXPECT_NE(std::vector<uint8_t>(stored.begin() + 6, stored.end()), std::vector<uint8_t>(plain.begin() + 6, plain.end()));
    // The first scrambled byte uses counter 1 and table entry 1.
    EXPECT_EQ(stored[6], static_cast<uint8_t>(plain[6] ^ 1 ^ kPcodeScrambleTable[1]));
    // The counter wraps at 256: bytes 256 apart use the same key.
    EXPECT_EQ(stored[6 + 256] ^ plain[6 + 256], stored[6] ^ plain[6]);
    EXPECT_EQ(pcode_unscramble(stored), plain);
    // A reader running byte by byte gets the plain text back.
    uint8_t counter = 0;
    std::string back(text.begin(), text.begin() + 6);
    for (size_t i = 6; i < stored.size(); ++i) back += static_cast<char>(pcode_unscramble_byte(stored[i], counter));
    EXPECT_EQ(back, text);
    const std::vector<uint8_t> no_newline = {'V', '1'};
    EXPECT_EQ(pcode_scramble(no_newline), no_newline);
}
