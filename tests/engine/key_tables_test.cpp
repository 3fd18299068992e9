/*
 * Pins down how a code assigned to a telephone key becomes the key's type, key code and feature
 * flag, and how a key's former function is undone. The first two tests call plain lookups. The
 * KeyDataTest cases write into a telephone's key record and read it back through the getters or
 * straight from its bytes. A feature flag is one byte in that record and holds a value belonging
 * to the key that carries the feature, so replacing a function has to touch both the key and the
 * flags.
 */
#include "engine/key_tables.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

class KeyDataTest : public ImageTest {
protected:
    void SetUp() override { ImageTest::SetUp(); }
};

// Returns a copy, not a view, so a snapshot taken before the calls can be compared with the table
// after them.
std::vector<uint8_t> KeyTableBytes() {
    return std::vector<uint8_t>(std::begin(TelephoneKeyTable), std::end(TelephoneKeyTable));
}

// Indexes the record without a check. TelephoneKeyRecordOf() gives null for telephone 129, so pass
// only telephones that have a record.
uint8_t FeatureFlag(int terminal, int feature) { return TelephoneKeyRecordOf(terminal)[FEATURE_FLAG_BASE + feature]; }

TEST(KeyLabelTablesTest, FeatureIndexOfCodes) {
    std::vector<int> withFlag;
    for (int code = 0; code < 1000; ++code) {
        uint16_t f = FeatureIndexOfCode(code);
        if (f != 0) {
            // Codes are plain decimal numbers here, and a code with a feature yields its last two
            // digits: 805 gives 5.
            EXPECT_EQ(f, code % 100) << code;
            withFlag.push_back(code);
        }
    }
    std::vector<int> expected;
    // Both ends are included. Ranges must be added in ascending order, because the two vectors are
    // compared element by element.
    auto add = [&](int a, int b) {
        for (int c = a; c <= b; ++c) expected.push_back(c);
    };
    add(1, 48);
    add(801, 815);
    add(831, 846);
    add(850, 858);
    add(861, 888);
    add(899, 899);
    add(901, 915);
    add(920, 923);
    add(927, 927);
    add(932, 932);
    add(934, 935);
    add(938, 952);
    add(963, 969);
    add(972, 972);
    add(975, 979);
    add(981, 990);
    add(992, 996);
    add(998, 999);
    EXPECT_EQ(withFlag, expected);
    EXPECT_EQ(FeatureIndexOfCode(-1), 0);
    EXPECT_EQ(FeatureIndexOfCode(1000), 0);
}

TEST(KeyLabelTablesTest, KeyClassTable) {
    struct Case {
        int key, keyClass, flag;
    };
    // In the rows for keys 1 to 24 the flag value is 127 + key, such as 12 giving 139; the later
    // rows follow no such step.
    for (Case c : std::vector<Case>{{1, 20, 128},
                                    {12, 31, 139},
                                    {13, 36, 140},
                                    {16, 39, 143},
                                    {17, 44, 144},
                                    {24, 55, 151},
                                    {25, 16, 154},
                                    {27, 18, 156},
                                    {28, 12, 152},
                                    {29, 13, 157},
                                    {30, 14, 159},
                                    {31, 15, 153},
                                    {32, 19, 158},
                                    {33, 0, 255},
                                    {35, 0, 255},
                                    {36, 255, 255},
                                    {0, 255, 255},
                                    {37, 255, 255}}) {
        EXPECT_EQ(KeyClassOf(c.key).keyClass, c.keyClass) << c.key;
        EXPECT_EQ(KeyClassOf(c.key).flagValue, c.flag) << c.key;
    }
}

TEST_F(KeyDataTest, SetKeyFromCodeTypesAndFlags) {
    struct Case {
        uint16_t code;
        uint8_t type, keyCode;
        int feature;
    };
    // Codes are BCD here. The type is normally the hundreds digit in the high nibble over 12 in
    // the low one: 0x0805 gives 8 * 16 + 12 = 140. The key code keeps the last two digits as BCD,
    // so feature 25 goes with key code 0x25.
    const std::vector<Case> cases = {
        {0x0805, 140, 0x05, 5},                       // FAX 05: flag 5
        {0x0025, 12, 0x25, 25},                       // outside line 25
        {0x0049, 12, 0x49, 0},                        // no such line: no flag
        {0x0105, 28, 0x05, 0},                        // 1xx: voice-mail type, no flag of its own
        {0x0705, 124, 0x05, 0},                       // message keys set no flag
        {0x0922, 156, 0x22, 22}, {0x0972, 28, 3, 0},  // 972, 975, 976 become voice-mail keys 3, 6, 7
        {0x0975, 28, 6, 0},      {0x0976, 28, 7, 0},
        {0x0977, 156, 0x77, 77}, {0x1000, 12, 0x00, 0},  // 1000 and above count as 0
        {0x00A0, 12, 0x00, 0},                           // not BCD: as 0
    };
    for (const Case& c : cases) {
        ResetImageForTest();
        // Starts at the flag base so that flags[f] is feature f. The copy must reach index 99,
        // which the loop below reads.
        std::vector<uint8_t> flags(TelephoneKeyRecordOf(5) + FEATURE_FLAG_BASE, TelephoneKeyRecordOf(5) + 173);
        if (c.feature != 0) flags[c.feature] = KeyClassOf(2).flagValue;
        uint16_t used = SetKeyFromCode(5, 2, c.code);
        EXPECT_EQ(GetTelephoneKeyType(5, 2), c.type) << std::hex << c.code;
        EXPECT_EQ(GetTelephoneKeyCode(5, 2), c.keyCode) << std::hex << c.code;
        EXPECT_EQ(used, (c.code >= 0x1000 || c.code == 0x00A0) ? 0 : c.code) << std::hex << c.code;
        // Only the code's own feature flag changes.
        for (int f = 1; f <= 99; ++f)
            EXPECT_EQ(FeatureFlag(5, f), flags[f]) << std::hex << c.code << " flag " << std::dec << f;
    }
}

