#include "phonebook/speed_dial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/phone_book_area.h"
#include "phonebook/record_text.h"
#include "platform/sjis.h"
#include "tests/support/image_fixture.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/speed_dial_packing.h"

namespace {

class SpeedDialTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        g_speedDialMemoryMode[0] = 1;
    }
};

SpeedDialRecord Rec(const std::string& number, const std::string& reading = "", const std::string& name = "",
                    const std::string& usage = "", const std::string& group = "", uint8_t lineGroup = 0) {
    SpeedDialRecord r;
    std::memcpy(r.Number(), number.data(), std::min<size_t>(number.size(), 25));
    std::memcpy(r.Reading(), reading.data(), std::min<size_t>(reading.size(), 21));
    std::memcpy(r.Name(), name.data(), std::min<size_t>(name.size(), 21));
    std::memcpy(r.Usage(), usage.data(), std::min<size_t>(usage.size(), 4));
    std::memcpy(r.Group(), group.data(), std::min<size_t>(group.size(), 3));
    r.LineGroup() = lineGroup;
    return r;
}

struct Loaded {
    std::string number, reading, name, usage, group;
    char lineGroup;
};

Loaded Fields(const SpeedDialRecord& r) {
    return {std::string(r.Number(), strnlen(r.Number(), 25)), std::string(r.Reading(), strnlen(r.Reading(), 21)),
            std::string(r.Name(), strnlen(r.Name(), 21)),     std::string(r.Usage(), strnlen(r.Usage(), 4)),
            std::string(r.Group(), strnlen(r.Group(), 3)),    static_cast<char>(r.LineGroup())};
}

Loaded Load(uint16_t n) {
    SpeedDialRecord r;
    LoadSpeedDialEntry(n, r);
    return Fields(r);
}

Loaded LoadStaged(uint16_t n) {
    SpeedDialRecord r;
    LoadStagedSpeedDialEntry(n, r);
    return Fields(r);
}

uint8_t Store(uint16_t n, SpeedDialRecord r) { return StoreSpeedDialEntry(n, r); }
uint8_t Stage(uint16_t n, SpeedDialRecord r) { return StageSpeedDialEntry(n, r); }

bool InRow(int extension, int n) {
    const ExtensionUsageRow& row = g_extensionUsageIndex[ExtensionUsageRowOf(extension)];
    for (int e : row.entry) {
        if (e == n) return true;
    }
    return false;
}

int RowCount(int extension) { return g_extensionUsageIndex[ExtensionUsageRowOf(extension)].count; }

TEST_F(SpeedDialTest, DirectStoreAndLoadRoundTrip) {
    ASSERT_EQ(Store(1234, Rec("03-1234-5678", "ﾀﾅｶ"_sjis, "田中商店"_sjis, "5", "03", 2)), 1);
    const Loaded l = Load(1234);
    EXPECT_EQ(l.number, "03-1234-5678");
    EXPECT_EQ(l.reading, "ﾀﾅｶ"_sjis);
    EXPECT_EQ(l.name, "田中商店"_sjis);
    EXPECT_EQ(l.usage, "5");
    EXPECT_EQ(l.group, "03");  // a one-character usage keeps the group
    EXPECT_EQ(l.lineGroup, '2');
    EXPECT_EQ(g_phoneBook[79 * 1234], 0x3A);  // '0' low, '3' high

    // A full-length number of every allowed character.
    ASSERT_EQ(Store(9999, Rec("*#PM-0123456789*#PM-0123")), 1);
    EXPECT_EQ(Load(9999).number, "*#PM-0123456789*#PM-0123");
    EXPECT_EQ(Store(10000, Rec("1")), 0);
}

TEST_F(SpeedDialTest, EmptySlotsLoadAsTheEmptyEntry) {
    const Loaded current = Load(5);
    EXPECT_EQ(current.number, "");
    EXPECT_EQ(current.usage, "0");
    EXPECT_EQ(current.group, "01");
    EXPECT_EQ(current.lineGroup, '0');
    EXPECT_EQ(LoadStaged(5).group, "");
    EXPECT_EQ(LoadStaged(5).usage, "0");

    SpeedDialRecord r = Rec("123", "x", "y", "1", "02", 3);
    EXPECT_EQ(LoadSpeedDialEntry(10000, r), 0);
    EXPECT_EQ(Fields(r).number, "");
    EXPECT_EQ(Fields(r).lineGroup, '0');
    EXPECT_EQ(Fields(r).usage, "");
}

