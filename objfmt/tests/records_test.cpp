// Records written by the independent test builder and read back here, and
// the other way round; the bounded reader on broken framing.
#include <gtest/gtest.h>

#include <cstring>

#include "objbuilder.h"
#include "objfmt.h"

namespace {

std::vector<ObjRecord> parse(const objb::Bytes &bytes, RecStatus expect = RecStatus::End) {
    std::vector<ObjRecord> recs;
    EXPECT_EQ(rec_parse_all(bytes, recs), expect);
    return recs;
}

ByteOrder order_of(const objb::ByteOrder &o) {
    ByteOrder b{};
    std::memcpy(b.map4, o.map4.data(), 4);
    std::memcpy(b.map2, o.map2.data(), 2);
    return b;
}

}  // namespace

TEST(ObjFmtTables, NamesComeFromOneList) {
    for (unsigned t = 1; t <= REC_LAST; ++t) {
        EXPECT_STRNE(rec_type_name(t), "?");
        EXPECT_EQ(rec_type_of(rec_type_name(t)), t);
        EXPECT_STREQ(rec_type_name(t), objb::record_name(t));
    }
    EXPECT_STREQ(rec_type_name(0), "?");
    EXPECT_STREQ(rec_type_name(24), "?");
    EXPECT_STREQ(fninfo_name(FI_SIZES), "sizes");
    EXPECT_EQ(fninfo_name(0), nullptr);
    EXPECT_EQ(fninfo_name(10), nullptr);
    EXPECT_EQ(expr_operand(EXPR_PUSH), ExprOperand::U32);
    EXPECT_EQ(expr_operand(EXPR_TEXT), ExprOperand::Name);
    EXPECT_EQ(expr_operand(EXPR_RANGE), ExprOperand::None);
    EXPECT_EQ(expr_operand(24), ExprOperand::Invalid);
    EXPECT_FALSE(reloc_kind_valid(0xB2));
    EXPECT_FALSE(reloc_kind_valid(0xC1));
    EXPECT_TRUE(reloc_has_expression(0xF4));
    EXPECT_EQ(reloc_field_bytes(0xD9), 2u);  // 9 bits
    EXPECT_EQ(reloc_field_bytes(0x22), 2u);
    EXPECT_EQ(psect_flags_text(0x10 | 0x80 | 0x8), "global,abs,0x8");
    EXPECT_TRUE(sym_defines(0x10 | SYMKIND_COMMON));
    EXPECT_FALSE(sym_defines(SYMKIND_LABEL));
    EXPECT_TRUE(sym_references(SYM_FLAG_GLOBAL | SYMKIND_EXTERN));
}

TEST(ObjFmtByteOrder, FieldsInBothOrdersAndMixedMaps) {
    const uint8_t bytes[] = {1, 2, 3, 4};
    EXPECT_EQ(kBigEndian.get24(bytes), 1u * 65536 + 2 * 256 + 3);
    EXPECT_EQ(kLittleEndian.get24(bytes), 3u * 65536 + 2 * 256 + 1);
    EXPECT_EQ(kBigEndian.get32(bytes), 0x01020304u);
    EXPECT_EQ(kBigEndian.get16(bytes), 0x0102u);
    // A mixed order whose 3-byte field names position 3 never writes the fourth byte.
    ByteOrder mixed = {{1, 0, 3, 2}, {1, 0}};
    uint8_t field[4] = {0, 0, 0, 0xEE};
    mixed.put24(field, 0xABCDEF);
    EXPECT_EQ(field[3], 0xEE);
    for (const ByteOrder &o : {kLittleEndian, kBigEndian, mixed}) {
        uint8_t b[4];
        o.put32(b, 0x89ABCDEF);
        EXPECT_EQ(o.get32(b), 0x89ABCDEFu);
        o.put16(b, 0x1234);
        EXPECT_EQ(o.get16(b), 0x1234u);
        EXPECT_TRUE(o.valid());
    }
    EXPECT_FALSE((ByteOrder{{0, 0, 2, 3}, {0, 1}}.valid()));
    EXPECT_FALSE((ByteOrder{{0, 1, 2, 3}, {1, 1}}.valid()));
}

