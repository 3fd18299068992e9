/*
 * Reads web items as text from two sources. The first fixture points the item reader at a zeroed
 * buffer, sets single bytes in it and compares the text that comes back, including cut text and
 * refused indexes. The second leaves that region unset and checks items 27 and 28 against the
 * reply of command 099, and item 34 against bytes it has written into the image.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/executor.h"
#include "engine/system_image.h"
#include "engine/terminal_line.h"
#include "tests/support/image_fixture.h"
#include "web/web_items.h"

namespace {

// A synthetic area that every item reads while the test runs.
class WebItemRegion : public ::testing::Test {
protected:
    // The reader keeps this pointer, so m_region must not be resized during a test, and TearDown
    // takes the pointer back before the vector is destroyed.
    void SetUp() override { SetWebItemRegion(m_region.data(), m_region.size()); }
    void TearDown() override { SetWebItemRegion(nullptr, 0); }

    // The returned count alone sets the length of the string, no terminator is needed. room must
    // not exceed the 64 bytes of out.
    std::string Text(int item, std::vector<uint16_t> values, size_t room = 32) {
        char out[64] = {};
        size_t n = GetWebItemText(item, values.data(), static_cast<int>(values.size()), out, room);
        return std::string(out, n);
    }

    std::vector<uint8_t> m_region = std::vector<uint8_t>(4096, 0);
};

struct ItemCase {
    const char* what;
    int item;
    std::vector<uint16_t> values;
    std::vector<std::pair<size_t, uint8_t>> bytes;  // region bytes set before the read
    std::string text;
};

TEST_F(WebItemRegion, ReadsEachKindOfField) {
    // Item 44 counts its second value from 1: {1, 9} means bit 8, and bytes 30-31 hold 0x0100, so
    // the text is "1". Items 27 and 28 with n = 2 share byte 24 + 48 + 16 = 88: 0x43 has bit 6 set
    // and 3 in bits 0-1. The expected name of item 19 is split into two literals because a B
    // straight after \xCE would be read as part of the hex escape.
    const ItemCase cases[] = {
        {"35: byte n", 35, {3}, {{3, 1}}, "1"},
        {"35: index outside 0-7", 35, {8}, {{8, 1}}, ""},
        {"37: bit n of byte 100", 37, {2}, {{100, 0x04}}, "1"},
        {"37: another bit of that byte", 37, {1}, {{100, 0x04}}, "0"},
        {"44: bit 8 of the two-byte field, first byte high", 44, {1, 9}, {{30, 0x01}, {31, 0x00}}, "1"},
        {"44: second entry, bit 0", 44, {2, 1}, {{70, 0x00}, {71, 0x01}}, "1"},
        {"27: bit 6 of byte 24 + 24 n + 16", 27, {2}, {{88, 0x43}}, "1"},
        {"28: bits 0-1 of the same byte", 28, {2}, {{88, 0x43}}, "3"},
        {"34: byte 180 + 180 n + 175", 34, {1}, {{535, 4}}, "4"},
        {"45: first alternative", 45, {1, 1, 2}, {{36, 5}}, "5"},
        {"45: second alternative", 45, {2, 2, 3}, {{74, 6}}, "6"},
        {"45: no alternative takes 3", 45, {1, 3, 1}, {}, ""},
        {"54: position 115 in the second run", 54, {115}, {{192 + 24 + 3, 5}}, "5"},
        {"54: position 120 in the third run", 54, {120}, {{288 + 36 + 3, 2}}, "2"},
        {"54: position 121 is in no run", 54, {121}, {}, ""},
        {"59: position 101, zero-padded", 59, {101}, {{20, 7}}, "007"},
        {"14: dial digits, A written as 0, up to the empty nibble", 14, {3}, {{24, 0x12}, {25, 0xA3}}, "1203"},
        {"14: dial digits stop inside a byte", 14, {0}, {{0, 0x45}, {1, 0x60}}, "456"},
        {"19: name with 0x80 0xF0",
         19,
         {2},
         {{16, 'A'}, {17, 0x80}, {18, 0xF0}, {19, 'B'}},
         "A\x81\xCE"
         "B"},
        {"6: no levels", 6, {1}, {{0, 1}}, ""},
        {"57: the walk ends on an index level", 57, {101, 1}, {{0, 1}}, ""},
        {"58: the walk ends on an index level", 58, {101, 1}, {{24, 1}}, ""},
        {"73: a descriptor without levels", 73, {1}, {}, ""},
        {"74: outside the table", 74, {1}, {}, ""},
        {"9: an empty entry", 9, {1}, {}, ""},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer lasts for the whole table, so bytes of the case before must be cleared.
        std::fill(m_region.begin(), m_region.end(), 0);
        for (auto [offset, value] : c.bytes) m_region[offset] = value;
        EXPECT_EQ(Text(c.item, c.values), c.text);
    }
}

TEST_F(WebItemRegion, CutsTheTextToTheRoom) {
    // Room counts characters only: "007" in a room of 2 gives "00", with nothing held back for a
    // terminator.
    m_region[20] = 7;
    EXPECT_EQ(Text(59, {101}, 2), "00");
    m_region[24] = 0x12;
    m_region[25] = 0x34;
    EXPECT_EQ(Text(14, {3}, 3), "123");
    EXPECT_EQ(Text(59, {101}, 0), "");
}

TEST_F(WebItemRegion, AnIndexThatWouldLeaveTheRegionReadsNothing) {
    SetWebItemRegion(m_region.data(), 64);
    // Item 14 has 8 bytes per entry: entry 7 covers bytes 56-63 and just fits, entry 8 would start
    // at byte 64.
    m_region[56] = 0x11;
    EXPECT_EQ(Text(14, {7}), "11");  // the last whole entry
    EXPECT_EQ(Text(14, {8}), "");
    EXPECT_EQ(Text(14, {65535}), "");
    EXPECT_EQ(Text(34, {0}), "");  // byte 355 lies outside 64 bytes
}

TEST_F(WebItemRegion, ResolvesAddressAndBitPosition) {
    WebItemContext c;
    const uint16_t values[] = {1, 15};
    ASSERT_EQ(ResolveWebItem(44, values, 2, c), 1);
    EXPECT_EQ(c.address, m_region.data() + 30);
    EXPECT_EQ(c.fieldLength, 2u);
    EXPECT_EQ(c.bitWidth, 1u);
    // Value 15 counts from 1, hence position 14 within the two-byte field.
    EXPECT_EQ(c.bitPosition, 14u);
    EXPECT_EQ(ResolveWebItem(44, values, 0, c), 0);
    EXPECT_EQ(ResolveWebItem(44, nullptr, 2, c), 0);
}

// In the image, items 27 and 28 read the byte of the group records whose
// bits command 099 shows (bit 6, then bits 1-0), and item 34 byte 175 of the
// dial records; every other item answers an empty text.
class PlacedWebItems : public ImageTest {};

TEST_F(PlacedWebItems, ReadTheirBytesOfTheImage) {
    for (int group = 1; group <= 8; ++group) {
        // Odd groups get bit 6 = 1 and low bits 1, even groups 0 and 2, so a read of the
        // neighbouring group or of the wrong bits shows up.
        GroupRecordTable24[24 * group + 16] = static_cast<uint8_t>(group % 2 ? 0x41 : 0x02);
        DialRecordTable180[180 * group + 175] = static_cast<uint8_t>(group);
    }
    char out[8];
    for (uint16_t n = 0; n <= 7; ++n) {
        SCOPED_TRACE(n);
        char show[16];
        // Items count groups from 0, the command from 1: n = 0 belongs to group 01.
        std::snprintf(show, sizeof show, "*099%02d#", n + 1);
        const char* reply = ExecuteCommandText(PAGE_READ_TERMINAL, show);
        ASSERT_NE(reply, nullptr);
        // "099=GG-B,LLc": bit 6 and bits 1-0 of the group's byte 16.
        const std::string shown(reply);
        const size_t dash = shown.find('-');
        ASSERT_NE(dash, std::string::npos) << shown;
        // The item call is an argument, so out is filled before the string copies from it.
        EXPECT_EQ(std::string(out, GetWebItemText(27, &n, 1, out, sizeof out)), shown.substr(dash + 1, 1));
        EXPECT_EQ(std::string(out, GetWebItemText(28, &n, 1, out, sizeof out)), shown.substr(dash + 3, 1));
        EXPECT_EQ(std::string(out, GetWebItemText(34, &n, 1, out, sizeof out)), std::to_string(n + 1));
    }
    const uint16_t eight = 8;  // outside the index range 0-7
    EXPECT_EQ(GetWebItemText(27, &eight, 1, out, sizeof out), 0u);
    const uint16_t three = 3;
    for (int item = 0; item < WEB_ITEM_COUNT; ++item) {
        if (item == 27 || item == 28 || item == 34) continue;
        EXPECT_EQ(GetWebItemText(item, &three, 1, out, sizeof out), 0u) << item;
    }
}

}  // namespace
