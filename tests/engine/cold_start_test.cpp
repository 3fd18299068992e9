#include "engine/cold_start.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/bit_fields.h"
#include "engine/phone_book_area.h"
#include "engine/system_image.h"
#include "tests/support/byte_runs.h"
#include "tests/support/image_fixture.h"

namespace {

constexpr uint8_t DIRT = 0x5C;

void DirtyWholeImage() {
    ImageGuardsLifted lifted;
    std::memset(static_cast<void*>(&g_image), DIRT, sizeof g_image);
}

// The bytes of every block of types 0-2, in directory order.
std::vector<uint8_t> SnapshotSettingsBlocks() {
    std::vector<uint8_t> bytes;
    for (int e = 0; e < BlockTypeRanges[3].first; ++e)
        bytes.insert(bytes.end(), BlockArea(e), BlockArea(e) + BlockDirectory[e].length);
    return bytes;
}

uint16_t Word(const uint8_t* p) { return LoadWord(p); }

std::string DirectoryNumber(PhoneBookCopy& copy, int slot) {
    const char* p = reinterpret_cast<const char*>(DirectorySlot(copy, slot));
    return std::string(p, strnlen(p, 5));
}

using ColdStartTest = ImageTest;

TEST_F(ColdStartTest, ClearsExactlyTheBlocksOfTheType) {
    for (int type = 0; type <= 4; ++type) {
        DirtyWholeImage();
        ClearBlocksOfType(static_cast<uint8_t>(type));
        for (int e = 0; e < BLOCK_DIRECTORY_SIZE; ++e) {
            const uint8_t expected = BlockTypeOfEntry(e) == type && type < 3 ? 0 : DIRT;
            EXPECT_TRUE(AllBytesAre(BlockArea(e), BlockDirectory[e].length, expected))
                << "type " << type << " entry " << e;
        }
        EXPECT_EQ(UserHeaderFields[0], DIRT);  // loose areas are never part of a block
    }
    ResetImageForTest();
}

TEST_F(ColdStartTest, FromADirtiedImageTheBlocksReachTheirFactoryState) {
    ZeroSystemDataImage();
    ColdStartImage();
    const std::vector<uint8_t> factory = SnapshotSettingsBlocks();

    DirtyWholeImage();
    ColdStartImage();
    EXPECT_TRUE(factory == SnapshotSettingsBlocks());
    // Type 3 is not cleared, but the slot table is then set to "no card".
    EXPECT_TRUE(AllBytesAre(SlotCardTableA, sizeof SlotCardTableA, 0xFF));
    EXPECT_TRUE(AllBytesAre(SlotCardTableB, sizeof SlotCardTableB, 0xFF));

    // Lines 1-248 are reset and marked not in use; line 249 is left alone.
    for (int t = 1; t <= 248; ++t) {
        const uint8_t* line = reinterpret_cast<const uint8_t*>(TerminalLineOf(t));
        EXPECT_EQ(line[0], 163) << t;
        EXPECT_TRUE(AllBytesAre(line + 1, 79, 0)) << t;
    }
    EXPECT_TRUE(AllBytesAre(reinterpret_cast<const uint8_t*>(TerminalLineOf(249)), 80, DIRT));

    // The first 96 bytes of the first key input block, nothing more.
    EXPECT_TRUE(AllBytesAre(KeyInputBlock, 96, 0));
    EXPECT_TRUE(AllBytesAre(KeyInputBlock + 96, sizeof KeyInputBlock - 96, DIRT));

    EXPECT_TRUE(AllBytesAre(UserHeaderFields, sizeof UserHeaderFields, ' '));
    EXPECT_EQ(Word(AddressSettingsA + 58), 8080);
    // The staging copy is not given directory numbers.
    EXPECT_EQ(DirectoryNumber(g_phoneBookWorking, 56), "157");
    EXPECT_NE(DirectoryNumber(g_phoneBookStaging, 56), "157");
    ResetImageForTest();
}

TEST_F(ColdStartTest, TerminalTwoFortyNineAndTheMarkersOnAFreshImage) {
    EXPECT_TRUE(AllBytesAre(reinterpret_cast<const uint8_t*>(TerminalLineOf(249)), 80, 0));
    const uint8_t marker[4] = {0x00, 0x5A, 0xA5, 0xFF};
    EXPECT_EQ(0, std::memcmp(ImageStateMarker, marker, 4));
    EXPECT_EQ(0, std::memcmp(ImageStateMarkerB, marker, 4));
    EXPECT_EQ(g_speedDialMemoryMode[0], 1);
    EXPECT_EQ(OptionBlock126[0], 1);
}

TEST_F(ColdStartTest, DefaultKeyLayoutOfEveryTelephone) {
    for (size_t t = 0; t < 128; ++t) {
        const uint8_t* rec = records::TelephoneKeyTable[t];
        EXPECT_EQ(rec[70], 12) << t;  // key 36: no assignment, code 0x36
        EXPECT_EQ(rec[71], 0x36) << t;
        EXPECT_EQ(rec[18], 12) << t;  // key 10: code 0x10
        EXPECT_EQ(rec[19], 0x10) << t;
        EXPECT_EQ(rec[72], 0x80) << t;
        EXPECT_EQ(rec[107], 0xA3) << t;
        EXPECT_TRUE(AllBytesAre(rec + 108, 44, 0)) << t;
        EXPECT_EQ(rec[419], 0xA4);
        EXPECT_EQ(rec[422], 0xA7);
        const uint8_t* tel = records::TelephoneTable16[t];
        EXPECT_EQ(tel[10], 9);
        EXPECT_EQ(tel[13], 0x17);
        EXPECT_EQ(tel[14], 0x1C);
    }
    EXPECT_TRUE(AllBytesAre(records::TelephoneTable16[128], records::TelephoneTable16.Size(), 0));
}

TEST_F(ColdStartTest, DirectorySlotsHoldTheirPositionNumbers) {
    struct Case {
        int slot;
        const char* number;
    };
    for (const Case c :
         {Case{0, "101"}, {56, "157"}, {59, "160"}, {60, "201"}, {107, "248"}, {108, "301"}, {185, "378"}}) {
        EXPECT_EQ(DirectoryNumber(g_phoneBook, c.slot), c.number) << c.slot;
        EXPECT_EQ(DirectoryNumber(g_phoneBookWorking, c.slot), c.number) << c.slot;
        EXPECT_EQ(DirectoryNumber(g_phoneBookStaging, c.slot), "") << c.slot;
        // Only the number field and its NUL are written.
        EXPECT_TRUE(AllBytesAre(DirectorySlot(g_phoneBook, c.slot) + 4, DIRECTORY_ENTRY_SIZE - 4, 0));
    }
    // Slots 186-203 (unused and the 6xx positions) get no entry.
    for (int slot = 186; slot < DIRECTORY_SLOT_COUNT; ++slot)
        EXPECT_TRUE(AllBytesAre(DirectorySlot(g_phoneBook, slot), DIRECTORY_ENTRY_SIZE, 0)) << slot;
    // The speed-dial part of the phone book is empty.
    EXPECT_TRUE(AllBytesAre(g_phoneBook, DIRECTORY_START_FOUR_DIGIT, 0));
}

}  // namespace