TEST_F(KeyDataTest, ClearKeyAssignmentClearsTheOldFlag) {
    // A voice-mail key 3 stands for code 922.
    uint8_t* record = TelephoneKeyRecordOf(7);
    SetTelephoneKey(7, 4, KEY_TYPE_VOICE_MAIL, 3);
    record[FEATURE_FLAG_BASE + 22] = 0x99;
    record[FEATURE_FLAG_BASE + 23] = 0x99;
    // The flag is cleared although 0x99 was planted by hand, and the neighbouring flag shows that
    // nothing else is touched.
    EXPECT_EQ(ClearKeyAssignment(7, 4), 4);
    EXPECT_EQ(record[FEATURE_FLAG_BASE + 22], 0);
    EXPECT_EQ(record[FEATURE_FLAG_BASE + 23], 0x99);
    EXPECT_EQ(GetTelephoneKeyType(7, 4), 12);
    EXPECT_EQ(GetTelephoneKeyCode(7, 4), 0);

    // Keys of classes 12, 13 and 15 clear bytes 151, 153 and 152.
    struct Case {
        int key, byte;
    };
    for (Case c : std::vector<Case>{{28, 151}, {29, 153}, {31, 152}}) {
        // All three bytes are set again for each key, so clearing a wrong one or more than one
        // shows up.
        record[151] = record[152] = record[153] = 1;
        ClearKeyAssignment(7, c.key);
        for (int b = 151; b <= 153; ++b) EXPECT_EQ(record[b], b == c.byte ? 0 : 1) << c.key << " " << b;
    }
}

TEST_F(KeyDataTest, StoreKeyAssignmentReplacesTheOldFunction) {
    StoreKeyAssignment(3, 1, 0x0805);
    EXPECT_EQ(FeatureFlag(3, 5), 128);
    EXPECT_EQ(StoreKeyAssignment(3, 1, 0x0025), 0x0025);
    // The flag of the old code 805 has to go before the key is reused, or feature 5 would still
    // point to key 1.
    EXPECT_EQ(FeatureFlag(3, 5), 0);
    EXPECT_EQ(FeatureFlag(3, 25), 128);
    EXPECT_EQ(GetTelephoneKeyType(3, 1), 12);
    EXPECT_EQ(GetTelephoneKeyCode(3, 1), 0x25);
}

TEST_F(KeyDataTest, StoreKeyAssignmentKeepsOneTouchBoxAndSpeedDialKeysOnCodeZero) {
    for (uint8_t type : {uint8_t(10), uint8_t(13), uint8_t(0x1B), uint8_t(0xCB)}) {
        SetTelephoneKey(2, 9, type, 0x42);
        // For these types code 0 leaves the key alone and returns the type's low nibble: 0xCB
        // gives 11.
        EXPECT_EQ(StoreKeyAssignment(2, 9, 0), type & 0x0F);
        EXPECT_EQ(GetTelephoneKeyType(2, 9), type);
        EXPECT_EQ(GetTelephoneKeyCode(2, 9), 0x42);
    }
    // Any other code replaces them.
    SetTelephoneKey(2, 9, 10, 0x42);
    StoreKeyAssignment(2, 9, 0x0001);
    EXPECT_EQ(GetTelephoneKeyType(2, 9), 12);
    EXPECT_EQ(GetTelephoneKeyCode(2, 9), 0x01);
}

TEST_F(KeyDataTest, OutOfRangeTelephonesAndKeysChangeNothing) {
    const auto before = KeyTableBytes();
    // Key records exist for telephones 1 to 128 only, so 186 is refused here although it is a
    // valid terminal index.
    for (int t : {0, 129, 186, -1}) {
        EXPECT_EQ(StoreKeyAssignment(t, 1, 0x0805), 0);
        EXPECT_EQ(ClearKeyAssignment(t, 1), 0);
        EXPECT_EQ(SetKeyFromCode(t, 1, 0x0805), 0);
    }
    for (int k : {0, 37, 255}) {
        EXPECT_EQ(StoreKeyAssignment(1, k, 0x0805), 0);
        EXPECT_EQ(ClearKeyAssignment(128, k), 0);
    }
    EXPECT_EQ(KeyTableBytes(), before);
    EXPECT_EQ(TelephoneKeyRecordOf(129), nullptr);
    EXPECT_EQ(GetTelephoneKeyType(1, 37), 0);

    // The last telephone and key are in range.
    StoreKeyAssignment(128, 36, 0x0001);
    EXPECT_EQ(GetTelephoneKeyCode(128, 36), 0x01);
}

}  // namespace