TEST_F(SpeedDialTest, UnusableNumberOrReadingKeepsThePreviousOne) {
    ASSERT_EQ(Store(7, Rec("0311112222", "ｱｲｳ"_sjis, "前"_sjis, "1")), 1);
    const struct {
        const char* number;
        std::string reading;
        const char* expectNumber;
        std::string expectReading;
    } cases[] = {
        {"03 1234", "ｴｵ"_sjis, "0311112222", "ｴｵ"_sjis},  // inner blank
        {"03x", "ｶｷ"_sjis, "0311112222", "ｶｷ"_sjis},      // a letter outside the code
        {"0455",
         "AB\x80"
         "C",
         "0455", "ｶｷ"_sjis},                                       // 0x80 in the reading
        {"0466", "\xA0", "0466", "ｶｷ"_sjis},                       // 0xA0 in the reading
        {"0477", "\xA1\xDF\xE0\xFF", "0477", "\xA1\xDF\xE0\xFF"},  // 0xA1-0xFF pass
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Store(7, Rec(c.number, c.reading, "新"_sjis, "1")), 1);
        const Loaded l = Load(7);
        EXPECT_EQ(l.number, c.expectNumber) << c.number;
        EXPECT_EQ(l.reading, c.expectReading) << c.number;
        EXPECT_EQ(l.name, "新"_sjis) << c.number;
    }
}

// Asked to keep the entry, the direct store changes nothing for a number it
// cannot take as written: not the slot's bytes, not the usage rows (the row
// holds an extension usage, and the record names another), not the
// usage-check records, not the record, and it notes no write. A usable number
// is stored as the default store stores it.
TEST_F(SpeedDialTest, AnUnusableNumberCanKeepTheWholeEntry) {
    const SpeedDialRecord previous = Rec("0311112222", "ｱｲｳ"_sjis, "前"_sjis, "101");
    const struct {
        std::string number;
        bool usable;
        const char* stored;
    } cases[] = {
        {"03x1", false, "0311112222"},     // a character that no number has
        {"03 1234", false, "0311112222"},  // a blank inside
        {"0322223333", true, "0322223333"},
        {std::string("031\0x", 5), true, "031"},                          // the number ends at its NUL
        {"*#PM-0123456789*#PM-0123x", true, "*#PM-0123456789*#PM-0123"},  // 24 characters, then the field's end
    };
    for (const auto& c : cases) {
        ResetImageForTest();
        g_speedDialMemoryMode[0] = 1;
        ASSERT_EQ(Store(7, previous), 1);
        ASSERT_EQ(Store(8, previous), 1);
        g_usageCheckRecords[7] = {{'N', 'G'}, {'1', '0', '2'}};
        ASSERT_TRUE(InRow(101, 7));
        uint8_t slot[SPEED_DIAL_ENTRY_SIZE];
        std::memcpy(slot, g_phoneBook + 79 * 7, sizeof slot);
        ExtensionUsageRow rows[EXTENSION_USAGE_ROWS];
        std::memcpy(rows, g_extensionUsageIndex, sizeof rows);
        UsageCheckRecord marks[SPEED_DIAL_SLOTS_FOUR_DIGIT];
        std::memcpy(marks, g_usageCheckRecords, sizeof marks);

        const SpeedDialRecord row = Rec(c.number, "ｴｵ"_sjis, "新"_sjis, "102", "03", 2);
        SpeedDialRecord kept = row;
        SpeedDialFieldsTaken taken;
        ForgetPhoneBookWrites();
        ASSERT_EQ(StoreSpeedDialEntry(7, kept, &taken, UnusableNumber::KeepEntry), 1) << c.number;
        EXPECT_EQ(taken.number, c.usable) << c.number;
        EXPECT_EQ(IsAnyPhoneBookPartWritten(), c.usable) << c.number;
        EXPECT_EQ(Load(7).number, c.stored) << c.number;
        if (!c.usable) {
            EXPECT_EQ(std::memcmp(g_phoneBook + 79 * 7, slot, sizeof slot), 0) << c.number;
            EXPECT_EQ(std::memcmp(g_extensionUsageIndex, rows, sizeof rows), 0) << c.number;
            EXPECT_EQ(std::memcmp(g_usageCheckRecords, marks, sizeof marks), 0) << c.number;
            EXPECT_EQ(std::memcmp(kept.bytes, row.bytes, sizeof row.bytes), 0) << c.number;
            continue;
        }
        // Slot 8 held the same entry: the default store leaves it as slot 7.
        SpeedDialRecord plain = row;
        ASSERT_EQ(StoreSpeedDialEntry(8, plain), 1);
        EXPECT_EQ(std::memcmp(g_phoneBook + 79 * 7, g_phoneBook + 79 * 8, SPEED_DIAL_ENTRY_SIZE), 0) << c.number;
        EXPECT_EQ(std::memcmp(kept.bytes, plain.bytes, sizeof row.bytes), 0) << c.number;
        EXPECT_TRUE(InRow(102, 7)) << c.number;
        EXPECT_FALSE(InRow(101, 7)) << c.number;
    }
    // No slot: 0 in either way.
    SpeedDialRecord none = Rec("03x1");
    EXPECT_EQ(StoreSpeedDialEntry(10000, none, nullptr, UnusableNumber::KeepEntry), 0);
}

