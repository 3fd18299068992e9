/*
 * Checks how the phone book image is laid out and cleared. Speed dial slots of 79 bytes come first
 * and 204 directory slots of the same size follow, so the memory mode, which sets the number of
 * speed dial slots, also moves the directory. Clearing covers three copies of the image and the
 * attributes kept outside it.
 */
#include "engine/phone_book_area.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

TEST(PhoneBookDirectorySlot, PositionRangesAndGaps) {
    const struct {
        int position;
        int slot;
    } cases[] = {
        {101, 0},   {160, 59},  {201, 60},  {248, 107}, {301, 108},   {378, 185}, {601, 188},
        {616, 203}, {100, 255}, {161, 255}, {200, 255}, {249, 255},   {300, 255}, {379, 255},
        {600, 255}, {617, 255}, {0, 255},   {-1, 255},  {65535, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(PositionToDirectorySlot(c.position), c.slot) << c.position;
}

using PhoneBookAreaTest = ImageTest;

TEST_F(PhoneBookAreaTest, ClearEmptiesAllCopiesAndResetsAttributes) {
    // Non-zero filler makes any byte that the clearing misses visible.
    std::memset(g_phoneBook, 0x5A, PHONE_BOOK_IMAGE_SIZE);
    std::memset(g_phoneBookWorking, 0x5A, PHONE_BOOK_IMAGE_SIZE);
    std::memset(g_phoneBookStaging, 0x5A, PHONE_BOOK_IMAGE_SIZE);
    std::memset(SpeedDialAttributeTable, 0x77, sizeof(SpeedDialAttributeTable));
    std::memset(DataBlock142, 0x33, sizeof(DataBlock142));
    DataBlock143[0] = 0x44;  // a neighbour that must stay

    ClearPhoneBookImage();

    for (const uint8_t* copy : {&g_phoneBook[0], &g_phoneBookWorking[0], &g_phoneBookStaging[0]}) {
        size_t nonZero = 0;
        for (size_t i = 0; i < PHONE_BOOK_IMAGE_SIZE; ++i) nonZero += copy[i] != 0;
        EXPECT_EQ(nonZero, 0u);
    }
    for (size_t a = 0; a < records::SpeedDialAttributeTable.Count(); ++a) {
        for (size_t b = 0; b < records::SpeedDialAttributeTable.Size(); ++b) {
            // Byte 52 of each attribute record is reset to 1, not 0, so zeroing the whole table
            // would not be enough.
            ASSERT_EQ(records::SpeedDialAttributeTable[a][b], b == 52 ? 1 : 0) << a << " " << b;
        }
    }
    for (uint8_t b : DataBlock142) ASSERT_EQ(b, 0);
    EXPECT_EQ(DataBlock143[0], 0x44);
}

TEST_F(PhoneBookAreaTest, LayoutFollowsTheMemorySetting) {
    const struct {
        uint8_t mode;
        int slots;
        size_t directory;
    } cases[] = {{0, 10000, 790000}, {1, 10000, 790000}, {2, 1000, 79000},
                 {3, 10000, 790000}, {6, 1000, 79000},   {0xFE, 1000, 79000}};
    // Each listed mode whose low two bits are 2 gives 1000 slots, and the directory then starts at
    // 1000 * 79 = 79000.
    for (const auto& c : cases) {
        g_speedDialMemoryMode[0] = c.mode;
        EXPECT_EQ(SpeedDialSlotCount(), c.slots) << int(c.mode);
        EXPECT_EQ(ExtensionDirectoryStart(), c.directory) << int(c.mode);
        EXPECT_EQ(SpeedDialSlot(g_phoneBook, c.slots - 1), g_phoneBook + 79 * (c.slots - 1));
        EXPECT_EQ(SpeedDialSlot(g_phoneBook, c.slots), nullptr);
        EXPECT_EQ(SpeedDialSlot(g_phoneBook, -1), nullptr);
        EXPECT_EQ(DirectorySlot(g_phoneBookWorking, 203), g_phoneBookWorking + c.directory + 79 * 203);
        EXPECT_EQ(DirectorySlot(g_phoneBookWorking, 204), nullptr);
    }
}

}  // namespace
