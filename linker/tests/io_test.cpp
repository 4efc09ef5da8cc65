// The object-file layer: byte order, the output record buffer, the pending
// TEXT record and the raw binary image.
#include <gtest/gtest.h>

#include <cstring>

#include "alert.h"
#include "io.h"
#include "linktest.h"
#include "objbuilder.h"

namespace {

class IoTest : public ::testing::Test {
protected:
    void SetUp() override {
        alert_set_limit(100000);
        io_reset();
        out_ = std::tmpfile();
        ASSERT_TRUE(out_);
        io_set_output(out_, "out.obj");
    }
    void TearDown() override {
        if (io_output()) io_finish_output();
        std::fclose(out_);
        io_reset();
    }
    // Everything written so far.
    objb::Bytes written() {
        std::fflush(out_);
        long size = std::ftell(out_);
        std::fseek(out_, 0, SEEK_END);
        long end = std::ftell(out_);
        objb::Bytes b(static_cast<size_t>(end));
        std::rewind(out_);
        size_t got = std::fread(b.data(), 1, b.size(), out_);
        b.resize(got);
        std::fseek(out_, size, SEEK_SET);
        return b;
    }
    std::vector<objb::Record> records() {
        std::vector<objb::Record> r;
        EXPECT_TRUE(objb::parse_records(written(), r));
        return r;
    }
    static RecBody text_body(uint32_t address, const char *psect, const objb::Bytes &data) {
        objb::Bytes b;
        objb::ByteOrder::little().put32(b, address);
        b.insert(b.end(), psect, psect + std::strlen(psect) + 1);
        b.insert(b.end(), data.begin(), data.end());
        RecBody body;
        body.length = static_cast<unsigned>(b.size());
        std::memcpy(body.bytes, b.data(), b.size());
        return body;
    }
    FILE *out_ = nullptr;
};

TEST(ByteOrderTest, FieldsOfEveryWidthInBothOrders) {
    struct Case {
        ByteOrder order;
        uint32_t v16, v24, v32;
        uint32_t round24;  // 0x0A0B0C written and read back as a 3-byte field
    } cases[] = {
        {kLittleEndian, 0x0201, 0x030201, 0x04030201, 0x0A0B0C},
        {{{3, 2, 1, 0}, {1, 0}}, 0x0102, 0x010203, 0x01020304, 0x0A0B0C},
        // A mixed order: 3-byte fields use entries 1 to 3, of which the
        // position 3 lies outside the field.
        {{{1, 0, 3, 2}, {1, 0}}, 0x0102, 0x030001, 0x03040102, 0x0A000C},
    };
    for (const Case &c : cases) {
        io_set_byte_order(c.order);
        // Exact-size buffers: a read past the field would be caught.
        std::vector<uint8_t> b2{1, 2}, b3{1, 2, 3}, b4{1, 2, 3, 4};
        EXPECT_EQ(get16(b2.data()), c.v16);
        EXPECT_EQ(get24(b3.data()), c.v24);
        EXPECT_EQ(get32(b4.data()), c.v32);
        std::vector<uint8_t> w2(2), w4(4);
        put16(w2.data(), c.v16);
        put32(w4.data(), c.v32);
        EXPECT_EQ(w2, b2);
        EXPECT_EQ(w4, b4);
        std::vector<uint8_t> w3{9, 9, 9};
        put24(w3.data(), 0x0A0B0C);
        EXPECT_EQ(get24(w3.data()), c.round24);
    }
    io_set_byte_order(kLittleEndian);
    EXPECT_TRUE(byte_order_valid({{3, 2, 1, 0}, {1, 0}}));
    EXPECT_FALSE(byte_order_valid({{0, 1, 1, 3}, {0, 1}}));
    EXPECT_FALSE(byte_order_valid({{0, 1, 2, 3}, {0, 7}}));
}

TEST(BodyCursorTest, NeverReadsPastTheBody) {
    RecBody body;
    const char text[] = {'a', 'b', 0, 'c', 'd'};  // the second name has no NUL
    std::memcpy(body.bytes, text, sizeof text);
    body.length = sizeof text;
    LinkCursor cur(body);
    EXPECT_STREQ(cur.name(), "ab");
    EXPECT_FALSE(cur.short_read);
    EXPECT_STREQ(cur.name(), "cd");
    EXPECT_TRUE(cur.short_read);
    EXPECT_TRUE(cur.at_end());
    EXPECT_EQ(cur.u32(), 0u);
}

TEST_F(IoTest, BufferPacksEntriesOfOneTypeUpTo509Bytes) {
    uint8_t entry[100] = {};
    for (int k = 0; k < 6; ++k) rec_add(REC_SYM, entry, sizeof entry);  // 5 fit a record
    rec_add(REC_SIGNAT, entry, 10);                                   // another type flushes
    rec_flush();
    auto r = records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].type, REC_SYM);
    EXPECT_EQ(r[0].body.size(), 500u);
    EXPECT_EQ(r[1].body.size(), 100u);
    EXPECT_EQ(r[2].type, REC_SIGNAT);

    testing::internal::CaptureStderr();
    EXPECT_EQ(rec_begin(REC_SYM, REC_MAX_BODY + 1), nullptr);
    EXPECT_EQ(message_numbers(testing::internal::GetCapturedStderr()), std::vector<unsigned>{2102});
}