TEST_F(SpeedDialTest, TextCleaning) {
    const struct {
        std::string name;
        std::string expected;
    } names[] = {
        {"a,b\"c<d>e\\f", "a b c d e f"},
        {"\x83\x5C\x95\x5C", "\x83\x5C\x95\x5C"},                         // ソ表: trail byte 0x5C kept
        {"\x81\x20x", "  x"},                                             // lead byte before an invalid trail
        {"\x81<", "  "},                                                  // the byte after a lone lead is cleaned
        {"tab\there\x01", "tab here "},                                   // control bytes
        {std::string(19, 'a') + "\x82", std::string(19, 'a') + " "},      // a lone lead byte at the end
        {std::string(19, 'a') + "\x82\xA0", std::string(19, 'a') + " "},  // its trail would be past 20
    };
    for (const auto& c : names) {
        ASSERT_EQ(Store(1, Rec("1", "", c.name, "1")), 1);
        EXPECT_EQ(Load(1).name, c.expected) << c.name;
    }
    ASSERT_EQ(Store(2, Rec("1", "a,b\"c<d>e\\f\x1F")), 1);
    EXPECT_EQ(Load(2).reading, "a b c d e f ");

    // A name of 21 bytes without a NUL is stored terminated.
    SpeedDialRecord r = Rec("1");
    std::memset(r.Name(), 'n', 21);
    ASSERT_EQ(StoreSpeedDialEntry(3, r), 1);
    EXPECT_EQ(Load(3).name, std::string(20, 'n'));
    EXPECT_EQ(g_phoneBook[79 * 3 + 46 + 20], 0);

    // Usage and group reach the entry as digits only, each in its place: the
    // first other character ends the stored text.
    const struct {
        const char* usage;
        const char* group;
        const char* loadedUsage;
        const char* loadedGroup;
    } digits[] = {
        {"a5", "x3", "0", "01"},  // nothing before the first non-digit
        {"3a", "1,", "3", "1"},
        {"5", "0x", "5", "0"},
    };
    for (const auto& c : digits) {
        ASSERT_EQ(Store(4, Rec("1", "", "", c.usage, c.group)), 1);
        EXPECT_EQ(Load(4).usage, c.loadedUsage) << c.usage;
        EXPECT_EQ(Load(4).group, c.loadedGroup) << c.group;
    }
}

TEST_F(SpeedDialTest, StagedUsageValueIsTakenFromTheTextAsGiven) {
    // Each number first holds usage 101; then the usage text of the case.
    const struct {
        const char* usage;
        uint8_t result;      // 1: a usage error
        const char* loaded;  // the staged usage afterwards
    } cases[] = {
        {"abc", 0, "101"},  // no digit among three characters: not stored, nothing changes
        {" 5 ", 1, "0"},    // the value is out of range: an error, stored as digits only
        {"1-5", 1, "1"},    // the same, not "15"
        {"1a", 1, "1"},     // two characters: value 0 with a number
        {"007", 0, "7"},
    };
    uint16_t n = 300;
    for (const auto& c : cases) {
        g_usageError = 0;
        ASSERT_EQ(Stage(n, Rec("0312", "", "", "101")), 0) << c.usage;
        EXPECT_EQ(Stage(n, Rec("0312", "", "", c.usage)), c.result) << c.usage;
        EXPECT_EQ(g_usageError, c.result) << c.usage;
        EXPECT_EQ(LoadStaged(n).usage, c.loaded) << c.usage;
        ++n;
    }
    EXPECT_TRUE(InRow(101, 300));  // "abc" left the row alone
}

