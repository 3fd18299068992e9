/*
 * Writes extension entries into the phone-book image through the store call, then checks them both
 * by loading them back and by looking at the raw bytes of `g_phoneBook`. A row and a position
 * select a 79-byte slot, and the first byte of `g_speedDialMemoryMode` decides where the slots
 * begin, so it has to be set before a store or load. The tests cover that addressing, the refusals
 * outside it, and the cleaning and cutting of number, reading and name.
 */
#include "phonebook/extension_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/image_fixture.h"
#include "tests/support/sjis_literal.h"

namespace {

class ExtensionDirectoryTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        // Mode 1 puts the directory at 790000, the base that the offsets below are counted from.
        // Tests that switch to the 990 layout change this global.
        g_speedDialMemoryMode[0] = 1;
    }
};

// Copies bytes without adding a terminator, so reading the fields back as strings relies on a new
// entry starting out zeroed.
ExtensionDirectoryEntry Ext(const std::string& number, const std::string& reading, const std::string& name) {
    ExtensionDirectoryEntry e;
    std::memcpy(e.Number(), number.data(), std::min<size_t>(number.size(), 25));
    std::memcpy(e.Reading(), reading.data(), std::min<size_t>(reading.size(), 21));
    std::memcpy(e.Name(), name.data(), std::min<size_t>(name.size(), 21));
    return e;
}

struct Fields {
    std::string number, reading, name;
};

// The entry is filled with "x", "y" and "z" beforehand, so a field that the load leaves alone
// shows up as its filler instead of passing for an empty one.
Fields Load(uint16_t position) {
    ExtensionDirectoryEntry e = Ext("x", "y", "z");
    LoadExtensionDirectoryEntry(0, position, e);
    return {e.Number(), e.Reading(), e.Name()};
}

uint8_t Store(uint16_t position, ExtensionDirectoryEntry e) { return StoreExtensionDirectoryEntry(0, position, e); }

TEST_F(ExtensionDirectoryTest, PositionsAndTheirSlots) {
    // Slots run on across the gaps between position ranges: 160 is slot 59 and 201 is slot 60.
    // Between 378 (slot 185) and 601 (slot 188), however, two slots are skipped.
    const struct {
        uint16_t position;
        int slot;
    } cases[] = {{101, 0}, {160, 59}, {248, 107}, {378, 185}, {601, 188}, {616, 203}};
    for (const auto& c : cases) {
        std::string number = "9";
        number += std::to_string(c.position % 1000);
        ASSERT_EQ(Store(c.position, Ext(number, "", "")), 1) << c.position;
        // The leading 9 tells the stored number from the cold-start one: position 101 starts out
        // as "101" and is stored here as "9101", which just fits the four characters kept.
        EXPECT_EQ(g_phoneBook[790000 + 79 * c.slot], '9') << c.position;
        EXPECT_EQ(Load(c.position).number, number) << c.position;
    }
    // Neighbours of the valid ranges and the two extremes of `uint16_t`. A refused load must also
    // empty the entry, not just return 0.
    for (uint16_t p : {100, 161, 250, 379, 600, 617, 0, 65535}) {
        EXPECT_EQ(Store(p, Ext("1", "a", "b")), 0) << p;
        ExtensionDirectoryEntry out = Ext("1", "a", "b");
        EXPECT_EQ(LoadExtensionDirectoryEntry(0, p, out), 0) << p;
        EXPECT_EQ(std::string(out.Number()), "") << p;
        EXPECT_EQ(std::string(out.Name()), "") << p;
    }
    // The 990 layout places the directory at 79,000.
    g_speedDialMemoryMode[0] = SPEED_DIAL_MEMORY_990;
    ASSERT_EQ(Store(201, Ext("7", "", "")), 1);
    EXPECT_EQ(g_phoneBook[79000 + 79 * 60], '7');
}

