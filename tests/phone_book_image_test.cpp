/*
 * Checks how extension numbers map to directory slots and terminal indexes, and what clearing the
 * phone book leaves behind. The two mappings are plain functions tested without a fixture; they
 * number the same extensions differently, so a slot must not be used as an index. The clearing
 * test works on global tables, which is why it runs in a fixture that resets state first.
 */
#include "phonebook/phone_book_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "phonebook/speed_dial.h"
#include "tests/support/image_fixture.h"

namespace {

class PhoneBookImageTest : public ImageTest {
protected:
    // Overriding SetUp replaces the base version, so that one has to be called by hand.
    void SetUp() override {
        ImageTest::SetUp();
        ResetSpeedDialState();
    }
};

// Slots run on across the gaps between the number ranges: 160 is slot 59 and 201 is slot 60. Only
// 601 skips ahead, to 188, leaving 186 and 187 unused here. 255 means no slot.
TEST(PhoneBookDirectorySlot, PositionRangesAndGaps) {
    const struct {
        int position;
        int slot;
    } cases[] = {
        {101, 0},   {160, 59},  {201, 60},  {248, 107}, {301, 108}, {378, 185}, {601, 188}, {616, 203},
        {100, 255}, {161, 255}, {200, 255}, {249, 255}, {300, 255}, {379, 255}, {600, 255}, {617, 255},
        {0, 255},   {-1, 255},  {65535, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(PositionToDirectorySlot(c.position), c.slot) << c.position;
}

// Indexes do not follow number order: 157 to 160 come after 248, as 105 to 108. So 201 has index
// 57 but slot 60.
TEST(PhoneBookTerminalIndex, MapsBothWays) {
    const struct {
        uint8_t index;
        uint16_t extension;
    } cases[] = {{1, 101},   {56, 156},  {57, 201},  {104, 248},
                 {105, 157}, {108, 160}, {109, 301}, {186, 378}};
    for (const auto& c : cases) {
        EXPECT_EQ(TerminalIndexToExtension(c.index), c.extension) << int(c.index);
        EXPECT_EQ(ExtensionToTerminalIndex(c.extension), c.index) << c.extension;
        EXPECT_EQ(LookupTerminalIndex(c.extension), c.index) << c.extension;
    }
    // 0 stands for no index, and 601 gets it too although it has a directory slot.
    for (uint16_t e : {0, 100, 161, 200, 249, 300, 379, 601, 65535}) {
        EXPECT_EQ(ExtensionToTerminalIndex(e), 0) << e;
        EXPECT_EQ(LookupTerminalIndex(e), 0) << e;
    }
    for (int i : {0, 187, 255}) EXPECT_EQ(TerminalIndexToExtension(static_cast<uint8_t>(i)), 0) << i;
    // Every index 1-186 round-trips, and the extensions are all distinct.
    for (int i = 1; i <= 186; ++i) {
        EXPECT_EQ(ExtensionToTerminalIndex(TerminalIndexToExtension(static_cast<uint8_t>(i))), i);
    }
}

TEST_F(PhoneBookImageTest, ClearEmptiesAllCopiesAndResetsAttributes) {
    // Non-zero fill makes any byte that the clearing misses show up.
    std::memset(g_phoneBook, 0x5A, PHONE_BOOK_IMAGE_SIZE);
    std::memset(g_phoneBookWorking, 0x5A, PHONE_BOOK_IMAGE_SIZE);
    std::memset(g_phoneBookStaging, 0x5A, PHONE_BOOK_IMAGE_SIZE);
    std::memset(SpeedDialAttributeTable, 0x77, sizeof(SpeedDialAttributeTable));
    std::memset(DataBlock142, 0x33, sizeof(DataBlock142));
    DataBlock143[0] = 0x44;  // a neighbour that must stay
    g_extensionUsageIndex[0].entry[0] = 7;
    g_extensionUsageIndex[0].count = 1;

    ClearPhoneBookImage();

    for (const uint8_t* copy : {&g_phoneBook[0], &g_phoneBookWorking[0], &g_phoneBookStaging[0]}) {
        size_t nonZero = 0;
        for (size_t i = 0; i < PHONE_BOOK_IMAGE_SIZE; ++i) nonZero += copy[i] != 0;
        EXPECT_EQ(nonZero, 0u);
    }
    // The table holds 10000 records of 56 bytes, and a cleared record is not all zero: its byte 52
    // is 1, for record 2 at offset 164.
    for (size_t a = 0; a < 10000; ++a) {
        for (size_t b = 0; b < 56; ++b) {
            ASSERT_EQ(SpeedDialAttributeTable[56 * a + b], b == 52 ? 1 : 0) << a << " " << b;
        }
    }
    for (uint8_t b : DataBlock142) ASSERT_EQ(b, 0);
    EXPECT_EQ(DataBlock143[0], 0x44);
    // An empty usage entry is -1, so zeroing this index would not be enough.
    EXPECT_EQ(g_extensionUsageIndex[0].entry[0], -1);
    EXPECT_EQ(g_extensionUsageIndex[0].count, 0);
}

}  // namespace
