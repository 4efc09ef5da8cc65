// Relocation of the pending TEXT record and the expression machine, driven
// in this process on psects and symbols whose placement the tests set.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "alert.h"
#include "io.h"
#include "link.h"
#include "linktest.h"
#include "objbuilder.h"
#include "options.h"
#include "psect.h"
#include "reloc.h"
#include "sym.h"
#include "text.h"

namespace {

using objb::Bytes;
using objb::Expr;

RecBody body_of(const Bytes &b) {
    RecBody body;
    EXPECT_LE(b.size(), REC_MAX_BODY);
    body.length = static_cast<unsigned>(std::min<size_t>(b.size(), REC_MAX_BODY));
    std::memcpy(body.bytes, b.data(), body.length);
    return body;
}

void put_name(Bytes &b, const std::string &name) {
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
}

// One RELOC entry.
struct Entry {
    uint16_t offset;
    uint8_t type;
    std::string name;  // for the kinds that name a psect or symbol
    Expr expr;         // for the expression kinds

    Bytes bytes() const {
        Bytes b;
        objb::ByteOrder::little().put16(b, offset);
        b.push_back(type);
        const unsigned kind = type & 0xF0;
        if (kind == 0x30 || kind == 0x70 || kind == 0xF0) {
            Bytes e = expr.encode(objb::ByteOrder::little());
            b.insert(b.end(), e.begin(), e.end());
        } else {
            put_name(b, name);
        }
        return b;
    }
};

Entry named(uint16_t offset, uint8_t type, const std::string &name) { return {offset, type, name, Expr()}; }
Entry expression(uint16_t offset, uint8_t type, const Expr &e) { return {offset, type, "", e}; }

class Reloc : public ::testing::Test {
protected:
    void SetUp() override {
        alert_set_limit(100000);
        io_reset();
        sym_init();
        psect_init();
        text_reset();
        reloc_reset();
        g_opt = LinkOptions();
        g_link = LinkState();
        out_ = std::tmpfile();
        ASSERT_TRUE(out_);
        io_set_output(out_, "out.obj");
        text_module_start();

        // text: link 100h, load 2100h, the current module's part from 10h.
        text_ = psect("text", 0x100, 0x2100, 0x10);
        text_->rec->selector = 0x21;
        psect("p3", 3, 3, 0, SYM_OVERLAID);
        psect("p100", 0x100, 0x100, 0, SYM_OVERLAID);
        LinkSymbol *code = psect("code", 0x400, 0x400, 0, SYM_OVERLAID);
        code->rec->delta = 2;
        code->rec->selector = 4;
        symbol("_f", 0x130, text_);
        symbol("_w", 0x410, code);
        sym_enter("_undef", SYM_GLOBAL);
    }
    void TearDown() override {
        close_output();
        io_reset();
    }

    static LinkSymbol *psect(const char *name, uint32_t link, uint32_t load, uint32_t size, uint32_t flags = 0) {
        LinkSymbol *p = sym_enter(name, SYM_PSECT | SYM_GLOBAL | flags);
        p->rec->link = link;
        p->rec->load = load;
        p->rec->size = size;
        p->rec->delta = 1;
        return p;
    }
    static LinkSymbol *symbol(const char *name, uint32_t value, LinkSymbol *psect) {
        LinkSymbol *s = sym_enter(name, SYM_GLOBAL);
        s->flags = SYM_GLOBAL | KIND_LABEL;
        s->value = value;
        s->link = psect;
        return s;
    }
    // A TEXT record of the psect made pending.
    static void text(const char *psect, uint32_t offset, const Bytes &data) {
        Bytes b;
        objb::ByteOrder::little().put32(b, offset);
        put_name(b, psect);
        b.insert(b.end(), data.begin(), data.end());
        text_begin(body_of(b));
    }
    // Applies the entries as one RELOC record; the messages go to messages_.
    void reloc(const std::vector<Entry> &entries) {
        Bytes b;
        for (const Entry &e : entries) {
            Bytes eb = e.bytes();
            b.insert(b.end(), eb.begin(), eb.end());
        }
        testing::internal::CaptureStderr();
        reloc_entries(body_of(b));
        err_ = testing::internal::GetCapturedStderr();
        messages_ = message_numbers(err_);
    }
    static Bytes data() {
        const PendingText &t = text_pending();
        return Bytes(t.bytes + t.data_start, t.bytes + t.data_start + t.data_length);
    }
    // A new, empty output (what was pending has been written).
    static void close_output() {
        if (FILE *f = io_output()) {
            io_finish_output();
            std::fclose(f);
        }
    }
    void restart_output() {
        close_output();
        out_ = std::tmpfile();
        ASSERT_TRUE(out_);
        io_set_output(out_, "out.obj");
    }
    // The output so far as the dump program shows it.
    std::string dump() {
        text_flush_all();
        rec_flush();
        std::fflush(out_);
        std::rewind(out_);
        Bytes b;
        for (int c; (c = std::fgetc(out_)) != EOF;) b.push_back(static_cast<uint8_t>(c));
        std::string text;
        EXPECT_TRUE(objb::dump_object(b, text)) << text;
        return text;
    }