TEST_F(SpeedDialTest, UsageRulesOfTheDirectStore) {
    // A three-character usage resets the group and the outside-line group.
    ASSERT_EQ(Store(10, Rec("1", "", "", "101", "05", 4)), 1);
    EXPECT_EQ(Load(10).usage, "101");
    EXPECT_EQ(Load(10).group, "01");
    EXPECT_EQ(Load(10).lineGroup, '0');
    EXPECT_TRUE(InRow(101, 10));

    // "12" has the usage value 0: a code, stored as given.
    ASSERT_EQ(Store(11, Rec("1", "", "", "12", "05")), 1);
    EXPECT_EQ(Load(11).usage, "12");
    EXPECT_EQ(Load(11).group, "05");

    // Moving between extensions and back to a code.
    ASSERT_EQ(Store(10, Rec("1", "", "", "102")), 1);
    EXPECT_FALSE(InRow(101, 10));
    EXPECT_TRUE(InRow(102, 10));
    EXPECT_EQ(RowCount(101), 0);
    EXPECT_EQ(RowCount(102), 1);
    ASSERT_EQ(Store(10, Rec("1", "", "", "3")), 1);
    EXPECT_FALSE(InRow(102, 10));
    EXPECT_EQ(RowCount(102), 0);
    // Counts never go below zero.
    ASSERT_EQ(Store(10, Rec("1", "", "", "3")), 1);
    EXPECT_EQ(RowCount(102), 0);

    // A value that is neither a code nor an extension is not stored.
    ASSERT_EQ(Store(12, Rec("1", "", "", "250", "07")), 1);
    EXPECT_EQ(Load(12).usage, "0");
    EXPECT_EQ(Load(12).group, "07");
}

TEST_F(SpeedDialTest, AUsageNamesAnExtensionOnlyByTheDigitsItStores) {
    // Their characters give 496 ("2>" 0xCC, which as a signed byte would give
    // 240), 211 ("1;1") and 101 ("0:1"); only digits are stored, so none
    // names an extension.
    for (const char* usage : {"2>\xCC", "1;1", "0:1"}) {
        ASSERT_EQ(Store(100, Rec("", "", "PHANTOM", usage, "01")), 1) << usage;
        ASSERT_EQ(Store(101, Rec("0311", "", "", usage, "01")), 1) << usage;
        for (int extension : {240, 211, 101}) EXPECT_EQ(RowCount(extension), 0) << usage;
    }
    // So thirty real entries of an extension are all taken, and what is
    // counted under it is what its entries hold.
    for (uint16_t n = 200; n < 230; ++n) ASSERT_EQ(Store(n, Rec("0311", "", "", "240")), 1);
    EXPECT_EQ(RowCount(240), 30);
    for (uint16_t n = 200; n < 230; ++n) {
        EXPECT_TRUE(InRow(240, n));
        EXPECT_EQ(Load(n).usage, "240");
    }
}

TEST_F(SpeedDialTest, ThirtyFirstEntryOfAnExtensionIsRefused) {
    for (int n = 100; n < 130; ++n) ASSERT_EQ(Store(n, Rec("11", "", "", "101")), 1);
    EXPECT_EQ(RowCount(101), 30);

    // The previous entry had a short, non-zero usage: it keeps group and line group.
    ASSERT_EQ(Store(200, Rec("22", "ｱ"_sjis, "", "4", "06", 5)), 1);
    ASSERT_EQ(Store(200, Rec("33", "ｲ"_sjis, "", "101", "02", 1)), 1);
    Loaded l = Load(200);
    EXPECT_EQ(l.number, "22");
    EXPECT_EQ(l.reading, "ｱ"_sjis);
    EXPECT_EQ(l.usage, "4");
    EXPECT_EQ(l.group, "06");
    EXPECT_EQ(l.lineGroup, '5');
    EXPECT_FALSE(InRow(101, 200));

    // Otherwise the group is reset to "01" and the line group to 0.
    ASSERT_EQ(Store(201, Rec("44", "", "", "0", "06", 5)), 1);
    ASSERT_EQ(Store(201, Rec("55", "", "", "101", "02", 1)), 1);
    l = Load(201);
    EXPECT_EQ(l.number, "44");
    EXPECT_EQ(l.usage, "0");
    EXPECT_EQ(l.group, "01");
    EXPECT_EQ(l.lineGroup, '0');

    // An entry already in the row may be stored again with the same usage.
    ASSERT_EQ(Store(105, Rec("66", "", "", "101")), 1);
    EXPECT_EQ(Load(105).number, "66");
    EXPECT_EQ(RowCount(101), 30);
}

