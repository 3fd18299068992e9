#include "engine/factory_defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/bit_fields.h"
#include "engine/system_image.h"
#include "tests/support/byte_runs.h"
#include "tests/support/image_fixture.h"

namespace {

uint16_t Word(const uint8_t* p) { return LoadWord(p); }

// The fixture's image has been through the cold start.
using FactoryDefaultsTest = ImageTest;

TEST_F(FactoryDefaultsTest, PositionsOneFiftySevenToOneSixtyAreTheirOwnKindOfPort) {
    const uint8_t* p104 = records::PortTable52[103];
    const uint8_t* p105 = records::PortTable52[104];
    const uint8_t* p109 = records::PortTable52[108];
    for (size_t b : {0, 1, 47}) {
        EXPECT_NE(p105[b], p104[b]) << b;
        EXPECT_NE(p105[b], p109[b]) << b;
    }
    EXPECT_NE(records::PortTable12[104][0], records::PortTable12[103][0]);
    EXPECT_NE(records::PortTable12[104][0], records::PortTable12[108][0]);
    // Port 105's default extension number is 157.
    EXPECT_EQ(records::ExtensionNumberTable[104][0], 0x15);
    EXPECT_EQ(records::ExtensionNumberTable[104][1], 0x70);
}

TEST_F(FactoryDefaultsTest, ExtensionNumbersFollowThePositions) {
    struct Case {
        int port;
        uint8_t b0, b1;  // dial-digit nibbles, "0" as 0xA
    };
    for (const Case c : {Case{1, 0x1A, 0x10},
                         {56, 0x15, 0x60},
                         {57, 0x2A, 0x10},
                         {104, 0x24, 0x80},
                         {108, 0x16, 0xA0},
                         {129, 0x3A, 0x10},
                         {206, 0x37, 0x80}}) {
        const uint8_t* rec = records::ExtensionNumberTable[c.port - 1];
        EXPECT_EQ(rec[0], c.b0) << "port " << c.port;
        EXPECT_EQ(rec[1], c.b1) << "port " << c.port;
    }
    // Ports without a position have no number.
    for (int port = 109; port <= 248; ++port) {
        if (port >= 129 && port <= 206) continue;
        const uint8_t* rec = records::ExtensionNumberTable[port - 1];
        EXPECT_EQ(rec[0], 0) << port;
        EXPECT_EQ(rec[1], 0) << port;
    }
}

TEST_F(FactoryDefaultsTest, TimerGroupTwoDiffersFromGroupOneOnlyInSlotTwelve) {
    const uint8_t* g1 = records::WordTable032[0];
    const uint8_t* g2 = records::WordTable032[16];
    for (size_t i = 0; i < 16 * 12; ++i) {
        if (i == 12 * 12 + 2 || i == 12 * 12 + 3) continue;
        EXPECT_EQ(g1[i], g2[i]) << i;
    }
    EXPECT_EQ(Word(g1 + 12 * 12 + 2), 52);
    EXPECT_EQ(Word(g2 + 12 * 12 + 2), 60);
    // Groups 3 and 4 are the same table; slots 0, 14 and 15 stay empty.
    EXPECT_EQ(0, std::memcmp(records::WordTable032[32], records::WordTable032[48], 16 * records::WordTable032.Size()));
    for (size_t g = 0; g < 4; ++g)
        for (size_t slot : {0, 14, 15})
            EXPECT_TRUE(AllBytesAre(records::WordTable032[g * 16 + slot], records::WordTable032.Size(), 0));
}

TEST_F(FactoryDefaultsTest, CodeOptionTableHoldsTwoInByteOneAndOneElsewhere) {
    for (size_t b = 0; b < sizeof CodeOptionTable; ++b) EXPECT_EQ(CodeOptionTable[b], b == 1 ? 2 : 1) << b;
}

TEST_F(FactoryDefaultsTest, EncodingsOfDigitsWordsAndAddresses) {
    // Dial digits high nibble first, "0" as 0xA, an odd count ends in nibble 0.
    const uint8_t* dial = records::DialEntryTable64[1];  // 1890990
    EXPECT_EQ(std::vector<uint8_t>(dial, dial + 5), (std::vector<uint8_t>{0x18, 0x9A, 0x99, 0xA0, 0x00}));
    const uint8_t* entry = records::DialEntryTable4A[6];  // 999 with the value 4
    EXPECT_EQ(std::vector<uint8_t>(entry, entry + 4), (std::vector<uint8_t>{0x04, 0x99, 0x90, 0x00}));
    const uint8_t* rec17 = records::DialEntryTable20[17];  // value 10, 070, 30/40/52, 10
    EXPECT_EQ(rec17[0], 10);
    EXPECT_EQ(rec17[1], 0xA7);
    EXPECT_EQ(rec17[2], 0xA0);
    EXPECT_EQ(Word(rec17 + 8), 30);
    EXPECT_EQ(Word(rec17 + 10), 40);
    EXPECT_EQ(Word(rec17 + 12), 52);
    EXPECT_EQ(rec17[14], 10);

    // IPv4 addresses first octet first; numbers least significant byte first.
    EXPECT_EQ(std::vector<uint8_t>(AddressSettingsA + 12, AddressSettingsA + 16),
              (std::vector<uint8_t>{192, 168, 1, 100}));
    EXPECT_EQ(Word(AddressSettingsA + 1536), 8070);
    EXPECT_EQ(Word(AddressSettingsB + 22), 55080);
    EXPECT_EQ(AddressSettingsD[99], 126);
    EXPECT_EQ(Word(AddressSettingsD + 166), 60002);
    EXPECT_EQ(Word(OptionBlock130 + 16), 700);

    // Ports 1-104 hold 50000 + their position number.
    EXPECT_EQ(Word(records::PortAddressTable[0] + 6), 50101);
    EXPECT_EQ(Word(records::PortAddressTable[55] + 6), 50156);
    EXPECT_EQ(Word(records::PortAddressTable[56] + 6), 50201);
    EXPECT_EQ(Word(records::PortAddressTable[103] + 6), 50248);
    EXPECT_EQ(Word(records::PortAddressTable[104] + 6), 0);
}

TEST_F(FactoryDefaultsTest, RecordFormulasAndRepeatedRecords) {
    for (size_t r = 0; r < 16; ++r) {
        EXPECT_EQ(records::GroupRecordTable16[r][12], r / 8);
        EXPECT_EQ(records::GroupRecordTable16[r][13], r % 8);
        EXPECT_EQ(records::GroupRecordTable20[r][17], r);
    }
    // The second half of OptionBlock034 repeats the first.
    EXPECT_EQ(0, std::memcmp(OptionBlock034, OptionBlock034 + 36, 36));
    // Every dial list record; only record 1 has byte 0 set.
    for (size_t r = 0; r < 15; ++r) {
        const uint8_t* rec = records::DialListTable[r];
        EXPECT_EQ(rec[0], r == 0 ? 0x20 : 0);
        EXPECT_EQ(rec[262], 0x0B);
        EXPECT_EQ(rec[266], 0x01);
    }
    // Week time records 1-15 have every entry marked; record 0 and 16 do not.
    EXPECT_TRUE(AllBytesAre(records::WeekTimeTable[0], records::WeekTimeTable.Size(), 0));
    EXPECT_EQ(records::WeekTimeTable[15][216 + 6], 0x01);  // the last entry of record 15
    EXPECT_TRUE(AllBytesAre(records::WeekTimeTable[16], records::WeekTimeTable.Size(), 0));
    // OptionBlock080 every 44 bytes from 74.
    for (size_t b = 74; b <= 470; b += 44) EXPECT_EQ(OptionBlock080[b], 0x20) << b;
    // The second array of LooseGroupBytesH (bytes 16-30) holds 1 in every
    // entry; the first array and the unused byte 15 between them stay 0.
    for (size_t b = 0; b < sizeof LooseGroupBytesH; ++b) EXPECT_EQ(LooseGroupBytesH[b], b >= 16 ? 1 : 0) << b;
}

TEST_F(FactoryDefaultsTest, ForceDecidesWhetherAStoredDialNumberIsKept) {
    ZeroSystemDataImage();
    SetDefaultDialNumber(0);  // nothing stored yet: the default goes in
    EXPECT_EQ(DialEntryTable3[28], 0xA3);
    EXPECT_EQ(DialEntryTable3[32], 0x78);

    DialEntryTable3[28] = 0x99;
    SetDefaultDialNumber(0);
    EXPECT_EQ(DialEntryTable3[28], 0x99);
    SetDefaultDialNumber(1);
    EXPECT_EQ(DialEntryTable3[28], 0xA3);
    EXPECT_EQ(DialEntryTable3[33], 0);  // ten digits, no end nibble, nothing after them
}

TEST_F(FactoryDefaultsTest, FixUpFillsOnlyFieldsThatAreZero) {
    ZeroSystemDataImage();
    records::OptionBlock085[2][10] = 0x33;
    SetBits20(5, &CodeOptionTable[7]);
    CodeOptionTable[8] = 0xF8;  // bits 2-0 are 0, the rest is kept
    SetHighNibble(7, records::NumberedTable4[3] + 2);
    records::PortAddressTable[105][4] = 0x77;

    FixUpDefaults();

    EXPECT_EQ(records::OptionBlock085[2][10], 0x33);
    EXPECT_EQ(records::OptionBlock085[3][10], 0x5A);
    EXPECT_EQ(records::OptionBlock085[3][1], 0x02);
    EXPECT_EQ(records::OptionBlock085[3][12], 0x01);
    EXPECT_EQ(CodeOptionTable[7], 5);
    EXPECT_EQ(CodeOptionTable[8], 0xF9);
    EXPECT_EQ(CodeOptionTable[1], 2);
    EXPECT_EQ(GetHighNibble(records::NumberedTable4[3] + 2), 7);
    EXPECT_EQ(GetHighNibble(records::NumberedTable4[1] + 2), 1);
    EXPECT_EQ(GetHighNibble(records::NumberedTable4[4] + 2), 2);
    EXPECT_EQ(records::NumberedTable4[0][3], 0);  // records 0-1 keep byte 3
    EXPECT_EQ(records::NumberedTable4[2][3], 2);
    EXPECT_EQ(records::PortAddressTable[105][4], 0);  // always cleared
    EXPECT_EQ(AddressSettingsB[29], 1);
    EXPECT_EQ(AddressSettingsB[115], 0x44);
    EXPECT_EQ(OptionBlock007[14], 0x10);
}

// Every token of every default row and dial list is sound, in every build.
TEST(FactoryDefaultTokensTest, EveryTokenOfTheDefaultsIsSound) {
    const std::vector<std::string> problems = FactoryDefaultProblems();
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST(FactoryDefaultTokensTest, EachMalformedTokenIsReported) {
    struct Case {
        const char* values;
        size_t faults;
    };
    const Case cases[] = {
        {"0:E0 9E FF*9 16:90 =65535 '0312 192.168.1.1", 0},  // every kind, well formed
        {"=65536", 1},                                       // word too large
        {"=12x", 1},
        {"'03a5", 1},      // not a dial digit
        {"192.168.1", 1},  // three octets
        {"1.2.3.256", 1},  // octet too large
        {"1.2.3.4.5", 1},
        {"G0", 1},  // not hex
        {"e0", 1},  // hex is upper case
        {"A", 1},   // half a byte
        {"AB*3x", 1},
        {"0:AA 31:BB", 0},    // the last byte of the area
        {"0:AA 32:BB", 1},    // beyond the 32-byte area
        {"0:AA*40", 1},       // one fault for the whole run
        {"G0 =99999 7:", 2},  // a bare move is fine
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultValueTextProblems(c.values, 32).size(), c.faults) << c.values;
}

}  // namespace