TEST_F(ExtensionDirectoryTest, RowsOf186SlotsBehindTheDirectory) {
    // A row is 186 * 79 = 14694 bytes. Row 127 at slot 185 ends exactly at 128 * 14694, the end of
    // the area, while position 601 is slot 188 and would pass it.
    const struct {
        uint8_t mode;
        uint16_t row, position;
        long offset;  // -1: refused
    } cases[] = {
        {1, 1, 101, 790000 + 14694},
        {1, 1, 616, 790000 + 14694 + 79 * 203},
        {1, 127, 378, 790000 + 127 * 14694 + 79 * 185},  // the area's last slot
        {1, 127, 601, -1},                               // would run past the area
        {1, 128, 101, -1},
        {SPEED_DIAL_MEMORY_990, 1, 101, 79000 + 14694},
        {SPEED_DIAL_MEMORY_990, 128, 101, -1},
    };
    for (const auto& c : cases) {
        g_speedDialMemoryMode[0] = c.mode;
        ExtensionDirectoryEntry e = Ext("42", "", "n");
        EXPECT_EQ(StoreExtensionDirectoryEntry(c.row, c.position, e), c.offset >= 0 ? 1 : 0)
            << c.row << " " << c.position;
        ExtensionDirectoryEntry out = Ext("x", "y", "z");
        EXPECT_EQ(LoadExtensionDirectoryEntry(c.row, c.position, out), c.offset >= 0 ? 1 : 0) << c.row;
        if (c.offset < 0) {
            EXPECT_STREQ(out.Number(), "") << c.row << " " << c.position;
            continue;
        }
        // Three bytes are compared so that the terminator after "42" is checked too.
        EXPECT_EQ(std::memcmp(g_phoneBook + c.offset, "42", 3), 0) << c.row << " " << c.position;
        EXPECT_STREQ(out.Number(), "42");
        EXPECT_STREQ(out.Name(), "n");
    }
    // Row 0, the extension directory, keeps its cold-start number.
    g_speedDialMemoryMode[0] = 1;
    EXPECT_EQ(Load(101).number, "101");
}

TEST_F(ExtensionDirectoryTest, NumberRules) {
    // The number is cut at a blank before commas become blanks: "12 3" loses its tail, yet "1,2"
    // keeps the blank made from its comma. A leading blank therefore leaves nothing.
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {{"12 3", "12"}, {"1,2", "1 2"}, {"123456", "1234"}, {"", ""}, {" 12", ""}};
    for (const auto& c : cases) {
        ASSERT_EQ(Store(101, Ext(c.given, "", "")), 1);
        EXPECT_EQ(Load(101).number, c.stored) << c.given;
    }
    // A stored 'c' ends the loaded number.
    std::memcpy(g_phoneBook + 790000, "12c4", 4);
    EXPECT_EQ(Load(101).number, "12");
}

TEST_F(ExtensionDirectoryTest, NameAndReadingCuts) {
    const struct {
        std::string name;
        std::string stored;
    } names[] = {
        {"abcdefghijkl", "abcdefghij"},      // 12 bytes → 10
        {"abcdefghi\x93\x63", "abcdefghi"},  // 田 would be split at 10
        {"\x93\x63\x92\x86\x8F\xA4\x93\x58\x95\x5C", "\x93\x63\x92\x86\x8F\xA4\x93\x58\x95\x5C"},  // 5 characters
        {"a<b>c,d\"e\\", "a b c d e "},
        {"abcdefgh\x82", "abcdefgh "},  // a lone lead byte
    };
    for (const auto& c : names) {
        ASSERT_EQ(Store(102, Ext("102", "", c.name)), 1);
        EXPECT_EQ(Load(102).name, c.stored) << c.name;
    }
    ASSERT_EQ(Store(102, Ext("102", "ｱｲｳｴｵｶｷｸｹｺｻ"_sjis, "")), 1);
    EXPECT_EQ(Load(102).reading, "ｱｲｳｴｵｶｷｸｹｺ"_sjis);
    ASSERT_EQ(Store(102, Ext("102", "a,b<c", "")), 1);
    EXPECT_EQ(Load(102).reading, "a b c");
}

TEST_F(ExtensionDirectoryTest, UnusableReadingKeepsThePreviousOne) {
    ASSERT_EQ(Store(301, Ext("301", "ﾔﾏﾀﾞ"_sjis, "山田"_sjis)), 1);
    // The bad byte lies beyond the ten bytes kept but within the twelve examined, so the whole
    // reading is rejected. The store still returns 1 and replaces number and name.
    ASSERT_EQ(Store(301, Ext("3011", "abcdefghij\x85", "川"_sjis)), 1);  // 0x85 is the 11th byte
    Fields f = Load(301);
    EXPECT_EQ(f.number, "3011");
    EXPECT_EQ(f.reading, "ﾔﾏﾀﾞ"_sjis);
    EXPECT_EQ(f.name, "川"_sjis);
    // A bad byte past the first 12 is never looked at; the cut drops it.
    ASSERT_EQ(Store(301, Ext("301", "abcdefghijkl\x85", "")), 1);
    EXPECT_EQ(Load(301).reading, "abcdefghij");
}

}  // namespace