TEST_F(SpeedDialTest, DirectStoreWithoutUsageLeavesEveryRow) {
    // Four-digit layout: the entry loses its usage and its place in row 101,
    // so thirty other entries of usage 101 all fit.
    for (const char* usage : {"250", "abc"}) {
        ASSERT_EQ(Store(5, Rec("123", "", "", "101")), 1);
        ASSERT_TRUE(InRow(101, 5));
        ASSERT_EQ(Store(5, Rec("", "", "NAME", usage)), 1);
        EXPECT_EQ(Load(5).usage, "0") << usage;
        EXPECT_FALSE(InRow(101, 5)) << usage;
        EXPECT_EQ(RowCount(101), 0) << usage;
    }
    for (int n = 100; n < 130; ++n) ASSERT_EQ(Store(n, Rec("11", "", "", "101")), 1);
    EXPECT_EQ(RowCount(101), 30);
    for (int n = 100; n < 130; ++n) EXPECT_TRUE(InRow(101, n)) << n;

    // The 990 layout keeps the old usage, and the entry keeps its row.
    g_speedDialMemoryMode[0] = SPEED_DIAL_MEMORY_990;
    ASSERT_EQ(Store(6, Rec("123", "", "", "102")), 1);
    ASSERT_EQ(Store(6, Rec("", "", "NAME", "250")), 1);
    EXPECT_EQ(Load(6).usage, "102");
    EXPECT_TRUE(InRow(102, 6));
}

TEST_F(SpeedDialTest, OutsideLineGroupSevenStagedVersusDirect) {
    ASSERT_EQ(Store(1, Rec("1", "", "", "1", "01", 7)), 1);
    EXPECT_EQ(g_phoneBook[79 * 1 + 78], 0);
    EXPECT_EQ(Stage(1, Rec("1", "", "", "1", "01", 7)), 0);
    EXPECT_EQ(g_phoneBookStaging[79 * 1 + 78], 7);
    EXPECT_EQ(g_phoneBookWorking[79 * 1 + 78], 7);
    EXPECT_EQ(LoadStaged(1).lineGroup, '7');
}

TEST_F(SpeedDialTest, StagedUsageErrorsAndTheirWithdrawal) {
    EXPECT_EQ(Stage(3, Rec("0312", "", "", "0")), 1);
    EXPECT_EQ(g_usageError, 1);
    EXPECT_EQ(g_usageErrorNumber, 3);
    EXPECT_EQ(g_phoneBookStaging[79 * 3], 0x3A);
    EXPECT_EQ(g_phoneBookWorking[79 * 3], 0);  // stays in the staging copy only

    // A later error does not replace the first.
    EXPECT_EQ(Stage(4, Rec("0312", "", "", "250")), 1);
    EXPECT_EQ(g_usageErrorNumber, 3);
    EXPECT_EQ(LoadStaged(4).usage, "250");  // stored unchanged

    // An empty number with usage "0" clears the slot and withdraws the error.
    EXPECT_EQ(Stage(3, Rec("", "", "", "0")), 0);
    EXPECT_EQ(g_usageError, 0);
    EXPECT_EQ(g_usageErrorNumber, 0);
    for (int i = 0; i < 79; ++i) EXPECT_EQ(g_phoneBookStaging[79 * 3 + i], 0);

    // "005" is rewritten as "5" and keeps its group.
    EXPECT_EQ(Stage(5, Rec("1", "", "", "005", "04")), 0);
    EXPECT_EQ(LoadStaged(5).usage, "5");
    EXPECT_EQ(LoadStaged(5).group, "04");
}

