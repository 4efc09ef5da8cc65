#include <cstring>

#include "convtest.h"

namespace {

using DravinByteOrder = ConverterTest;

TEST_F(DravinByteOrder, EveryWidthInBothOrders) {
    const uint8_t bytes[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    struct Case {
        int selector;
        uint16_t v16;
        uint32_t v32;
        uint64_t v64;
    } cases[] = {
        {0, 0x3412, 0x78563412, 0xF0DEBC9A78563412ull},
        {1, 0x1234, 0x12345678, 0x123456789ABCDEF0ull},
    };
    for (const Case &c : cases) {
        bo_set(c.selector);
        EXPECT_EQ(get16(bytes), c.v16) << c.selector;
        EXPECT_EQ(get32(bytes), c.v32) << c.selector;
        EXPECT_EQ(get64(bytes), c.v64) << c.selector;
        uint8_t out[8] = {};
        EXPECT_EQ(put16(out, c.v16), out + 2);
        EXPECT_EQ(0, std::memcmp(out, bytes, 2));
        EXPECT_EQ(put32(out, c.v32), out + 4);
        EXPECT_EQ(0, std::memcmp(out, bytes, 4));
        EXPECT_EQ(put64(out, c.v64), out + 8);
        EXPECT_EQ(0, std::memcmp(out, bytes, 8)) << c.selector;
    }
}

TEST_F(DravinByteOrder, Leb128) {
    struct Case {
        uint64_t value;
        std::vector<uint8_t> bytes;
    } unsigned_cases[] = {{2, {0x02}}, {127, {0x7F}}, {128, {0x80, 0x01}}, {624485, {0xE5, 0x8E, 0x26}}};
    for (const Case &c : unsigned_cases) {
        uint8_t buf[16];
        uint8_t *cur = buf;
        EXPECT_EQ(put_uleb128(cur, c.value), static_cast<int>(c.bytes.size()) - 1);
        EXPECT_EQ(std::vector<uint8_t>(buf, cur), c.bytes);
        const uint8_t *in = buf;
        EXPECT_EQ(get_uleb128(in, cur), c.value);
        EXPECT_EQ(in, cur);
    }
    struct SCase {
        int64_t value;
        std::vector<uint8_t> bytes;
    } signed_cases[] = {{-1, {0x7F}}, {64, {0xC0, 0x00}}, {-64, {0x40}}, {-129, {0xFF, 0x7E}}, {63, {0x3F}}};
    for (const SCase &c : signed_cases) {
        uint8_t buf[16];
        uint8_t *cur = buf;
        put_sleb128(cur, c.value);
        EXPECT_EQ(std::vector<uint8_t>(buf, cur), c.bytes) << c.value;
        const uint8_t *in = buf;
        EXPECT_EQ(get_sleb128(in, cur), c.value);
    }
    // A value cut short stops at the end of its buffer.
    const uint8_t cut[] = {0x80, 0x80};
    const uint8_t *in = cut;
    get_uleb128(in, cut + 2);
    EXPECT_EQ(in, cut + 2);
}

TEST_F(DravinByteOrder, HexDigitsAndTextHelpers) {
    EXPECT_EQ(hex_byte("fF"), 0xFFu);
    EXPECT_EQ(hex_byte("G0"), 0xFFFFu);
    EXPECT_EQ(hex_byte("0"), 0xFFFFu);  // the terminator is no digit
    EXPECT_EQ(hex_word("12aB"), 0x12ABu);
    EXPECT_EQ(find_nocase("main.OBJ", ".obj"), 4u);
    EXPECT_EQ(find_nocase("", "x"), std::string_view::npos);
    EXPECT_EQ(find_nocase("abc", "abcd"), std::string_view::npos);
    EXPECT_EQ(pathspec_apply("/a/b/a"), "/a/b/a");
    pathspec_set("/a", "C:");
    EXPECT_EQ(pathspec_apply("x/a/b/a"), "xC:/b/a");  // the first occurrence only
    EXPECT_EQ(pathspec_apply("/A/b"), "/A/b");        // letter case counts
    pathspec_set("", "");
}

}  // namespace