    FILE *out_ = nullptr;
    LinkSymbol *text_ = nullptr;
    std::string err_;
    std::vector<unsigned> messages_;
};

TEST_F(Reloc, TextMovesToItsLoadAddressAndKeepsItsLinkAddress) {
    text("text", 4, {0, 0});
    EXPECT_EQ(text_address(), 0x2100u + 0x10 + 4);
    EXPECT_EQ(text_state().link_address, 0x100u + 0x10 + 4);
    // An overlaid psect adds no module offset; -R adds no placement.
    g_opt.relocatable = true;
    text("text", 4, {0, 0});
    EXPECT_EQ(text_address(), 0x14u);
    text("p3", 4, {0, 0});
    EXPECT_EQ(text_address(), 4u);
}

TEST_F(Reloc, EveryKindAndFieldSize) {
    struct Case {
        const char *what;
        Bytes before;
        Entry entry;
        Bytes after;
        std::vector<unsigned> messages;
    } cases[] = {
        // The old field reads as signed: -2 + 3 = 1 fits.
        {"byte psect, negative old value", {0xFE}, named(0, 0x11, "p3"), {0x01}, {}},
        {"byte overflow", {0x10}, named(0, 0x11, "p100"), {0x10}, {1356}},
        {"word psect with module offset", {0x01, 0x00}, named(0, 0x12, "text"), {0x11, 0x01}, {}},
        {"3 bytes", {0xFF, 0xFF, 0x00}, named(0, 0x13, "text"), {0x0F, 0x01, 0x01}, {}},
        {"4 bytes never overflow", {0xFF, 0xFF, 0xFF, 0xFF}, named(0, 0x14, "p100"), {0xFF, 0x00, 0x00, 0x00}, {}},
        // 5-bit field: the upper three bits of the byte stay.
        {"bit field", {0xE3}, named(0, 0xD5, "p3"), {0xE6}, {}},
        {"bit field overflow", {0xEF}, named(0, 0xD5, "p100"), {0xEF}, {1356}},
        {"symbol in delta-2 psect", {0, 0}, named(0, 0x22, "_w"), {0x08, 0x02}, {}},
        {"symbol bit field", {0x80, 0xFC}, named(0, 0xEA, "_f"), {0xB0, 0xFD}, {}},
        // The field at offset 1 is at 111h; the targets are at 110h and 130h.
        {"pc-relative psect", {0, 0x00}, named(1, 0x41, "text"), {0, 0xFF}, {}},
        {"pc-relative psect 0x50", {0, 0x00}, named(1, 0x51, "p100"), {0, 0xEF}, {}},
        {"pc-relative symbol", {0, 0x00}, named(1, 0x61, "_f"), {0, 0x1F}, {}},
        {"psect selector", {0x00}, named(0, 0x91, "text"), {0x21}, {}},
        {"selector of a symbol's psect", {0x00}, named(0, 0xA1, "_w"), {0x04}, {}},
        {"absolute only checks", {0x7F}, named(0, 0x01, ""), {0x7F}, {}},
        {"absolute 0x80", {0x7F, 0x00}, named(0, 0x82, ""), {0x7F, 0x00}, {}},
        {"undefined symbol left alone", {0x05}, named(0, 0x21, "_undef"), {0x05}, {}},
        {"unknown kind 0xB0", {0x05}, named(0, 0xB1, "text"), {0x05}, {514}},
        {"unknown kind 0xC0", {0x05}, named(0, 0xC1, "text"), {0x05}, {514}},
        {"five bytes", {0, 0, 0, 0, 0}, named(0, 0x15, "text"), {0, 0, 0, 0, 0}, {509}},
        {"no bytes", {0x05}, named(0, 0x10, "text"), {0x05}, {509}},
        {"beyond the data", {0, 0}, named(1, 0x12, "text"), {0, 0}, {508}},
        {"expression", {0}, expression(0, 0x31, Expr().push(5).push(7).sub()), {0x02}, {}},
        {"pc-relative expression", {0, 0}, expression(1, 0x71, Expr().sym("_f")), {0, 0x1F}, {}},
        {"expression overflow", {0}, expression(0, 0x31, Expr().push(0x1FF)), {0xFF}, {1357}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        text("text", 0, c.before);
        reloc({c.entry});
        EXPECT_EQ(data(), c.after);
        EXPECT_EQ(messages_, c.messages) << err_;
    }
    // The selector kinds mark the psect's selector as used.
    EXPECT_TRUE(text_->flags & SYM_SIGNATURE);
    EXPECT_TRUE(sym_lookup("code", SYM_PSECT)->flags & SYM_SIGNATURE);
}

TEST_F(Reloc, OverflowMessageNamesTheFieldAndItsPlace) {
    g_link.current_library = "c.lib";
    g_link.current_name = "m.obj";
    g_in.count = 7;
    text("text", 2, {0, 0, 0x10});
    reloc({named(2, 0x11, "p100")});
    EXPECT_NE(err_.find("psect p100: value 0x110 does not fit 1 byte at address 0x114 (delta 1: 0x114) in "
                        "c.lib:m.obj, record 7, offset 2"),
              std::string::npos)
        << err_;
    symbol("_big", 0x9000, text_);
    text("text", 0, {0, 0x7F});
    reloc({named(0, 0x22, "_big")});
    EXPECT_NE(err_.find("symbol _big: value 0x10F00 does not fit 2 bytes"), std::string::npos) << err_;
    // Once placement gave up on a psect, its fields are not reported again.
    sym_lookup("p100", SYM_PSECT)->state |= STATE_NO_RANGE;
    text("text", 0, {0x10});
    reloc({named(0, 0x11, "p100")});
    EXPECT_TRUE(messages_.empty()) << err_;
}

TEST_F(Reloc, ExpressionOperators) {
    struct Case {
        const char *what;
        Expr expr;
        std::optional<uint32_t> value;  // none: the field is left alone
        std::vector<unsigned> messages;
    } cases[] = {
        {"low", Expr().push(0x1234).low(), 0x34, {}},
        {"high", Expr().push(0x1234).high(), 0x12, {}},
        {"add", Expr().push(5).push(7).add(), 12, {}},
        {"sub is top - second", Expr().push(5).push(7).sub(), 2, {}},
        {"mul", Expr().push(6).push(7).mul(), 42, {}},
        {"div is top / second", Expr().push(3).push(10).div(), 3, {}},
        {"mod is top % second", Expr().push(5).push(17).mod(), 2, {}},
        {"shl by second", Expr().push(4).push(1).shl(), 16, {}},
        {"shift counts mod 32", Expr().push(33).push(1).shl(), 2, {}},
        {"shr unsigned", Expr().push(4).push(0x80000000).shr(), 0x08000000, {}},
        {"sar copies the sign", Expr().push(4).push(0x80000000).sar(), 0xF8000000, {}},
        {"and", Expr().push(0x0F).push(0x3C).band(), 0x0C, {}},
        {"or", Expr().push(0x0F).push(0x3C).bor(), 0x3F, {}},
        {"xor", Expr().push(0x0F).push(0x3C).bxor(), 0x33, {}},
        {"not", Expr().push(0).bnot(), 0xFFFFFFFF, {}},
        {"neg", Expr().push(1).neg(), 0xFFFFFFFF, {}},
        {"abs", Expr().push(0xFFFFFFFB).abs(), 5, {}},
        // Shift right by 4, then clear bit 1.
        {"bit field", Expr().push(0x00010004).push(0xF3).op(15), 0x0D, {}},
        {"psect", Expr().psect("text"), 0x110, {}},
        {"psect in delta units", Expr().psect("code"), 0x200, {}},
        {"symbol", Expr().sym("_f"), 0x130, {}},
        {"symbol in delta units", Expr().sym("_w"), 0x208, {}},
        {"undefined symbol", Expr().sym("_undef"), 0, {}},
        {"pc-relative psect", Expr().pc_psect("text"), 0, {}},
        {"pc-relative symbol", Expr().pc_sym("_f"), 0x20, {}},
        {"psect selector", Expr().psect_sel("code"), 4, {}},
        {"selector of a symbol's psect", Expr().sym_sel("_f"), 0x21, {}},
        {"selector without psect", Expr().sym_sel("_undef"), 0, {}},
        {"defined", Expr().defined("_undef"), 1, {}},
        {"not known", Expr().defined("_nowhere"), 0, {}},
        {"text needs no value", Expr().text("t").push(1), 1, {}},
        {"unknown opcode passed over", Expr().push(3).op(24), 3, {512}},
        {"division by zero", Expr().push(0).push(5).div(), std::nullopt, {2120}},
        {"modulo by zero", Expr().push(0).push(5).mod(), std::nullopt, {2120}},
        {"nothing left", Expr(), std::nullopt, {513}},
        {"two values left", Expr().push(1).push(2), std::nullopt, {513}},
        {"operator without operands", Expr().push(1).add(), std::nullopt, {513}},
        {"unary operator on nothing", Expr().neg(), std::nullopt, {513}},
        {"no end", Expr().push(1).unterminated(), std::nullopt, {2123}},
        // Range checks end the evaluation without a value.
        {"range kept", Expr().push(5).push(10).range(), std::nullopt, {}},
        {"range failed", Expr().text("chk").push(10).push(5).range(), std::nullopt, {478}},
        {"range without two values", Expr().push(5).range(), std::nullopt, {511}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        text("text", 0, {0xAA, 0xAA, 0xAA, 0xAA});
        reloc({expression(0, 0x34, c.expr)});
        // The value is added to the field's old contents.
        uint32_t v = get32(text_pending().bytes + text_pending().data_start);
        EXPECT_EQ(v - 0xAAAAAAAA, c.value.value_or(0));
        EXPECT_EQ(messages_, c.messages) << err_;
    }
    EXPECT_EQ(sym_lookup("_nowhere", 0), nullptr);  // asking creates nothing
    EXPECT_TRUE(sym_lookup("code", SYM_PSECT)->flags & SYM_SIGNATURE);

    // 43 values are one too many for the stack.
    Expr deep;
    for (int k = 0; k < 43; ++k) deep.push(k);
    text("text", 0, {0, 0, 0, 0});
    reloc({expression(0, 0x34, deep)});
    EXPECT_EQ(messages_, std::vector<unsigned>{2121});
}

TEST_F(Reloc, RangeChecksSignExtendToTheFieldAndTheRecordGoesOn) {
    // In a byte 80h reads as -128, below 7Fh; in 4 bytes it is above.
    text("text", 0, {0, 0});
    reloc({expression(0, 0x31, Expr().text("lim").push(0x7F).push(0x80).range()),
           expression(0, 0x34, Expr().push(0x7F).push(0x80).range())});
    EXPECT_EQ(messages_, std::vector<unsigned>{478}) << err_;
    EXPECT_NE(err_.find("lim: value out of range at 0x110 (TEXT at 0x110 + 0): lower bound 127, value -128"),
              std::string::npos)
        << err_;
    // Opcodes after a range check are passed over up to the expression's
    // end, and the next entry is applied.
    reloc({expression(0, 0x31, Expr().push(1).push(2).range().push(9).sym("_f").add()),
           named(1, 0x11, "p3")});
    EXPECT_TRUE(messages_.empty()) << err_;
    EXPECT_EQ(data(), (Bytes{0, 3}));
}

TEST_F(Reloc, MantissaExponentForm) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x80, 0x80},          {0x100, 0xC01},     {0x300, 0xC03},      {0x200, 0xC02},
        {0x180, 0xD06},        {0xFF00, 0xCFF},    {0x1FF00, 0xFFFF},   {0x1FE00, 0xFFFFFFFF},
        {0x80000000, 0x102},
    };
    for (const auto &[in, out] : cases) {
        text("text", 0, {0, 0, 0, 0});
        reloc({expression(0, 0x34, Expr().push(in).mexp())});
        EXPECT_EQ(get32(text_pending().bytes + text_pending().data_start), out) << std::hex << in;
    }
}