TEST_F(IoTest, RelocFollowsItsTextEvenAfterBufferedSymbols) {
    ASSERT_TRUE(text_load(text_body(0x20, "code", {1, 2, 3, 4})));
    uint8_t sym[12] = {};
    rec_add(REC_SYM, sym, sizeof sym);
    text_pending().end_mark = 2;  // a relocated field ends at byte 2
    uint8_t reloc[8] = {};
    rec_add(REC_RELOC, reloc, sizeof reloc);
    rec_flush();
    text_flush_all();
    auto r = records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].type, REC_SYM);
    EXPECT_EQ(r[1].type, REC_TEXT);
    EXPECT_EQ(r[1].body, (objb::Bytes{0x20, 0, 0, 0, 'c', 'o', 'd', 'e', 0, 1, 2}));
    EXPECT_EQ(r[2].type, REC_RELOC);
    EXPECT_EQ(r[3].type, REC_TEXT);  // the rest continues at its own address
    EXPECT_EQ(r[3].body, (objb::Bytes{0x22, 0, 0, 0, 'c', 'o', 'd', 'e', 0, 3, 4}));
    EXPECT_EQ(text_pending().written_count, 4u);
}

TEST_F(IoTest, SymbolsOnlyKeepsSymbolsAndWholeRecords) {
    io_configure({true, false, 0});
    uint8_t e[8] = {};
    ASSERT_TRUE(text_load(text_body(0, "code", {1, 2})));
    for (unsigned type : {REC_PSECT, REC_SYM, REC_RELOC, REC_XSYM, REC_SIGNAT, REC_SEGMENT}) rec_add(type, e, 8);
    rec_flush();
    text_flush_all();
    rec_write(REC_END, 2, e);
    std::vector<unsigned> types;
    for (const auto &rec : records()) types.push_back(rec.type);
    EXPECT_EQ(types, (std::vector<unsigned>{REC_SYM, REC_XSYM, REC_SIGNAT, REC_END}));
}

TEST_F(IoTest, SuppressedOutputWritesNothing) {
    io_suppress_output();
    uint8_t e[4] = {};
    rec_write(REC_END, 2, e);
    rec_add(REC_SYM, e, 4);
    rec_flush();
    EXPECT_TRUE(written().empty());
}

TEST_F(IoTest, BinaryImageHoldsTextAtItsAddresses) {
    io_configure({false, true, 0x100});
    testing::internal::CaptureStderr();
    ASSERT_TRUE(text_load(text_body(0x104, "code", {0xA, 0xB, 0xC})));
    text_flush_all();
    ASSERT_TRUE(text_load(text_body(0x100, "code", {1, 2})));
    text_flush_all();
    ASSERT_TRUE(text_load(text_body(0xF0, "code", {7})));  // below the base
    text_flush_all();
    EXPECT_EQ(message_numbers(testing::internal::GetCapturedStderr()), std::vector<unsigned>{989});
    EXPECT_EQ(written(), (objb::Bytes{1, 2, 0, 0, 0xA, 0xB, 0xC}));
}

TEST_F(IoTest, TextShorterThanItsHeaderIsRefused) {
    RecBody body;
    const char b[] = {0, 0, 0, 0, 'l', 'o', 'n', 'g'};  // name without its NUL
    std::memcpy(body.bytes, b, sizeof b);
    body.length = sizeof b;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(text_load(body));
    text_flush_all();
    EXPECT_EQ(message_numbers(testing::internal::GetCapturedStderr()), std::vector<unsigned>{516});
    EXPECT_TRUE(written().empty());
}

}  // namespace
