// Strict Intel HEX reading: the data of whole records only, and the first
// fault with its line.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ihex.h"

namespace {

struct Read {
    IhexResult result;
    std::map<uint32_t, uint8_t> bytes;
};

Read read(const std::string &text) {
    Read r;
    r.result = ihex_read(text, [&](uint32_t address, const uint8_t *bytes, unsigned count) {
        for (unsigned i = 0; i < count; ++i) r.bytes[address + i] = bytes[i];
    });
    return r;
}

}  // namespace

TEST(Ihex, DataOfEveryAddressForm) {
    // Type-04 and type-02 upper addresses, a start address record, lower-case
    // digits, CR LF, blank lines; nothing after the end record is read.
    const Read r = read(":020000040001F9\r\n:02FFFE00abcd89\n\n:0400000300001234B3\n:020000021000EC\n"
                        ":010005007783\n:00000001FF\nrest");
    EXPECT_EQ(r.result.fault, IhexFault::NONE);
    EXPECT_EQ(r.bytes, (std::map<uint32_t, uint8_t>{{0x1FFFE, 0xAB}, {0x1FFFF, 0xCD}, {0x10005, 0x77}}));
    const Read top = read(":02000004FFFFFC\n:01FFFF0012EF\n:00000001FF\n");
    EXPECT_EQ(top.result.fault, IhexFault::NONE);
    EXPECT_EQ(top.bytes, (std::map<uint32_t, uint8_t>{{0xFFFFFFFF, 0x12}}));
}

TEST(Ihex, TheFirstFaultAndItsLine) {
    struct Case {
        const char *name;
        std::string text;
        IhexFault fault;
        unsigned line;
    };
    const Case cases[] = {
        {"checksum", ":0100000001FF\n:00000001FF\n", IhexFault::RECORD, 1},
        {"digit", ":0100000001FE\n:010000000GFE\n", IhexFault::RECORD, 2},
        {"odd digits", ":0100000001FE0\n", IhexFault::RECORD, 1},
        {"count", ":0200000001FD\n", IhexFault::RECORD, 1},
        {"short", ":00000001\n", IhexFault::RECORD, 1},
        {"no colon", "0100000001FE\n", IhexFault::RECORD, 1},
        {"type 06", ":0100000601F8\n:00000001FF\n", IhexFault::RECORD, 1},
        {"end with data", ":0100000101FD\n", IhexFault::RECORD, 1},
        {"past 32 bits", ":02000004FFFFFC\n:02FFFF001234BA\n:00000001FF\n", IhexFault::ADDRESS, 2},
        {"no end", ":0100000001FE\n", IhexFault::NO_END, 1},
        {"empty", "", IhexFault::NO_END, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const IhexResult r = read(c.text).result;
        EXPECT_EQ(r.fault, c.fault);
        EXPECT_EQ(r.line, c.line);
    }
}