TEST_F(SpeedDialTest, BlocksOfFiftyAreStoredAgainWithTheDuplicateSearch) {
    EXPECT_EQ(Stage(10, Rec("0312345678", "", "", "1")), 0);
    EXPECT_EQ(Stage(20, Rec("0312345678", "", "", "1")), 0);
    EXPECT_EQ(Stage(30, Rec("0312345678", "", "", "2")), 0);  // another usage: no duplicate
    EXPECT_EQ(g_duplicateCount, 0);
    EXPECT_EQ(Stage(49, Rec("", "", "", "0")), 0);
    EXPECT_EQ(g_duplicateCount, 1);
    EXPECT_EQ(g_duplicatePairs[0].lower, 10);
    EXPECT_EQ(g_duplicatePairs[0].higher, 20);
    EXPECT_EQ(g_duplicatePairs[1].lower, 0);

    // The block store cleared and refilled 0-49 of the working copy.
    SpeedDialRecord r;
    ASSERT_EQ(LoadWorkingSpeedDialEntry(20, r), 1);
    EXPECT_EQ(Fields(r).number, "0312345678");
    EXPECT_EQ(Fields(r).usage, "1");

    // A pair across two blocks is found again for the next block.
    g_phoneBookWorking[79 * 60] = 0x11;  // stale content of the next block
    EXPECT_EQ(Stage(70, Rec("0312345678", "", "", "1")), 0);
    EXPECT_EQ(Stage(99, Rec("", "", "", "0")), 0);
    EXPECT_EQ(g_phoneBookWorking[79 * 60], 0);  // cleared when the block store reached 50
    EXPECT_EQ(g_duplicateCount, 3);             // 70 against 10 and against 20
    EXPECT_EQ(g_duplicatePairs[0].higher, 20);  // only the first pair is kept
}

TEST_F(SpeedDialTest, NoBlockIsStoredWhileAUsageErrorStands) {
    EXPECT_EQ(Stage(1, Rec("1", "", "", "0")), 1);
    g_phoneBookWorking[79 * 2] = 0x11;
    EXPECT_EQ(Stage(49, Rec("2", "", "", "1")), 0);
    EXPECT_EQ(g_phoneBookWorking[79 * 2], 0x11);  // the block was not cleared and refilled
}

TEST_F(SpeedDialTest, RefusedStagedUsageIsRetriedWhenTheBlockCompletes) {
    for (int n = 100; n < 130; ++n) ASSERT_EQ(Store(n, Rec("11", "", "", "101")), 1);
    EXPECT_EQ(Stage(5, Rec("0312", "ｱ"_sjis, "", "101")), 0);
    EXPECT_EQ(std::memcmp(g_usageCheckRecords[5].mark, "NG", 2), 0);
    EXPECT_EQ(std::memcmp(g_usageCheckRecords[5].usage, "101", 3), 0);
    EXPECT_EQ(LoadStaged(5).usage, "0");

    // One entry leaves extension 101; completing the block applies the usage.
    ASSERT_EQ(Store(100, Rec("11", "", "", "1")), 1);
    EXPECT_EQ(Stage(49, Rec("", "", "", "0")), 0);
    SpeedDialRecord r;
    LoadWorkingSpeedDialEntry(5, r);
    EXPECT_EQ(Fields(r).usage, "101");
    EXPECT_EQ(std::memcmp(g_usageCheckRecords[5].mark, "  ", 2), 0);
    EXPECT_TRUE(InRow(101, 5));
    EXPECT_EQ(RowCount(101), 30);
}

TEST_F(SpeedDialTest, WorkingLoadDropsEntriesWithUsageZero) {
    std::memcpy(g_phoneBookWorking + 79 * 8, "\x21\x43", 2);
    std::memcpy(g_phoneBookWorking + 79 * 8 + 71, "0", 1);
    SpeedDialRecord r;
    ASSERT_EQ(LoadWorkingSpeedDialEntry(8, r), 1);
    const Loaded l = Fields(r);
    EXPECT_EQ(l.number, "");
    EXPECT_EQ(l.usage, "0");
    EXPECT_EQ(l.group, "");
    EXPECT_EQ(l.lineGroup, '0');
    for (int i = 0; i < 79; ++i) EXPECT_EQ(g_phoneBookWorking[79 * 8 + i], 0);
}