// Every record kind written by the builder reads back field for field.
TEST(ObjFmtRoundTrip, EveryRecordKindInBothOrders) {
    for (const objb::ByteOrder &bo : {objb::ByteOrder::little(), objb::ByteOrder::big()}) {
        const ByteOrder order = order_of(bo);
        objb::ObjModule m(bo);
        m.ident("QEL16", objb::Version{3, 5})
            .psect("text", 0x10)
            .text(0x1234, "text", {0xAA, 0xBB})
            .reloc(1, 0x22, "sym")
            .reloc(0, 0x31, objb::Expr().push(0x10203).sym("x").add())
            .sym("x", 0x89ABCDEF, 0x10, "text")
            .start(0x100, "text")
            .xpsect({.name = "data", .boundary = 0x40000, .align = 2, .selector = 3, .space = 1, .delta = 2, .cls = "RAM"})
            .segment("text", 0x10, 0x200, 5, 0x300)
            .xsym("y", 7, 0x10, 0x44, "data")
            .signat("_f", 0x1234)
            .fn_call("_a", "_b")
            .fn_sizes("_a", 3, 4)
            .fn_setlink(9, 10)
            .fnconf("cstack", "?a", "??a", 12)
            .segstart(0x10, "text")
            .psectlim("data", 0x7F)
            .listreloc("a.lfx", "a.lst")
            .listtext("line\n")
            .listfix({1, 2, 3, 4}, 1, 0x31, 4, objb::Expr().psect("text"))
            .condskip(objb::Expr().defined("z"))
            .reserve(1, 0x20, 0x10)
            .spacelim(1, 0xFFFF)
            .fngroup(2, "_g")
            .psectbound("text", 0x80, 0x10, 0x20)
            .end();
        const objb::Bytes bytes = m.bytes();
        auto recs = parse(bytes);
        std::vector<unsigned> types;
        for (auto &r : recs) types.push_back(r.type);
        EXPECT_EQ(types, (std::vector<unsigned>{7, 2, 1, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                                21, 22, 23, 6}));
        IdentInfo ident;
        ASSERT_TRUE(ident_parse(recs[0].body, ident));
        EXPECT_EQ(ident.order, order);
        EXPECT_EQ(ident.machine, "QEL16");
        EXPECT_EQ(ident.version(), 0x0305);
        EXPECT_EQ(ident_body(ident), std::vector<uint8_t>(recs[0].body.begin(), recs[0].body.end()));
        for (const ObjRecord &r : recs) {
            BodyCursor c(r.body.data(), static_cast<unsigned>(r.body.size()), order);
            switch (r.type) {
            case REC_TEXT:
                EXPECT_EQ(c.u32(), 0x1234u);
                EXPECT_STREQ(c.name(), "text");
                EXPECT_EQ(c.byte(), 0xAAu);
                break;
            case REC_RELOC: {
                EXPECT_EQ(c.u16(), 1u);
                EXPECT_EQ(c.byte(), 0x22u);
                EXPECT_EQ(c.name_string(), "sym");
                EXPECT_EQ(c.u16(), 0u);
                uint8_t type = static_cast<uint8_t>(c.byte());
                ASSERT_TRUE(reloc_has_expression(type));
                std::vector<int> ops;
                std::string sym;
                EXPECT_TRUE(expr_walk(c, [&](uint8_t op, const char *name) {
                    ops.push_back(op);
                    if (name) sym = name;
                }));
                EXPECT_EQ(ops, (std::vector<int>{3, 32, 4, 0}));
                EXPECT_EQ(sym, "x");
                break;
            }
            case REC_SYM:
                EXPECT_EQ(c.u32(), 0x89ABCDEFu);
                EXPECT_EQ(c.u16(), 0x10u);
                EXPECT_EQ(c.name_string(), "text");
                EXPECT_EQ(c.name_string(), "x");
                break;
            case REC_XPSECT:
                EXPECT_EQ(c.u32(), 0x40000u);
                EXPECT_EQ(c.u16(), 2u);
                EXPECT_EQ(c.u16(), 3u);
                break;
            case REC_SEGMENT:
                EXPECT_EQ(c.u32(), 0x10u);
                EXPECT_EQ(c.u32(), 0x200u);
                EXPECT_EQ(c.u16(), 5u);
                break;
            case REC_FNINFO: {
                FnInfoEntry e;
                ASSERT_EQ(fninfo_next(c, e), FnInfoStatus::Ok);
                EXPECT_EQ(e.code, FI_CALL);
                EXPECT_EQ(e.name2, "_b");
                ASSERT_EQ(fninfo_next(c, e), FnInfoStatus::Ok);
                EXPECT_EQ(e.name1, "_a");
                EXPECT_EQ(e.num1, 3u);
                EXPECT_EQ(e.num2, 4u);
                ASSERT_EQ(fninfo_next(c, e), FnInfoStatus::Ok);
                EXPECT_EQ(e.num1, 9u);
                EXPECT_EQ(e.num2, 10u);
                EXPECT_EQ(fninfo_next(c, e), FnInfoStatus::End);
                break;
            }
            case REC_FNCONF: {
                FnConfInfo f;
                ASSERT_TRUE(fnconf_parse(r.body, order, f));
                EXPECT_EQ(f.prefix2, "??a");
                EXPECT_TRUE(f.has_depth);
                EXPECT_EQ(f.depth, 12u);
                break;
            }
            case REC_LISTRELOC: {
                std::string fixup, listing;
                ASSERT_TRUE(listreloc_parse(r.body, fixup, listing));
                EXPECT_EQ(fixup, "a.lfx");
                EXPECT_EQ(listing, "a.lst");
                EXPECT_FALSE(listreloc_parse(r.body.first(4), fixup, listing));   // no NUL after the name
                break;
            }
            case REC_LISTFIX: {
                ListFixInfo f;
                ASSERT_TRUE(listfix_parse(r.body, f));
                EXPECT_EQ(std::vector<uint8_t>(f.area, f.area + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
                EXPECT_EQ(f.position, 1u);
                EXPECT_EQ(f.type, 0x31u);
                EXPECT_EQ(f.digits, 4u);
                const auto expr = r.body.subspan(ListFixInfo::kExprAt);
                EXPECT_EQ(listfix_body(order.get32(f.area), order, 1, 0x31, 4, expr),
                          std::vector<uint8_t>(r.body.begin(), r.body.end()));
                EXPECT_FALSE(listfix_parse(r.body.first(6), f));
                break;
            }
            case REC_RESERVE:
                EXPECT_EQ(c.byte(), 1u);
                EXPECT_EQ(c.u32(), 0x20u);
                EXPECT_EQ(c.u32(), 0x10u);
                break;
            default:
                break;
            }
            EXPECT_FALSE(c.short_read) << rec_type_name(r.type);
        }
    }
}

// What the writer produces, the builder's reader takes apart the same way.
TEST(ObjFmtRoundTrip, WriterPacksEntriesAndTheBuilderReadsThem) {
    std::vector<uint8_t> out;
    RecordWriter w(out);
    BodyBuilder ident(kBigEndian);
    ident.bytes({kBigEndian.map4, 4}).bytes({kBigEndian.map2, 2}).name("QEL14").u8(3).u8(10);
    ASSERT_TRUE(w.write(REC_IDENT, ident.data()));
    for (int k = 0; k < 40; ++k) {
        BodyBuilder e(kBigEndian);
        e.u32(k).u16(0x10).name("p").name(std::string(19, 'a') + char('A' + k % 26));
        ASSERT_TRUE(w.add_entry(REC_SYM, e.data()));
    }
    ASSERT_TRUE(w.write(REC_END, BodyBuilder().u16(0).data()));
    std::vector<objb::Record> recs;
    ASSERT_TRUE(objb::parse_records(out, recs));
    ASSERT_EQ(recs.size(), 5u);  // IDENT, SYM x3 (17 + 17 + 6 entries of 29 bytes), END
    EXPECT_EQ(recs[1].body.size(), 17u * 29u);
    EXPECT_EQ(recs[3].body.size(), 6u * 29u);
    EXPECT_EQ(objb::ByteOrder::big().get32(recs[3].body.data()), 34u);
    std::vector<uint8_t> too_long(510);
    EXPECT_FALSE(w.write(REC_TEXT, too_long));
    EXPECT_FALSE(w.add_entry(REC_SYM, too_long));
}

// Broken framing from a buffer and from a stream: the status, never a read
// past the data.
TEST(ObjFmtReader, BrokenFramingGivesItsStatus) {
    struct Case {
        const char *what;
        objb::Bytes bytes;
        RecStatus status;
        unsigned type, length;
    } cases[] = {
        {"empty", {}, RecStatus::End, 0, 0},
        {"short header", {5, 0}, RecStatus::ShortHeader, 0, 0},
        {"type 0", {1, 0, 0, 9}, RecStatus::BadType, 0, 1},
        {"type 24", {1, 0, 24, 9}, RecStatus::BadType, 24, 1},
        {"510 bytes", {0xFE, 1, 1}, RecStatus::TooLong, 1, 510},
        {"body past the end", {10, 0, 1, 1, 2}, RecStatus::ShortBody, 1, 10},
    };
    for (const Case &c : cases) {
        RecordReader in(c.bytes);
        RecBody body;
        RecStatus st = in.next_header();
        if (st == RecStatus::Ok) st = in.read_body(body);
        EXPECT_EQ(st, c.status) << c.what;
        EXPECT_EQ(in.type(), c.type) << c.what;
        EXPECT_EQ(in.length(), c.length) << c.what;
        EXPECT_LE(in.position(), c.bytes.size()) << c.what;
    }
    // 509 bytes are accepted; 512 only by a wide reader.
    objb::Bytes b509 = {0xFD, 1, 17};
    b509.resize(3 + 509, 'x');
    RecordReader ok(b509);
    RecBody body;
    ASSERT_EQ(ok.next_header(), RecStatus::Ok);
    ASSERT_EQ(ok.read_body(body), RecStatus::Ok);
    EXPECT_EQ(body.length, 509u);
    EXPECT_EQ(body.bytes[509], 0);
    EXPECT_EQ(ok.next_header(), RecStatus::End);
    objb::Bytes b512 = {0, 2, 17};
    b512.resize(3 + 512, 'x');
    RecordReader narrow(b512), wide(b512, REC_MAX_BODY_WIDE);
    EXPECT_EQ(narrow.next_header(), RecStatus::TooLong);
    EXPECT_EQ(narrow.next_header(), RecStatus::End);  // the long body is skipped whole
    EXPECT_EQ(wide.next_header(), RecStatus::Ok);
}

TEST(ObjFmtReader, StreamReaderStopsAtItsLimit) {
    objb::ObjModule a, b;
    a.ident().sym("x", 1, 0x10).end();
    b.ident().end();
    objb::Bytes both = a.bytes();
    objb::Bytes tail = b.bytes();
    both.insert(both.end(), tail.begin(), tail.end());
    std::FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(both.data(), 1, both.size(), f);
    std::rewind(f);
    // Cut the first module one byte short: its END body is then short.
    RecordReader in(f, a.bytes().size() - 1);
    RecBody body;
    std::vector<unsigned> types;
    RecStatus st;
    while ((st = in.next_header()) == RecStatus::Ok) {
        types.push_back(in.type());
        if ((st = in.read_body(body)) != RecStatus::Ok) break;
    }
    EXPECT_EQ(st, RecStatus::ShortBody);
    EXPECT_EQ(types, (std::vector<unsigned>{REC_IDENT, REC_SYM, REC_END}));
    EXPECT_EQ(std::ftell(f), static_cast<long>(a.bytes().size() - 1));
    std::fclose(f);
}

TEST(ObjFmtCursor, FieldsPastTheBodyReadAsZeroAndMarkItShort) {
    const uint8_t unended[] = {'a', 'b', 'c'};
    BodyCursor c(unended, 3, kLittleEndian);
    EXPECT_EQ(c.name_string(), "abc");
    EXPECT_TRUE(c.short_read);
    BodyCursor d(unended, 3, kLittleEndian);
    EXPECT_EQ(d.u32(), 0u);
    EXPECT_TRUE(d.short_read);
    EXPECT_TRUE(d.at_end());
    const uint8_t fninfo[] = {5, 'f', 0, 1, 0, 0};
    BodyCursor e(fninfo, sizeof fninfo, kLittleEndian);
    FnInfoEntry entry;
    EXPECT_EQ(fninfo_next(e, entry), FnInfoStatus::Short);
    const uint8_t bad[] = {10, 'f', 0};
    BodyCursor g(bad, sizeof bad, kLittleEndian);
    EXPECT_EQ(fninfo_next(g, entry), FnInfoStatus::BadCode);
    EXPECT_EQ(entry.code, 10u);
    const uint8_t expr[] = {3, 1, 2};
    BodyCursor h(expr, sizeof expr, kLittleEndian);
    EXPECT_FALSE(expr_walk(h, [](uint8_t, const char *) {}));
}
