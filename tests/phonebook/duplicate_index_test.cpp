// The duplicate search and the usage rows answered from their indexes give
// exactly what the literal scans give: the same findings, the same first
// pair, the same rows and the same bytes in every copy.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "testing/process_state.h"
#include "tests/support/image_fixture.h"

namespace {

SpeedDialRecord Row(const std::string& number, const std::string& usage, const std::string& name = "") {
    SpeedDialRecord r;
    std::memcpy(r.Number(), number.data(), std::min<size_t>(number.size(), 25));
    std::memcpy(r.Usage(), usage.data(), std::min<size_t>(usage.size(), 4));
    std::memcpy(r.Name(), name.data(), std::min<size_t>(name.size(), 21));
    return r;
}

// What the form bridge does before it applies a form.
void ClearReports() {
    g_usageError = 0;
    g_usageErrorNumber = 0;
    g_duplicateCount = 0;
    std::memset(g_duplicatePairs, 0, sizeof g_duplicatePairs);
}

// Everything a store can change.
struct Snapshot {
    std::vector<uint8_t> current, working, staging;
    std::vector<ExtensionUsageRow> rows;
    std::vector<UsageCheckRecord> checks;
};

Snapshot Take() {
    Snapshot s;
    s.current.assign(g_phoneBook, g_phoneBook + PHONE_BOOK_IMAGE_SIZE);
    s.working.assign(g_phoneBookWorking, g_phoneBookWorking + PHONE_BOOK_IMAGE_SIZE);
    s.staging.assign(g_phoneBookStaging, g_phoneBookStaging + PHONE_BOOK_IMAGE_SIZE);
    s.rows.assign(g_extensionUsageIndex, g_extensionUsageIndex + EXTENSION_USAGE_ROWS);
    s.checks.assign(g_usageCheckRecords, g_usageCheckRecords + SPEED_DIAL_SLOTS_FOUR_DIGIT);
    return s;
}

bool SameRows(const Snapshot& a, const Snapshot& b) {
    return std::memcmp(a.rows.data(), b.rows.data(), a.rows.size() * sizeof(ExtensionUsageRow)) == 0;
}

// One run of a randomised session: forms of whole blocks (re-stores of
// blocks included), direct stores, working loads, raw bytes in the current
// copy, copies, clears and layout changes. Every result and every report
// after each step goes into the trace.
struct SessionRun {
    std::vector<int> trace;
    Snapshot end;
};

SessionRun Session(unsigned seed, SpeedDialLookup lookup) {
    ResetImageForTest();
    g_speedDialMemoryMode[0] = 1;
    SetSpeedDialLookup(lookup);
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Few numbers and many "101" usages, so that duplicates are common and
    // the rows fill up.
    static const char* const kNumbers[] = {
        "",     "",    "0312345678", "0312345678", "0311", "031",      "0311-22",
        "*8P#", "03x", "03 12",      "0",          "M",    "00000000", "123456789012345678901234"};
    static const char* const kUsages[] = {"1", "2", "5", "005", "101", "101", "101", "102", "160", "201", "248", "abc"};
    // Usages that are errors with a number: they stop the blocks from being
    // stored again for the rest of the form, so they are rare.
    static const char* const kErrorUsages[] = {"", "0", "12", "250", "257", "00", "1a"};
    static const int kBlocks[] = {0, 1, 2, 19, 100, 199};
    SessionRun run;
    auto report = [&](int result) {
        run.trace.insert(run.trace.end(), {result, g_duplicateCount, g_duplicatePairs[0].lower,
                                           g_duplicatePairs[0].higher, g_usageError, g_usageErrorNumber});
    };
    auto randomRow = [&]() {
        const char* usage =
            pick(80) == 0 ? kErrorUsages[pick(std::size(kErrorUsages))] : kUsages[pick(std::size(kUsages))];
        return Row(kNumbers[pick(std::size(kNumbers))], usage, pick(4) == 0 ? "x" : "");
    };
    for (int step = 0; step < 24; ++step) {
        const int action = pick(10);
        const int slots = SpeedDialSlotCount();
        if (action <= 4) {
            ClearReports();
            for (int b = pick(3) + 1; b > 0; --b) {
                const int first = kBlocks[pick(std::size(kBlocks))] * 50 % slots;
                // Now and then a block posted without its last rows.
                const int last = pick(4) == 0 ? first + pick(50) : first + 50;
                for (int m = first; m < last; ++m) {
                    SpeedDialRecord r = randomRow();
                    report(StageSpeedDialEntry(uint16_t(m), r));
                }
            }
        } else if (action == 5) {
            for (int i = 0; i < 40; ++i) {
                SpeedDialRecord r = randomRow();
                report(StoreSpeedDialEntry(uint16_t(pick(slots)), r));
            }
        } else if (action == 6) {
            for (int i = 0; i < 20; ++i) {
                SpeedDialRecord out;
                report(LoadWorkingSpeedDialEntry(uint16_t(pick(slots)), out));
            }
        } else if (action == 7) {
            // Raw bytes that no store writes: a number followed by stray
            // nibbles after its end, a first byte without a low nibble.
            uint8_t* slot = SpeedDialSlot(g_phoneBook, pick(slots));
            static const uint8_t kPacked[][3] = {
                {0x3A, 0x01, 0x00}, {0x3A, 0x01, 0x70}, {0x30, 0x00, 0x00}, {0x3A, 0x10, 0x00}};
            std::memcpy(slot, kPacked[pick(4)], 3);
            std::memcpy(slot + SD_USAGE, pick(2) ? "1\0\0" : "257", 4);
            SyncPhoneBookCopies(0);
        } else if (action == 8) {
            SyncPhoneBookCopies(pick(2));
        } else {
            const int choice = pick(4);
            if (choice == 0)
                ClearPhoneBookImage();
            else
                g_speedDialMemoryMode[0] = choice == 1 ? SPEED_DIAL_MEMORY_990 : 1;
        }
    }
    run.end = Take();
    return run;
}

class SpeedDialIndexTest : public ImageTest {
protected:
    void TearDown() override { SetSpeedDialLookup(SpeedDialLookup::Indexed); }
};

TEST_F(SpeedDialIndexTest, IndexedLookupsGiveTheLiteralResultsOnRandomisedSessions) {
    bool foundDuplicates = false;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const SessionRun literal = Session(seed, SpeedDialLookup::LiteralScan);
        for (size_t i = 1; i < literal.trace.size(); i += 6) foundDuplicates |= literal.trace[i] > 1;
        const SessionRun indexed = Session(seed, SpeedDialLookup::Indexed);
        ASSERT_EQ(indexed.trace, literal.trace) << "seed " << seed;
        EXPECT_TRUE(indexed.end.current == literal.end.current) << "seed " << seed;
        EXPECT_TRUE(indexed.end.working == literal.end.working) << "seed " << seed;
        EXPECT_TRUE(indexed.end.staging == literal.end.staging) << "seed " << seed;
        EXPECT_TRUE(SameRows(indexed.end, literal.end)) << "seed " << seed;
        EXPECT_EQ(std::memcmp(indexed.end.checks.data(), literal.end.checks.data(),
                              literal.end.checks.size() * sizeof(UsageCheckRecord)),
                  0)
            << "seed " << seed;
    }
    // The sessions must reach the search with duplicates to compare anything.
    EXPECT_TRUE(foundDuplicates);
}