TEST_F(Reloc, LoaderEntriesNameTheTargetPsect) {
    psect("abs", 0, 0, 0, SYM_ABSOLUTE | SYM_OVERLAID);
    const std::vector<Entry> entries = {named(0, 0x11, "text"), named(1, 0x21, "_f"), named(2, 0x91, "text"),
                                        named(3, 0x11, "p3"), named(4, 0x11, "abs")};
    struct Case {
        bool loader, selectors;
        std::vector<std::string> lines;
    } cases[] = {
        {true, false,
         {"offset=0x0 type=0x1 name=\"text\"", "offset=0x1 type=0x1 name=\"text\"", "offset=0x3 type=0x1 name=\"p3\""}},
        {false, true, {"offset=0x2 type=0x81 name=\"text\""}},
    };
    for (const Case &c : cases) {
        restart_output();
        g_opt.loader_reloc = c.loader;
        g_opt.loader_selectors = c.selectors;
        text("text", 0, {0, 0, 0, 0, 0});
        reloc(entries);
        std::string expected = "TEXT len=14 offset=0x2110 psect=\"text\" data=[10 30 21 03 00]\nRELOC len=" +
                               std::to_string(c.lines.size() == 3 ? 8 + 8 + 6 : 8) + "\n";
        for (const std::string &l : c.lines) expected += "  " + l + "\n";
        EXPECT_EQ(dump(), expected);
    }
}

