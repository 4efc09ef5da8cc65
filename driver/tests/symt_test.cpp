#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "symt.h"
#include "testsupport.h"

using qeltest::CurrentDir;
using qeltest::message_numbers;
using qeltest::read_file;
using qeltest::ScratchDir;
using qeltest::write_file;

namespace {

const std::string kFixture = std::string(QEL_TEST_DATA) + "/symfile.sym";

// Reads `path` in a scratch directory (where "funclist" lands); the text of
// standard error goes to *err.
class SymbolFile : public testing::Test {
protected:
    void SetUp() override { symt_new(); }
    void TearDown() override { symt_clear(); }

    bool read(const std::string &path, std::string *err = nullptr) {
        CurrentDir here(dir_.path());
        testing::internal::CaptureStderr();
        bool ok = symt_read(path.c_str());
        std::string text = testing::internal::GetCapturedStderr();
        if (err) *err = text;
        return ok;
    }
    bool read_text(const std::string &text, std::string *err = nullptr) {
        write_file(dir_ / "in.sym", text);
        return read((dir_ / "in.sym").string(), err);
    }
    std::string funclist() const { return read_file(dir_ / "funclist"); }

    ScratchDir dir_;
};

TEST_F(SymbolFile, SymbolsDeltasAndClasses) {
    std::string err;
    ASSERT_TRUE(read(kFixture, &err));
    const struct {
        const char *name;
        uint32_t value, delta;
        const char *klass;
        const char *psect;
    } cases[] = {
        {"_main", 0x7E0, 0, "CODE", nullptr},             // the first of two definitions
        {"_isr", 4, 0, "CODE", "intentry"},               // not reset_vec, which ends just below
        {"_isr_absaddr", 0x300, 0, "ABS", nullptr},
        {"_table", 0x1004, 0xFFFFF100, "ABC", "idata"},   // negative delta
        {"_flag", 0x20, 0xABC, nullptr, "intentry"},         // hexadecimal third word: a delta
        {"__Lidata", 0x1000, 0, "CODE", "idata"},         // psect symbols keep no delta
        {"/work/obj/My Project/prog.obj", 0, 0, nullptr, "reset_vec"},
        {"/work/obj/startup.obj", 0, 0, nullptr, "reset_vec"},
        {"_lonely", 0x9999, 0, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const SymtSymbol *sym = symt_symbol(c.name);
        ASSERT_NE(sym, nullptr) << c.name;
        EXPECT_EQ(sym->value, c.value) << c.name;
        EXPECT_EQ(symt_value(c.name), c.value) << c.name;
        EXPECT_EQ(sym->delta, c.delta) << c.name;
        EXPECT_STREQ(sym->klass, c.klass) << c.name;
        EXPECT_STREQ(sym->psect ? sym->psect->name : nullptr, c.psect) << c.name;
    }
    EXPECT_EQ(symt_symbol("_notread"), nullptr);  // after %locals
    EXPECT_EQ(symt_symbol("l123"), nullptr);
    EXPECT_EQ(symt_value("_absent"), 0u);
    EXPECT_NE(err.find("Error (process_line): symbol (_main) redefined in file"), std::string::npos) << err;
    EXPECT_TRUE(message_numbers(err).empty()) << err;
}

TEST_F(SymbolFile, PsectBoundsAndSegments) {
    ASSERT_TRUE(read(kFixture));
    EXPECT_EQ(symt_psect_size("reset_vec"), 4u);
    EXPECT_EQ(symt_psect_size("powerup"), 0x10u);  // high address before the low one
    EXPECT_EQ(symt_psect_size("intentry"), 0x20u);
    EXPECT_EQ(symt_psect_size("nothing"), 0u);
    const SymtPsect *idata = symt_psect("idata");
    ASSERT_NE(idata, nullptr);
    EXPECT_EQ(idata->low, 0x1000u);
    EXPECT_EQ(idata->size, 0x10u);
    EXPECT_EQ(idata->base, 0x100u);
    EXPECT_STREQ(idata->klass, "CODE");

    const Vector *segs = symt_segments();
    ASSERT_EQ(vec_size(segs), 3u);
    const struct {
        const char *name, *klass;
        uint32_t start, size, load;
    } want[] = {{"reset_vec", "CODE", 0, 4, 0}, {"intentry", "CODE", 4, 0x20, 0}, {"bssBANK0", "BANK0", 0x20, 0x10, 0x20}};
    for (unsigned i = 0; i < 3; ++i) {
        const auto *seg = static_cast<const SymtSegment *>(vec_get(segs, i));
        EXPECT_STREQ(seg->name, want[i].name);
        EXPECT_STREQ(seg->klass, want[i].klass);
        EXPECT_EQ(seg->start, want[i].start);
        EXPECT_EQ(seg->size, want[i].size);
        EXPECT_EQ(seg->load, want[i].load);
    }
}

TEST_F(SymbolFile, FunctionList) {
    ASSERT_TRUE(read(kFixture));
    EXPECT_EQ(funclist(), "_main: CODE, 2016 0 32\n_isr: CODE, 4 0 32\nTotal: 64");
    symt_new();
    ASSERT_TRUE(read_text("_f 10 -8 CODE\n__end_of_f 1A -8 CODE\n__end_of_g 30\n"));
    // A function without its own symbol starts at 0; a negative base prints as 32 bits.
    EXPECT_EQ(funclist(), "_f: CODE, 16 4294967288 10\n_g: , 0 0 48\nTotal: 58");
    symt_new();
    ASSERT_TRUE(read_text("_main 10\n"));
    EXPECT_EQ(funclist(), "Total: 0");
    // A file of that name in any other form is the user's: it stays (3711).
    for (const char *own : {"to do: review\n", "_f: CODE, 16 0 10\nTotal: 10\n", ""}) {
        write_file(dir_ / "funclist", own);
        symt_new();
        std::string err;
        ASSERT_TRUE(read(kFixture, &err));
        EXPECT_EQ(funclist(), own);
    }
}

TEST_F(SymbolFile, SecondReadingAddsToRenewedTables) {
    ASSERT_TRUE(read(kFixture));
    // A file that cannot be opened leaves the tables as they were.
    EXPECT_FALSE(read((dir_ / "missing.sym").string()));
    EXPECT_FALSE(read(dir_.path().string()));  // a directory reads as nothing, not as an empty file
    EXPECT_EQ(symt_value("_main"), 0x7E0u);
    symt_new();
    EXPECT_EQ(symt_value("_main"), 0u);
    EXPECT_EQ(symt_psect_size("intentry"), 0u);  // the prelink's empty tables
    ASSERT_TRUE(read_text("_main 20\n"));
    EXPECT_EQ(symt_value("_main"), 0x20u);
}

TEST_F(SymbolFile, Iteration) {
    ASSERT_TRUE(read_text("a 1\nb 2\nc 3\n__Lx 0\n"));
    EXPECT_EQ(symt_next_symbol(0), nullptr);
    std::set<std::string> names;
    while (const char *n = symt_next_symbol(1)) names.insert(n);
    EXPECT_EQ(names, (std::set<std::string>{"a", "b", "c", "__Lx"}));
    EXPECT_EQ(symt_next_symbol(1), nullptr);
    symt_next_symbol(0);
    EXPECT_NE(symt_next_symbol(1), nullptr);

    testing::internal::CaptureStderr();
    EXPECT_EQ(symt_next_symbol(7), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown iterator command (7)"), std::string::npos);
}

TEST_F(SymbolFile, PsectOfPsectSymbols) {
    // The bounds symbols name their psect even where another psect holds the value.
    ASSERT_TRUE(read_text("__Lc 30\n__Hc 40\n__Bc 7\n__Ld 40\n__Hd 48\n_c 38\n_d 40\n"));
    EXPECT_EQ(symt_psect("c")->base, 7u);
    EXPECT_STREQ(symt_symbol("__Hc")->psect->name, "c");
    EXPECT_STREQ(symt_symbol("_c")->psect->name, "c");
    EXPECT_STREQ(symt_symbol("_d")->psect->name, "d");
}

TEST_F(SymbolFile, MalformedLinesAreReportedAndSkipped) {
    const char *bad[] = {
        "_a XYZ\n",                    // value not hexadecimal
        "_a 100000000\n",              // wider than 32 bits
        "_a 10 -123456789 CODE\n",     // delta wider than 32 bits
        "%segments\nseg 0 3 CODE\n",   // load address missing
        "%segments\nseg 0 G CODE 0\n", // end not hexadecimal
        "%segments\nseg 10 5 CODE 0\n" // end below start
    };
    for (const char *text : bad) {
        std::string err;
        symt_new();
        ASSERT_TRUE(read_text(std::string("_good 5\n") + text, &err)) << text;
        EXPECT_EQ(message_numbers(err), std::vector<unsigned>{1470}) << text << err;
        EXPECT_EQ(symt_value("_good"), 5u) << text;
        EXPECT_EQ(symt_symbol("_a"), nullptr) << text;
        EXPECT_EQ(vec_size(symt_segments()), 0u) << text;
    }
}

}  // namespace