// Cases where the answer depends on what the search compares: each is run
// with both lookups, which must agree with the expected findings.
struct Case {
    const char* what;
    void (*prepare)();  // fills the working copy
    const char* usage;  // block 100 is then staged with number 031 and this usage at its first slot
    int count;
    DuplicatePair pair;
};

void StageBlock(int first, const SpeedDialRecord& head) {
    ClearReports();
    for (int m = first; m < first + 50; ++m) {
        SpeedDialRecord r = m == first ? head : Row("", "");
        StageSpeedDialEntry(uint16_t(m), r);
    }
}

void RawWorkingSlot(int n, std::initializer_list<uint8_t> packed, const char* usage) {
    uint8_t* slot = SpeedDialSlot(g_phoneBook, n);
    std::copy(packed.begin(), packed.end(), slot);
    std::memcpy(slot + SD_USAGE, usage, std::strlen(usage));
    SyncPhoneBookCopies(0);
}

TEST_F(SpeedDialIndexTest, FindingsOfTheEdgeCases) {
    const Case cases[] = {
        {"the same number and usage in two slots", [] { StageBlock(300, Row("031", "1")); }, "1", 1, {100, 300}},
        {"the same number with another usage", [] { StageBlock(300, Row("031", "2")); }, "1", 0, {0, 0}},
        {"usages equal modulo 256",
         [] {
             RawWorkingSlot(300, {0x3A, 0x01}, "257");
         },
         "1",
         1,
         {100, 300}},
        {"a longer number beginning alike", [] { StageBlock(300, Row("0311", "1")); }, "1", 0, {0, 0}},
        {"stray nibbles after the end of the number",
         [] {
             RawWorkingSlot(7000, {0x3A, 0x01, 0x70}, "1");
         },
         "1",
         1,
         {100, 7000}},
        {"a first byte without a low nibble",
         [] {
             RawWorkingSlot(7000, {0x30, 0x00}, "1");
         },
         "1",
         0,
         {0, 0}},
        {"two numbers without a usage", [] { StageBlock(300, Row("031", "abc")); }, "abc", 1, {100, 300}},
        {"the lowest other slot is named, each one counts",
         [] {
             StageBlock(9000, Row("031", "1"));
             StageBlock(50, Row("031", "1"));
             StageBlock(4000, Row("031", "1"));
         },
         "1",
         3,
         {50, 100}},
        {"the block stored again finds only the others",
         [] {
             StageBlock(100, Row("031", "1"));
             StageBlock(200, Row("031", "1"));
         },
         "1",
         1,
         {100, 200}},
        {"a slot emptied by the working load is gone",
         [] {
             StageBlock(300, Row("031", "abc"));
             SpeedDialRecord out;
             LoadWorkingSpeedDialEntry(300, out);
         },
         "abc",
         0,
         {0, 0}},
        {"the working copy taken again from the current one",
         [] {
             StageBlock(300, Row("031", "1"));
             SyncPhoneBookCopies(0);
         },
         "1",
         0,
         {0, 0}},
        {"the clear of the phone book empties the index",
         [] {
             StageBlock(300, Row("031", "1"));
             ClearPhoneBookImage();
         },
         "1",
         0,
         {0, 0}},
        {"the 990 layout searches its own slots only",
         [] {
             StageBlock(5000, Row("031", "1"));
             StageBlock(900, Row("031", "1"));
             g_speedDialMemoryMode[0] = SPEED_DIAL_MEMORY_990;
         },
         "1",
         1,
         {100, 900}},
    };
    for (SpeedDialLookup lookup : {SpeedDialLookup::LiteralScan, SpeedDialLookup::Indexed}) {
        for (const Case& c : cases) {
            ResetImageForTest();
            g_speedDialMemoryMode[0] = 1;
            SetSpeedDialLookup(lookup);
            c.prepare();
            StageBlock(100, Row("031", c.usage));
            EXPECT_EQ(g_duplicateCount, c.count) << c.what;
            EXPECT_EQ(g_duplicatePairs[0].lower, c.pair.lower) << c.what;
            EXPECT_EQ(g_duplicatePairs[0].higher, c.pair.higher) << c.what;
        }
    }
}