TEST_F(Reloc, RelocatableOutputKeepsEntriesForTheNextLink) {
    g_opt.relocatable = true;
    text("text", 0, Bytes(12, 0));
    EXPECT_EQ(text_state().link_address, 0x10u);  // the module's part, nothing placed
    reloc({named(0, 0x22, "_f"),       // a defined symbol becomes its psect
           named(2, 0x22, "_undef"),   // an undefined one stays
           named(4, 0x12, "text"),     // the field takes the module's offset
           named(6, 0x01, ""),         // absolute entries are dropped
           named(7, 0xA1, "_w"),       // selector of a symbol's psect: the psect's selector
           named(8, 0x62, "_f"),       // pc-relative symbol: pc-relative psect
           expression(10, 0x31, Expr().push(5)),
           named(11, 0xD1, "text")});
    EXPECT_EQ(messages_, (std::vector<unsigned>{510, 514})) << err_;
    EXPECT_EQ(dump(),
              "TEXT len=21 offset=0x10 psect=\"text\" data=[30 01 00 00 10 00 00 00 30 01 05 00]\n"
              "RELOC len=42\n"
              "  offset=0x0 type=0x12 name=\"text\"\n"
              "  offset=0x2 type=0x22 name=\"_undef\"\n"
              "  offset=0x4 type=0x12 name=\"text\"\n"
              "  offset=0x7 type=0x91 name=\"code\"\n"
              "  offset=0x8 type=0x52 name=\"text\"\n");
}

