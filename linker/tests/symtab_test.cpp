// The symbol table and the psect records, driven by links of hand-built
// modules run in this process so that the table can be inspected after the
// passes.
#include <gtest/gtest.h>

#include <algorithm>

#include "format.h"

#include "io.h"
#include "link.h"
#include "linktest.h"
#include "objbuilder.h"
#include "psect.h"
#include "sym.h"
#include "testsupport.h"

namespace symtab_test {

using namespace objb;

namespace {

class SymTab : public LinkFixture {};

TEST(SymHash, SumsUnsignedBytesShiftedByTheirIndex) {
    EXPECT_EQ(sym_hash(""), 0u);
    EXPECT_EQ(sym_hash("ab"), 97u + (98u << 1));
    EXPECT_EQ(sym_hash("\xE9\xE9"), 0xE9u + (0xE9u << 1));
    // Index 16 shifts by 0 again.
    EXPECT_EQ(sym_hash("aaaaaaaaaaaaaaaaa"), (97u * 0xFFFFu + 97u) % SYM_TABLE_SLOTS);
    EXPECT_TRUE(sym_compiler_generated("l12") && sym_compiler_generated("u") && sym_compiler_generated("L3"));
    EXPECT_FALSE(sym_compiler_generated("lx") || sym_compiler_generated("L12a") || sym_compiler_generated("main"));
}

TEST_F(SymTab, GlobalDefinitionsAndRedefinitions) {
    ObjModule a = v3(), b = v3();
    a.psect("text", F_GLOBAL).text(0, "text", Bytes(8, 0))
        .sym("_x", 0x10, F_GLOBAL)  // in the default (absolute) psect
        .sym("_f", 2, F_GLOBAL, "text")
        .sym("_g", 0, F_GLOBAL | K_EXTERN)
        .end();
    b.psect("text", F_GLOBAL).text(0, "text", Bytes(4, 0))
        .sym("_x", 0x20, F_GLOBAL)    // another value: 482
        .sym("_g", 1, F_GLOBAL, "text")  // defines what a referenced
        .sym("_h", 0, F_GLOBAL | K_EXTERN)
        .end();
    link({{"a.obj", a}, {"b.obj", b}});
    EXPECT_EQ(count(482), 1u) << err_;  // pass 1 does not repeat it
    EXPECT_EQ(messages.size(), count(482)) << err_;
    EXPECT_NE(err_.find("a.obj"), std::string::npos);  // names the first definition

    EXPECT_EQ(global("_x")->value, 0x10u);  // the first definition stays
    // Pass 1 adds the module offsets: b's part of text starts at 8.
    EXPECT_EQ(global("_f")->value, 2u);
    EXPECT_EQ(global("_g")->value, 8u + 1u);
    EXPECT_EQ(sym_kind(global("_g")), KIND_LABEL);
    EXPECT_EQ(global("_g")->input_index, 1u);
    EXPECT_EQ(sym_kind(global("_h")), KIND_UNDEFINED);
    EXPECT_EQ(sym_undefined_count(), 1u);
}

TEST_F(SymTab, CommonSymbols) {
    ObjModule a = v3(), b = v3(), c = v3();
    a.sym("_c", 2, F_GLOBAL | K_COMMON, "bss").end();
    b.sym("_c", 6, F_GLOBAL | K_COMMON, "bss").sym("_d", 1, F_GLOBAL | K_COMMON, "bss").end();
    c.sym("_d", 1, F_GLOBAL | K_COMMON, "data").end();
    link({{"a.obj", a}, {"b.obj", b}, {"c.obj", c}});
    // Placed after the commons that come before them in the table: _c
    // first, as large as its largest declaration, then _d.
    EXPECT_EQ(global("_c")->value, 0u);
    EXPECT_EQ(global("_d")->value, 6u);
    EXPECT_EQ(sym_kind(global("_c")), KIND_LABEL);
    EXPECT_GE(count(481), 1u);
    EXPECT_NE(err_.find("_d"), std::string::npos);
    EXPECT_EQ(messages.size(), count(481)) << err_;
}

TEST_F(SymTab, LocalSymbolsBelongToVersion3Modules) {
    ObjModule a = v3(), b = v3();
    a.sym("cnt", 2, K_COMMON, "bss").sym("ext", 0, K_EXTERN).sym("L1", 4, K_LABEL, "text").end();
    b.sym("cnt", 4, K_COMMON, "data").end();
    link({{"a.obj", a}, {"b.obj", b}});
    EXPECT_TRUE(messages.empty()) << err_;
    EXPECT_EQ(global("cnt"), nullptr);
    const auto &la = g_link.records[0].locals, &lb = g_link.records[1].locals;
    ASSERT_EQ(la.size(), 2u);  // local labels stay out of the table
    ASSERT_EQ(lb.size(), 1u);
    EXPECT_NE(la[0], lb[0]);
    EXPECT_EQ(la[0]->value, 2u);
    EXPECT_STREQ(la[0]->link->name, "bss");
    EXPECT_STREQ(lb[0]->link->name, "data");
    EXPECT_EQ(sym_kind(la[1]), KIND_UNDEFINED);
    EXPECT_EQ(sym_undefined_count(), 1u);

    // Modules before version 3.0 share the global table.
    ObjModule c, d;
    c.ident("QEL14", Version{2, 9}).sym("cnt", 2, K_COMMON, "bss").end();
    d.ident("QEL14", Version{2, 9}).sym("cnt", 4, K_COMMON, "data").end();
    link({{"c.obj", c}, {"d.obj", d}});
    ASSERT_NE(global("cnt"), nullptr);
    EXPECT_TRUE(g_link.records[0].locals.empty());
    EXPECT_GE(count(481), 1u) << err_;
}

// Sixteen letters whose hash is slot h; k tells apart names of one slot.
std::string name_of_hash(unsigned h, unsigned k) {
    const uint32_t base = 'a' * 0xFFFFu;  // sixteen "a"
    const uint32_t first = (base - h + SYM_TABLE_SLOTS - 1) / SYM_TABLE_SLOTS;
    uint32_t rest = h + (first + k) * SYM_TABLE_SLOTS - base;
    std::string name(16, 'a');
    for (int j = 15; j >= 0; --j) {
        const uint32_t step = std::min<uint32_t>(25, rest >> j);
        name[j] = static_cast<char>('a' + step);
        rest -= step << j;
    }
    EXPECT_EQ(sym_hash(name.c_str()), h);
    return name;
}

// A crowded table: every name sits where a walk from its hash slot to the
// first empty slot put it when it was entered (entry order is creation
// order), clusters running past the last slot go round to slot 0, and long
// local lists find their own entries.
TEST_F(SymTab, CrowdedTableKeepsLinearProbeSlots) {
    ObjModule a = v3(), b = v3();
    a.psect("text", F_GLOBAL);
    // Short names crowd the low slots; 16-character names of the last slots
    // make clusters that go round.
    for (int i = 0; i < 4000; ++i) a.sym(fmt("s%d", i), 0, F_GLOBAL, "text");
    for (unsigned k = 0; k < 10; ++k)
        for (unsigned h = SYM_TABLE_SLOTS - 4; h < SYM_TABLE_SLOTS; ++h) a.sym(name_of_hash(h, k), 0, F_GLOBAL, "text");
    for (int i = 0; i < 100; ++i) a.sym(fmt("c%d", i), i + 1, K_COMMON, "bss");
    a.sym("c42", 500, K_COMMON, "bss").end();
    for (int i = 0; i < 100; ++i) b.sym(fmt("c%d", i), 2, K_COMMON, "data");
    b.end();
    link({{"a.obj", a}, {"b.obj", b}});
    EXPECT_TRUE(messages.empty()) << err_;

    std::vector<std::pair<uint32_t, const LinkSymbol *>> made;
    for (const LinkSymbol *s : sym_slots())
        if (s) made.push_back({s->sequence, s});
    std::sort(made.begin(), made.end());
    std::vector<const LinkSymbol *> expect(SYM_TABLE_SLOTS, nullptr);
    for (const auto &[sequence, s] : made) {
        unsigned i = sym_hash(s->name);
        while (expect[i]) i = (i + 1) % SYM_TABLE_SLOTS;
        expect[i] = s;
    }
    auto slots = sym_slots();
    EXPECT_TRUE(std::equal(slots.begin(), slots.end(), expect.begin()));
    EXPECT_NE(slots[0], nullptr);  // a cluster went round
    size_t found = 0;
    for (const auto &[sequence, s] : made) found += !sym_namespace(s->flags) && global(s->name) == s;
    EXPECT_EQ(found, 4040u + 6u);  // and the linker's own six

    const auto &la = g_link.records[0].locals, &lb = g_link.records[1].locals;
    ASSERT_EQ(la.size(), 100u);
    ASSERT_EQ(lb.size(), 100u);
    EXPECT_EQ(la[42]->value, 500u);  // the second entry found the first
    EXPECT_EQ(la[43]->value, 44u);
    EXPECT_STREQ(lb[42]->link->name, "data");
}

TEST_F(SymTab, EntriesThatAreRefused) {
    ObjModule a = v3();
    a.sym("_s", 0, F_GLOBAL | K_STACK).sym("_q", 0, F_GLOBAL | 9).sym("ok", 1, K_STACK).end();
    link({{"a.obj", a}});
    EXPECT_EQ(count(483), 1u) << err_;
    EXPECT_EQ(count(515), 2u) << err_;  // passes 0 and 1
    EXPECT_EQ(global("_s"), nullptr);
    EXPECT_EQ(global("_q"), nullptr);
}

TEST_F(SymTab, Signatures) {
    ObjModule a = v3(), b = v3();
    a.signat("_f", 0x1234).signat("_g", 7).end();
    b.signat("_f", 0x1234).signat("_g", 8).end();
    link({{"a.obj", a}, {"b.obj", b}});
    EXPECT_EQ(messages, std::vector<unsigned>{480}) << err_;
    EXPECT_NE(err_.find("_g"), std::string::npos);
    EXPECT_EQ(global("_f")->signature, 0x1234u);
    EXPECT_TRUE(global("_f")->flags & SYM_SIGNATURE);
    EXPECT_EQ(global("_g")->signature, 7u);
}

TEST_F(SymTab, LineRecordsNeedASourceFile) {
    ObjModule a = v3(), b = v3();
    a.psect("text", F_GLOBAL).text(0, "text", Bytes(6, 0))
        .sym("10", 1, K_LINE, "text").sym("main.c", 0, K_FILE).sym("12", 3, K_LINE, "text").end();
    b.psect("text", F_GLOBAL).text(0, "text", Bytes(2, 0)).sym("5", 1, K_LINE, "text").end();
    link({{"a.obj", a}, {"b.obj", b}});
    const auto &lines = sym_lines();
    ASSERT_EQ(lines.size(), 1u);  // b's line has no source file of its own
    EXPECT_EQ(lines[0].line, 12u);
    EXPECT_EQ(lines[0].address, 3u);
    EXPECT_STREQ(lines[0].file, "main.c");
}

TEST_F(SymTab, UndefinedOptionAndReservedAreas) {
    ObjModule a = v3();
    a.reserve(1, 0x20, 0x10).reserve(0, 0x7F0, 0x10).spacelim(1, 0x800).end();
    ObjModule b = v3();
    b.spacelim(1, 0x400).spacelim(2, 0x100).spacelim(1, 0x600).end();
    link({{"a.obj", a}, {"b.obj", b}}, {"-U_start"});
    EXPECT_EQ(sym_kind(global("_start")), KIND_UNDEFINED);
    ASSERT_EQ(sym_reserves().size(), 2u);
    EXPECT_EQ(sym_reserves()[1].address, 0x7F0u);
    EXPECT_EQ(sym_space_limit(1), 0x400u);
    EXPECT_EQ(sym_space_limit(2), 0x100u);
    EXPECT_EQ(sym_space_limit(3), 0u);
}

TEST_F(SymTab, OverlaidAndConcatenatedSizes) {
    ObjModule a = v3(), b = v3();
    a.psect("ov", F_GLOBAL | F_OVERLAID).psect("cat", F_GLOBAL)
        .text(0, "ov", Bytes(10, 0)).text(0, "cat", Bytes(4, 0)).text(4, "cat", Bytes(6, 0)).end();
    b.psect("ov", F_GLOBAL | F_OVERLAID).psect("cat", F_GLOBAL)
        .text(0, "ov", Bytes(6, 0)).text(0, "cat", Bytes(6, 0)).end();
    link({{"a.obj", a}, {"b.obj", b}});
    EXPECT_TRUE(messages.empty()) << err_;
    EXPECT_EQ(pass1_size("ov"), 10u);
    EXPECT_EQ(pass1_size("cat"), 16u);
}

TEST_F(SymTab, ModulePsectsArePrivate) {
    ObjModule a = v3(), b = v3();
    a.psect("tmp", 0).text(0, "tmp", Bytes(3, 0)).sym("_a", 1, F_GLOBAL, "tmp").end();
    b.psect("tmp", 0).text(0, "tmp", Bytes(5, 0)).sym("_b", 1, F_GLOBAL, "tmp").end();
    link({{"a.obj", a}, {"b.obj", b}});
    EXPECT_EQ(psect("tmp"), nullptr);
    const auto &pa = g_link.records[0].psects, &pb = g_link.records[1].psects;
    ASSERT_EQ(pa.size(), 1u);
    ASSERT_EQ(pb.size(), 1u);
    EXPECT_EQ(pass1_size(pa[0]), 3u);
    EXPECT_EQ(pass1_size(pb[0]), 5u);
    EXPECT_EQ(global("_b")->link, pb[0]->link);  // the psect it became after pass 1
    EXPECT_EQ(global("_b")->value, 4u);  // no offset from a's part; its own psect follows a's at 3
}

TEST_F(SymTab, RecordFlagsCannotChangeANamespace) {
    ObjModule a = v3();
    a.psect("odd", F_GLOBAL | 0x4000 | 0x2000 | 0x200).end();
    link({{"a.obj", a}});
    LinkSymbol *p = sym_lookup("odd", SYM_PSECT);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->flags, SYM_PSECT | SYM_GLOBAL | 0x200u);
    EXPECT_EQ(sym_lookup("odd", SYM_CLASS), nullptr);
}

TEST_F(SymTab, XpsectAttributes) {
    ObjModule a = v3(), b = v3();
    a.psect("p", F_GLOBAL)
        .xpsect({.name = "p", .boundary = 0x100, .align = 2, .selector = 5, .space = 1, .delta = 2, .attr = 3,
                 .cls = "CODE"})
        .end();
    b.psect("p", F_GLOBAL)
        .xpsect({.name = "p", .boundary = 0x80, .align = 4, .selector = 6, .space = 2, .delta = 1, .attr = 4,
                 .cls = "DATA"})
        .xpsect({.name = "q", .chained = "nowhere"})
        .end();
    link({{"a.obj", a}, {"b.obj", b}});
    PsectRecord *p = psect("p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->alignment, 4u);
    EXPECT_EQ(p->boundary, 0x80u);
    EXPECT_EQ(p->selector, 5u);
    EXPECT_EQ(p->space, 1u);
    EXPECT_EQ(p->placement_space, 1u);
    EXPECT_EQ(p->delta, 2u);
    EXPECT_EQ(p->attribute, 3u);
    EXPECT_STREQ(p->cls->name, "CODE");
    EXPECT_EQ(messages, (std::vector<unsigned>{484, 486, 487, 488, 489, 485})) << err_;
}

TEST_F(SymTab, XpsectFieldsFollowTheObjectVersion) {
    ObjModule a, b = v3();
    a.ident("QEL14", Version{3, 2}).xpsect({.name = "p", .space = 3, .delta = 2}).end();
    b.xpsect({.name = "r"}).xpsect({.name = "q", .chained = "r"}).end();
    link({{"a.obj", a}, {"b.obj", b}});
    EXPECT_TRUE(messages.empty()) << err_;
    EXPECT_EQ(psect("p")->delta, 1u);
    EXPECT_EQ(psect("p")->space, 0u);
    ASSERT_EQ(psect("r")->members.size(), 1u);
    EXPECT_EQ(psect("r")->members[0], psect("q"));
}

TEST_F(SymTab, ClassOptionAndLimitsAndBounds) {
    ObjModule a = v3();
    a.psect("text", F_GLOBAL).psectlim("text", 0x800).psectlim("text", 0x1000)
        .psectbound("plain", F_GLOBAL, 0x10, 0x20)
        .psectbound("fixed", F_GLOBAL | F_ABSOLUTE | F_OVERLAID, 0x10, 0x40)
        .psectbound("fixed", F_GLOBAL | F_ABSOLUTE | F_OVERLAID, 0x08, 0x50)
        .end();
    link({{"a.obj", a}}, {"-Ctext=CODE"});
    EXPECT_TRUE(messages.empty()) << err_;
    EXPECT_STREQ(psect("text")->cls->name, "CODE");
    EXPECT_EQ(psect("text")->limit, 0x800u);
    EXPECT_FALSE(sym_lookup("plain", SYM_PSECT)->flags & SYM_BOUNDS);
    EXPECT_EQ(psect("plain")->bounds_low, 1u);
    LinkSymbol *fixed = sym_lookup("fixed", SYM_PSECT);
    EXPECT_TRUE(fixed->flags & SYM_BOUNDS);
    EXPECT_EQ(fixed->rec->bounds_low, 0x08u);
    EXPECT_EQ(fixed->rec->bounds_high, 0x40u);
}

TEST_F(SymTab, ShortBodiesAreReported) {
    ObjModule a = v3();
    a.record(SYM, {1, 2, 3}).record(XPSECT, Bytes(8, 0)).record(RESERVE, Bytes(5, 0)).end();
    link({{"a.obj", a}});
    EXPECT_EQ(count(2103), 5u) << err_;  // SYM in every pass, XPSECT, RESERVE
}

}  // namespace

}  // namespace symtab_test