// The process reset drops the index, so that a search after the image was
// zeroed under it answers from the bytes.
TEST_F(SpeedDialIndexTest, ProcessResetDropsTheIndex) {
    StageBlock(300, Row("031", "1"));
    ZeroSystemDataImage();
    g_speedDialMemoryMode[0] = 1;
    ResetProcessState();
    StageBlock(100, Row("031", "1"));
    EXPECT_EQ(g_duplicateCount, 0);
}

// A number leaves its row in one step and the rows' bytes stay as the
// literal scan leaves them; the map follows rows that were reset.
TEST_F(SpeedDialIndexTest, UsageRowsMoveWithTheEntry) {
    for (SpeedDialLookup lookup : {SpeedDialLookup::LiteralScan, SpeedDialLookup::Indexed}) {
        ResetImageForTest();
        g_speedDialMemoryMode[0] = 1;
        SetSpeedDialLookup(lookup);
        SpeedDialRecord r = Row("1", "101");
        StoreSpeedDialEntry(5, r);
        r = Row("1", "101");
        StoreSpeedDialEntry(6, r);
        r = Row("1", "102");
        StoreSpeedDialEntry(5, r);
        const ExtensionUsageRow& row101 = g_extensionUsageIndex[ExtensionUsageRowOf(101)];
        const ExtensionUsageRow& row102 = g_extensionUsageIndex[ExtensionUsageRowOf(102)];
        EXPECT_EQ(row101.entry[0], -1);
        EXPECT_EQ(row101.entry[1], 6);
        EXPECT_EQ(row101.count, 1);
        EXPECT_EQ(row102.entry[0], 5);
        EXPECT_EQ(row102.count, 1);

        // Rows reset under the map: a number stored again is filed afresh,
        // and one that stood in a row before the reset is in none.
        ResetExtensionUsageIndex();
        r = Row("1", "102");
        StoreSpeedDialEntry(5, r);
        r = Row("1", "101");
        StoreSpeedDialEntry(7, r);
        r = Row("1", "3");
        StoreSpeedDialEntry(6, r);
        EXPECT_EQ(row102.entry[0], 5);
        EXPECT_EQ(row102.count, 1);
        EXPECT_EQ(row101.entry[0], 7);
        EXPECT_EQ(row101.count, 1);
    }
}

}  // namespace