TEST_F(Reloc, FieldsAfterAPartlyWrittenText) {
    // Loader entries naming a long psect fill an output RELOC record after
    // four fields, so the TEXT record goes out in two pieces.
    const std::string name(120, 'L');
    psect(name.c_str(), 0, 0, 0, SYM_OVERLAID);
    g_opt.loader_reloc = true;
    text("text", 0, Bytes(16, 0));
    reloc({named(0, 0x11, name), named(1, 0x11, name), named(2, 0x11, name), named(3, 0x11, name)});
    reloc({named(4, 0x11, name),
           expression(10, 0x31, Expr().push(0x55)),  // lands on its own byte
           named(8, 0x11, name),
           named(2, 0x11, name)});  // already written: refused
    EXPECT_EQ(messages_, (std::vector<unsigned>{510, 2122})) << err_;
    auto entry = [&](unsigned offset) {
        return "  offset=0x" + std::to_string(offset) + " type=0x1 name=\"" + name + "\"\n";
    };
    EXPECT_EQ(dump(), "TEXT len=13 offset=0x2110 psect=\"text\" data=[00 00 00 00]\n"
                      "RELOC len=496\n" +
                          entry(0) + entry(1) + entry(2) + entry(3) +
                          "TEXT len=21 offset=0x2114 psect=\"text\" data=[00 00 00 00 00 00 55 00 00 00 00 00]\n"
                          "RELOC len=248\n" +
                          entry(0) + entry(4));
}

TEST_F(Reloc, RelocWithoutATextOfItsModule) {
    text("text", 0, {0});
    text_module_start();  // the next module
    reloc({named(0, 0x11, "p3")});
    EXPECT_EQ(messages_, std::vector<unsigned>{2124});
    EXPECT_EQ(data(), Bytes{0});  // the previous module's data is untouched
}

}  // namespace
