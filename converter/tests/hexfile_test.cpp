#include "convtest.h"

namespace {

using DravinHexFiles = ConverterTest;

std::vector<uint8_t> counting(size_t n, uint8_t from = 0) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(from + i);
    return v;
}

TEST_F(DravinHexFiles, IntelProbe) {
    EXPECT_TRUE(ihex_probe(input(":00000001FF  \r\n")));
    EXPECT_FALSE(ihex_probe(input(":00000001FE\n")));  // checksum
    EXPECT_FALSE(ihex_probe(input(":0000001FF\n")));   // odd digit count
    EXPECT_FALSE(ihex_probe(input("S9030000FC\n")));
}

TEST_F(DravinHexFiles, IntelExtendedAddressAndEndRecord) {
    ihex_read(input(":020000040001F9\n"
                    ":020010001234A8\n"
                    ":0400000500000100F6\n"  // four data bytes: read as one 16-bit value, so the checksum fails
                    ":02002000567810\n"));
    ASSERT_EQ(db().blocks.size(), 1u);
    EXPECT_EQ(db().blocks[0].address, 0x10010u);
    EXPECT_EQ(db().blocks[0].bytes, (std::vector<uint8_t>{0x12, 0x34}));
    EXPECT_EQ(messages(), std::vector<unsigned>{636});

    db_reset();
    ihex_read(input(":0400000300001234B3\n:00000001FF\n:0100000000FF\n"));
    EXPECT_EQ(db().start_address, 0u);  // type 03 carries one value; the end record adds the word at 9
    EXPECT_TRUE(db().blocks.empty());   // records after the end are not read
}

TEST_F(DravinHexFiles, IntelDamagedRecordsStopTheReadingWithoutPartialData) {
    struct Case {
        const char *text;
        unsigned message;
    } cases[] = {
        {"0200000012345A\n", 635},       // no colon
        {":0400000012345A\n", 636},      // count longer than the line
        {":020000001234B9\n", 636},      // checksum
        {":0\n", 636},                   // cut in the count
    };
    for (const Case &c : cases) {
        db_reset();
        captured_messages().clear();
        EXPECT_EQ(ihex_read(input(c.text, "x.hex")), 0) << c.text;
        EXPECT_EQ(messages(), std::vector<unsigned>{c.message}) << c.text;
        EXPECT_TRUE(db().blocks.empty()) << c.text;
    }
}

TEST_F(DravinHexFiles, IntelWriterSplitsRecordsAndAddsExtendedAddresses) {
    auto forty = counting(40);
    db_add_data(0xFFF0, forty.data(), 40, 0);
    std::string out;
    ihex_write(out, "x.hex");
    EXPECT_EQ(out,
              ":10FFF000000102030405060708090A0B0C0D0E0F89\n"
              ":020000040001F9\n"
              ":10000000101112131415161718191A1B1C1D1E1F78\n"
              ":080010002021222324252627CC\n"
              ":00000001FF\n");
    // Read back: the same bytes at the same addresses.
    db_reset();
    EXPECT_EQ(ihex_read(input(out)), 1);
    db_finish();
    ASSERT_EQ(db().blocks.size(), 1u);
    EXPECT_EQ(db().blocks[0].address, 0xFFF0u);
    EXPECT_EQ(db().blocks[0].bytes, forty);
    EXPECT_TRUE(messages().empty()) << captured_messages();
}

TEST_F(DravinHexFiles, MotorolaRecordTypeFollowsTheAddress) {
    auto two = counting(2, 0xA0);
    db_add_data(0xFFFF, two.data(), 1, 0);
    db_add_data(0x10000, two.data(), 1, 0);
    db_add_data(0x1000000, two.data(), 2, 0);
    std::string out;
    s19_write(out, "x.s19");
    EXPECT_EQ(out, "S104FFFFA05D\nS205010000A059\nS30701000000A0A1B6\n");
}

TEST_F(DravinHexFiles, MotorolaReadIgnoresChecksumsAndStopsOnDamage) {
    EXPECT_TRUE(s19_probe(input("S00600004844521B\n")));
    EXPECT_FALSE(s19_probe(input("SX0600\n")));
    s19_read(input("S0030000FC\nS1051234AABB00\nS2060100201122FF\nS9031234B6\nS1051234CCDD00\n"));
    ASSERT_EQ(db().blocks.size(), 2u);
    EXPECT_EQ(db().blocks[0].address, 0x1234u);
    EXPECT_EQ(db().blocks[1].address, 0x10020u);
    EXPECT_EQ(db().start_address, 0x1234u);
    EXPECT_TRUE(messages().empty());

    for (const char *bad : {"S1091234AABB\n", "S1021234\n", "S1\n"}) {
        db_reset();
        captured_messages().clear();
        EXPECT_EQ(s19_read(input(bad)), 0) << bad;
        EXPECT_EQ(messages(), std::vector<unsigned>{3605}) << bad;
        EXPECT_TRUE(db().blocks.empty());
    }
}

}  // namespace