TEST_F(SpeedDialTest, The990LayoutStopsAtItsOwnSlots) {
    g_speedDialMemoryMode[0] = SPEED_DIAL_MEMORY_990;
    EXPECT_EQ(Store(989, Rec("1", "", "", "1")), 1);
    EXPECT_EQ(Store(990, Rec("1", "", "", "1")), 0);
    EXPECT_EQ(Stage(999, Rec("", "", "", "0")), 0);
    EXPECT_EQ(Stage(1000, Rec("5", "", "", "1")), 0);
    EXPECT_EQ(g_phoneBookStaging[79 * 1000], 0);

    // Numbers beyond the layout read as the empty entry, not as the
    // directory that lies behind the speed-dial slots.
    std::memcpy(g_phoneBook + 79 * 1500, "\x21\x43", 2);
    std::memcpy(g_phoneBookWorking + 79 * 1500, "\x21\x43", 2);
    const Loaded l = Load(1500);
    EXPECT_EQ(l.number, "");
    EXPECT_EQ(l.usage, "0");
    EXPECT_EQ(l.group, "01");
    SpeedDialRecord r;
    EXPECT_EQ(LoadWorkingSpeedDialEntry(1500, r), 1);
    EXPECT_EQ(g_phoneBookWorking[79 * 1500], 0x21);  // left alone

    // The duplicate search walks only the 1,000 slots.
    std::memcpy(g_phoneBookWorking + 79 * 2000, "\x21\x43", 2);
    std::memcpy(g_phoneBookWorking + 79 * 2000 + 71, "1", 1);
    EXPECT_EQ(Stage(0, Rec("1234", "", "", "1")), 0);
    EXPECT_EQ(Stage(49, Rec("", "", "", "0")), 0);
    EXPECT_EQ(g_duplicateCount, 0);
}

TEST_F(SpeedDialTest, The990DirectStoreKeepsUnwrittenBytes) {
    g_speedDialMemoryMode[0] = SPEED_DIAL_MEMORY_990;
    g_phoneBook[79 * 4 + 20] = 0x55;  // beyond the packed number
    g_phoneBook[79 * 4 + 77] = 0x66;  // the group's third byte
    ASSERT_EQ(Store(4, Rec("12", "", "", "1")), 1);
    EXPECT_EQ(g_phoneBook[79 * 4 + 20], 0x55);
    EXPECT_EQ(g_phoneBook[79 * 4 + 77], 0x66);
    g_speedDialMemoryMode[0] = 1;
    ASSERT_EQ(Store(4, Rec("12", "", "", "1")), 1);
    EXPECT_EQ(g_phoneBook[79 * 4 + 20], 0);
    EXPECT_EQ(g_phoneBook[79 * 4 + 77], 0);
}

// ---- The field steps beside the literal way ---------------------------------

// The field steps of the stores as they were taken byte by byte: the name
// cleaned, the reading checked, the number checked and packed once filled
// with blanks, the reading and the name copied with each comma as a blank.
// True when the number was usable.
bool LiteralFieldSteps(SpeedDialRecord& r, uint8_t* e, const uint8_t* old) {
    uint8_t* name = r.bytes + SD_NAME;
    for (size_t i = 0; i < 20 && name[i] != 0; ++i) {
        if (i + 1 < 20 && IsShiftJisLeadByteWide(name[i]) && IsShiftJisTrailByte(name[i + 1]))
            ++i;
        else if (IsShiftJisLeadByteWide(name[i]) || IsUnsafeTextByte(name[i]))
            name[i] = ' ';
    }
    uint8_t* reading = r.bytes + SD_READING;
    for (size_t i = 0; i < 20 && reading[i] != 0; ++i) {
        if (IsNonReadingByte(reading[i])) {
            std::memcpy(reading, old + SD_READING, SD_READING_SIZE);
            break;
        }
        if (IsUnsafeTextByte(reading[i])) reading[i] = ' ';
    }
    char* number = r.Number();
    bool valid = true;
    for (size_t i = 0; i < 24; ++i) {
        if (number[i] == '\0') {
            std::memset(number + i, ' ', 24 - i);
            break;
        }
        if (NumberCharToNibble(number[i]) == 0) {
            std::memcpy(r.bytes, old, SD_NUMBER_SIZE);
            valid = false;
            break;
        }
    }
    if (valid)
        PackSpeedDialNumber(number, e);
    else
        std::memcpy(e, r.bytes, 24);
    for (size_t field : {SD_READING, SD_NAME}) {
        const size_t length = strnlen(reinterpret_cast<const char*>(r.bytes + field), 21);
        std::memset(e + field, 0, 21);
        for (size_t i = 0; i < length; ++i) e[field + i] = r.bytes[field + i] == ',' ? ' ' : r.bytes[field + i];
        e[field + 20] = 0;
    }
    return valid;
}

// Random records and previous entries through the direct store, in both
// layouts and both ways with an unusable number: the entry's number, reading
// and name and the record's fields come out as the literal way leaves them,
// or as they were when the entry is kept whole. The texts are made of the
// bytes that the steps treat apart (number characters and others, lead and
// trail bytes, unsafe bytes, bytes a reading never holds), a NUL anywhere or
// none.
TEST_F(SpeedDialTest, FieldStepsOfTheLiteralWay) {
    std::mt19937 random(20240310);
    const std::string numberChars = "0123456789*#P-M";
    const uint8_t textBytes[] = {'a',  ' ',  ',',  '"',  '\\', '<',  '>',  0x01, 0x1F, 0x7F, 0x40, 0x5C, 0x7E,
                                 0x80, 0x81, 0x9F, 0xA0, 0xA1, 0xDF, 0xE0, 0xFC, 0xFD, 0xFE, 0xFF, 0x00};
    auto pick = [&](size_t n) { return size_t(random() % n); };
    for (int layout = 0; layout < 2; ++layout) {
        ResetImageForTest();
        g_speedDialMemoryMode[0] = layout == 0 ? 1 : SPEED_DIAL_MEMORY_990;
        for (int round = 0; round < 3000; ++round) {
            SpeedDialRecord r;
            for (size_t i = 0; i < SD_NUMBER_SIZE; ++i)
                r.bytes[i] = pick(12) == 0 ? uint8_t(" xH\0"[pick(4)]) : uint8_t(numberChars[pick(numberChars.size())]);
            for (size_t i = SD_READING; i < SD_UNUSED; ++i) r.bytes[i] = textBytes[pick(std::size(textBytes))];
            if (pick(3) != 0) r.bytes[SD_NUMBER + pick(SD_NUMBER_SIZE)] = 0;
            if (pick(3) != 0) r.bytes[SD_READING + pick(SD_READING_SIZE)] = 0;
            if (pick(3) != 0) r.bytes[SD_NAME + pick(SD_NAME_SIZE)] = 0;
            std::memcpy(r.Usage(), pick(2) ? "1" : "9", 2);  // a code and a value that takes no row

            const uint16_t n = uint16_t(pick(990));
            uint8_t* slot = g_phoneBook + SPEED_DIAL_ENTRY_SIZE * n;
            for (size_t i = 0; i < SPEED_DIAL_ENTRY_SIZE; ++i) slot[i] = uint8_t(random());
            uint8_t old[SPEED_DIAL_ENTRY_SIZE];
            std::memcpy(old, slot, sizeof old);
            uint8_t expected[SPEED_DIAL_ENTRY_SIZE];
            std::memcpy(expected, old, sizeof old);
            if (layout == 0) std::memset(expected, 0, SD_UNUSED);
            SpeedDialRecord literal = r;
            const bool usable = LiteralFieldSteps(literal, expected, old);

            // The bytes from the usage on: the four-digit layout's entry
            // holds the usage code and the empty group, the 990 layout's
            // keeps what no field writes; both keep the unused bytes.
            if (layout == 0) std::memset(expected + SD_USAGE, 0, SPEED_DIAL_ENTRY_SIZE - SD_USAGE);
            if (r.Usage()[0] == '1') std::memcpy(expected + SD_USAGE, "1\0", 3);
            std::memset(expected + SD_GROUP, 0, 2);
            expected[SD_LINE_GROUP] = 0;

            const bool keepEntry = pick(2) == 0;
            if (keepEntry && !usable) {
                std::memcpy(expected, old, sizeof old);
                literal = r;
            }

            SpeedDialFieldsTaken taken;
            ASSERT_EQ(
                StoreSpeedDialEntry(n, r, &taken, keepEntry ? UnusableNumber::KeepEntry : UnusableNumber::KeepPrevious),
                1);
            ASSERT_EQ(taken.number, usable) << layout << " " << round;
            ASSERT_EQ(std::memcmp(slot, expected, SPEED_DIAL_ENTRY_SIZE), 0) << layout << " " << round;
            ASSERT_EQ(std::memcmp(r.bytes, literal.bytes, SD_UNUSED), 0) << layout << " " << round;
        }
    }
}

}  // namespace
