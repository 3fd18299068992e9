/*
 * Exercises the phone-book image, which is held as a main, a working and a staging copy, and the
 * conversions its entries pass through. SyncPhoneBookCopies(0) refreshes the working and staging
 * copies from the main one, and a non-zero argument commits the working copy to the main one.
 * Tracked copying moves just the ranges noted as written, so it depends on every writer noting its
 * bytes; the literal way copies whole areas and serves as the reference. The other tests cover
 * number packing and comparison, character codes, record layout and the state after a clear.
 */
#include "phonebook/phone_book_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code_tables.h"
#include "engine/field_parsers.h"
#include "phonebook/extension_directory.h"
#include "phonebook/speed_dial.h"
#include "tests/support/image_fixture.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/speed_dial_packing.h"

namespace {

class PhoneBookImageTest : public ImageTest {
protected:
    void SetUp() override { ImageTest::SetUp(); }
};

TEST_F(PhoneBookImageTest, SyncCopiesAndCommits) {
    for (PhoneBookCopying copying : {PhoneBookCopying::Tracked, PhoneBookCopying::Literal}) {
        SCOPED_TRACE(copying == PhoneBookCopying::Tracked ? "tracked" : "literal");
        ResetImageForTest();
        SetPhoneBookCopying(copying);
        // Raw bytes, noted as every writer outside the slot accessors notes them.
        g_phoneBook[0] = 0x11;
        g_phoneBook[PHONE_BOOK_IMAGE_SIZE - 1] = 0x22;
        g_phoneBookWorking[5] = 0x99;
        g_phoneBookStaging[6] = 0x98;
        // One note covers offsets 0 to 6, whichever copy was written there: byte 0 of the main
        // copy, byte 5 of the working copy and byte 6 of the staging copy. The last byte of the
        // area needs its own note.
        NotePhoneBookWritten(0, 7);
        NotePhoneBookWritten(PHONE_BOOK_IMAGE_SIZE - 1, 1);

        // The refresh overwrites the 0x99 and 0x98 that were put into the other two copies, as the
        // main copy holds 0 at those offsets.
        SyncPhoneBookCopies(0);
        EXPECT_EQ(std::memcmp(g_phoneBookWorking, g_phoneBook, PHONE_BOOK_IMAGE_SIZE), 0);
        EXPECT_EQ(std::memcmp(g_phoneBookStaging, g_phoneBook, PHONE_BOOK_IMAGE_SIZE), 0);

        SyncPhoneBookCopies(1);  // a commit right after a refresh changes nothing
        EXPECT_EQ(g_phoneBook[0], 0x11);
        EXPECT_EQ(g_phoneBook[5], 0);

        g_phoneBookWorking[100] = 0x33;
        g_phoneBookStaging[101] = 0x44;
        NotePhoneBookWritten(100, 2);
        SyncPhoneBookCopies(5);  // any non-zero value commits the working copy only
        EXPECT_EQ(g_phoneBook[100], 0x33);
        EXPECT_EQ(g_phoneBook[101], 0);
        EXPECT_EQ(g_phoneBookStaging[101], 0x44);
        SyncPhoneBookCopies(0);  // the staging copy's byte is still noted after the commit
        EXPECT_EQ(g_phoneBookStaging[101], 0);
    }
    // The loop ends with the literal way chosen, so the tracked one is put back.
    SetPhoneBookCopying(PhoneBookCopying::Tracked);
}

// A refresh copies only what was written since the copies were last the
// same: nothing when nothing was, a part or two for one entry. The tracked
// copies' own test: they are chosen also where the process runs the plain
// ways.
TEST_F(PhoneBookImageTest, ARefreshCopiesOnlyTheWrittenParts) {
    SetPhoneBookCopying(PhoneBookCopying::Tracked);
    // The first refresh takes up what the set-up wrote, so that the second one has nothing left to
    // copy.
    SyncPhoneBookCopies(0);
    SyncPhoneBookCopies(0);
    EXPECT_EQ(LastSyncCopiedBytes(), 0u);
    SpeedDialRecord r;
    std::strcpy(r.Number(), "0312");
    // The usage must not be 0 here: a working load clears a slot of usage 0, and the last refresh
    // below expects that the loads wrote nothing.
    std::strcpy(r.Usage(), "1");
    ASSERT_EQ(StoreSpeedDialEntry(120, r), 1);
    SyncPhoneBookCopies(0);
    EXPECT_GT(LastSyncCopiedBytes(), 0u);
    // Parts are 4096 bytes long, and one entry can lie across the border of two.
    EXPECT_LE(LastSyncCopiedBytes(), 2 * 4096u);
    SpeedDialRecord out;
    ASSERT_EQ(LoadWorkingSpeedDialEntry(120, out), 1);
    EXPECT_STREQ(out.Number(), "0312");
    // Reads write nothing.
    ASSERT_EQ(LoadSpeedDialEntry(120, out), 1);
    ExtensionDirectoryEntry e;
    ASSERT_EQ(LoadExtensionDirectoryEntry(0, 101, e), 1);
    SyncPhoneBookCopies(0);
    EXPECT_EQ(LastSyncCopiedBytes(), 0u);
}

// A session of every kind of write, run once with the whole-area copies and
// once with the tracked ones: after every step the three copies hold the
// same bytes in both runs.
std::vector<size_t> CopySession(unsigned seed, PhoneBookCopying copying) {
    ResetImageForTest();
    SetPhoneBookCopying(copying);
    // Equal seeds give equal draws, so both runs make the same writes in the same order. A draw
    // that depended on the copying mode would break the comparison.
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static const char* const kNumbers[] = {"", "0312345678", "031", "03x", "*8P#"};
    static const char* const kUsages[] = {"1", "0", "101", "102", "5", "", "250"};
    auto row = [&]() {
        SpeedDialRecord r;
        std::strcpy(r.Number(), kNumbers[pick(std::size(kNumbers))]);
        std::strcpy(r.Usage(), kUsages[pick(std::size(kUsages))]);
        std::strcpy(r.Name(), pick(2) ? "NAME" : "");
        return r;
    };
    std::vector<size_t> trace;
    auto fingerprint = [&]() {
        // Each step adds three hashes in the order main, working, staging, so 40 steps give 120
        // values.
        for (const uint8_t* copy : {&g_phoneBook[0], &g_phoneBookWorking[0], &g_phoneBookStaging[0]})
            trace.push_back(std::hash<std::string_view>{}(
                std::string_view(reinterpret_cast<const char*>(copy), PHONE_BOOK_IMAGE_SIZE)));
    };
    for (int step = 0; step < 40; ++step) {
        // Asked again at each step, since the last case below switches the memory mode between
        // steps.
        const int slots = SpeedDialSlotCount();
        switch (pick(9)) {
            case 0:  // a posted block, staged
                // A block is 50 numbers long and starts at 0, 50, 100 or 150; a draw of 2 stages
                // numbers 100 to 149.
                for (int m = pick(4) * 50, last = m + 50; m < last; ++m) {
                    SpeedDialRecord r = row();
                    StageSpeedDialEntry(static_cast<uint16_t>(m), r);
                }
                break;
            case 1:  // direct stores, as the CSV reader makes them
                for (int i = 0; i < 10; ++i) {
                    SpeedDialRecord r = row();
                    StoreSpeedDialEntry(static_cast<uint16_t>(pick(slots)), r);
                }
                break;
            case 2: {  // directory rows
                ExtensionDirectoryEntry e;
                std::strcpy(e.Number(), "12");
                std::strcpy(e.Name(), "D");
                // Positions come from two ranges, 101 to 160 and 601 to 616.
                StoreExtensionDirectoryEntry(0, static_cast<uint16_t>(pick(2) ? 101 + pick(60) : 601 + pick(16)), e);
                break;
            }
            case 3:  // working loads, which clear the slots of usage 0
                for (int i = 0; i < 10; ++i) {
                    SpeedDialRecord out;
                    LoadWorkingSpeedDialEntry(static_cast<uint16_t>(pick(slots)), out);
                }
                break;
            case 4:  // bytes written through a writable slot of any copy
            {
                PhoneBookCopy* copies[] = {&g_phoneBook, &g_phoneBookWorking, &g_phoneBookStaging};
                // No explicit note follows these writes: taking a writable slot has to note it. If
                // the accessor did not, the tracked run would miss the byte at the next sync and
                // its hashes would differ from the literal run's.
                SpeedDialSlot(*copies[pick(3)], pick(slots))[pick(79)] = static_cast<uint8_t>(pick(256));
                DirectorySlot(*copies[pick(3)], pick(DIRECTORY_SLOT_COUNT))[pick(79)] = static_cast<uint8_t>(pick(256));
                break;
            }
            case 5:
            // A draw of 0 refreshes and a draw of 1 commits. Two case labels make a sync twice as
            // likely as any other single step.
            case 6: SyncPhoneBookCopies(pick(2)); break;
            case 7: ClearPhoneBookImage(); break;
            default: g_speedDialMemoryMode[0] = pick(2) ? SPEED_DIAL_MEMORY_990 : 1; break;
        }
        fingerprint();
    }
    SetPhoneBookCopying(PhoneBookCopying::Tracked);
    return trace;
}

TEST_F(PhoneBookImageTest, TrackedCopiesGiveTheBytesOfTheWholeAreaCopies) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<size_t> literal = CopySession(seed, PhoneBookCopying::Literal);
        const std::vector<size_t> tracked = CopySession(seed, PhoneBookCopying::Tracked);
        ASSERT_EQ(literal.size(), tracked.size());
        // Index i belongs to step i / 3, and i % 3 tells the copy: 0 main, 1 working, 2 staging.
        for (size_t i = 0; i < literal.size(); ++i) ASSERT_EQ(literal[i], tracked[i]) << "step " << i / 3;
    }
}

// Takes the length explicitly, so that NULs inside the range become part of the compared string.
std::string Text(const char* p, size_t n) { return std::string(p, n); }

// Two characters share a byte, the first in the low nibble. For "031" the character 0 has code 10
// and 3 has code 3, which gives 0x3A; then 1 and the blank after it give 0x01. For "M-" the codes
// 15 and 14 give 0xEF.
TEST(SpeedDialNumberCode, PackingFromTheExamples) {
    const struct {
        const char* number;
        uint8_t b0, b1;
        // Packing also writes a NUL into the text, at the start of the first pair that begins with
        // a blank. After "031" that is index 4, so the blank at index 3 stays; after "M-" it is
        // index 2.
        std::string textAfter;  // the first characters of the record afterwards
    } cases[] = {
        {"031", 0x3A, 0x01, std::string("031 \0", 5)},
        {"*8P#", 0x8B, 0xCD, std::string("*8P#\0", 5)},
        {"M-", 0xEF, 0x00, std::string("M-\0", 3)},
    };
    for (const auto& c : cases) {
        char text[25];
        std::memset(text, ' ', 24);
        text[24] = '\0';
        std::memcpy(text, c.number, std::strlen(c.number));
        uint8_t packed[12];
        // Filled with 0xFF so that the check of bytes 2 to 11 proves that packing writes the
        // unused bytes as 0.
        std::memset(packed, 0xFF, sizeof(packed));
        PackSpeedDialNumber(text, packed);
        EXPECT_EQ(packed[0], c.b0) << c.number;
        EXPECT_EQ(packed[1], c.b1) << c.number;
        for (int i = 2; i < 12; ++i) EXPECT_EQ(packed[i], 0) << c.number << " byte " << i;
        EXPECT_EQ(Text(text, c.textAfter.size()), c.textAfter) << c.number;
    }
}

TEST(SpeedDialNumberCode, UnpackAndRoundTrip) {
    const uint8_t packed031[12] = {0x3A, 0x01};
    char out[24];
    std::memset(out, 'x', sizeof(out));
    UnpackSpeedDialNumber(packed031, out);
    // The number ends at the high nibble 0 of the second byte, and the rest of the 24 characters
    // is filled with NULs, leaving none of the x bytes.
    EXPECT_EQ(Text(out, 24), std::string("031") + std::string(21, '\0'));

    // Every character of the code, and a full-length number without a NUL.
    const std::string full = "1234567890*#P-M123456789";
    char text[25];
    std::memcpy(text, full.data(), 24);
    text[24] = '\0';
    uint8_t packed[12];
    PackSpeedDialNumber(text, packed);
    std::memset(out, 'x', sizeof(out));
    UnpackSpeedDialNumber(packed, out);
    EXPECT_EQ(Text(out, 24), full);

    // A nibble 0 in the middle ends the number.
    const uint8_t gap[12] = {0x21, 0x30, 0x44};
    // 0x21 gives 1 and 2, then the low nibble of 0x30 is 0 and ends the number. The 3 in its high
    // nibble and the 0x44 after it are not read out.
    UnpackSpeedDialNumber(gap, out);
    EXPECT_EQ(Text(out, 24), std::string("12") + std::string(22, '\0'));
}

TEST(SpeedDialNumberCode, Comparison) {
    // Pads to 24 bytes with NULs, because the comparison takes fields of that width rather than C
    // strings.
    auto number = [](const char* s) {
        std::string t(24, '\0');
        std::memcpy(t.data(), s, std::strlen(s));
        return t;
    };
    // The result is 0 for equal, 1 when the first number is greater and 2 when the second is. The
    // order is that of the character bytes, not of the nibble codes: # is code 12 and * is code
    // 11, yet # (0x23) sorts before * (0x2A).
    const struct {
        const char* a;
        const char* b;
        uint8_t result;
    } cases[] = {{"12", "123", 2}, {"123", "12", 1}, {"123", "123", 0}, {"", "", 0},
                 {"#", "*", 2},    {"9", "M", 2},    {"P", "M", 1},     {"0", "-", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CompareSpeedDialNumbers(number(c.a).data(), number(c.b).data()), c.result) << c.a << " " << c.b;
    }
    const std::string full(24, '5');  // 24 equal characters without a NUL
    EXPECT_EQ(CompareSpeedDialNumbers(full.data(), full.data()), 0);
    std::string high = "\xB1";  // unsigned comparison: 0xB1 sorts after '9'
    EXPECT_EQ(CompareSpeedDialNumbers(number(high.c_str()).data(), number("9").data()), 1);
}

TEST(SpeedDialNumberCode, CharacterConversions) {
    const char numberChars[] = " 1234567890*#P-M";
    const char hexChars[] = "0123456789ABCDEF";
    for (int v = 0; v < 16; ++v) {
        // The high nibble is the complement of the low one, so a conversion reading the wrong half
        // fails. For v = 3 the byte is 0xC3: the low half gives 3 and the high half, 12, gives #.
        const uint8_t b = static_cast<uint8_t>(v | ((15 - v) << 4));
        EXPECT_EQ(NibbleToNumberChar(b), numberChars[v]);
        EXPECT_EQ(HighNibbleToNumberChar(b), numberChars[15 - v]);
        EXPECT_EQ(NibbleToHexChar(b), hexChars[v]);
        EXPECT_EQ(NibbleToHexChar2(b), hexChars[v]);
        EXPECT_EQ(HighNibbleToHexChar(b), hexChars[15 - v]);
        EXPECT_EQ(NumberCharToNibble(numberChars[v]), v);
        EXPECT_EQ(NumberCharToHighNibble(numberChars[v]), v << 4);
        EXPECT_EQ(HexCharToNibble(hexChars[v]), v);
        EXPECT_EQ(HexCharToHighNibble(hexChars[v]), v << 4);
    }
    // Characters outside the tables give 0, the same value as a blank or the digit 0 of the hex
    // code, so a caller can't tell them apart by the result. Lower-case hex digits count as
    // outside.
    for (char c : {'x', 'a', '\0', 'G'}) {
        EXPECT_EQ(NumberCharToNibble(c), 0) << c;
        EXPECT_EQ(HexCharToNibble(c), 0) << c;
        EXPECT_EQ(HexCharToHighNibble(c), 0) << c;
    }
    const struct {
        uint8_t value;
        char c;
    } codes[] = {{0, ' '},  {1, '1'},  {9, '9'},  {10, '0'}, {11, '*'}, {12, '#'}, {13, 'P'},
                 {14, '-'}, {15, 'M'}, {16, 'G'}, {17, 'H'}, {18, 'I'}, {19, 'J'}, {20, 'K'}};
    for (const auto& c : codes) {
        EXPECT_EQ(ValueToCodeChar(c.value), c.c) << int(c.value);
        EXPECT_EQ(CodeCharToValue(c.c), c.value) << c.c;
    }
    // The table ends at value 20; values above it give a blank.
    EXPECT_EQ(ValueToCodeChar(21), ' ');
    EXPECT_EQ(ValueToCodeChar(255), ' ');
    EXPECT_EQ(CodeCharToValue('L'), 0);
}

// The engine's set-B operations and the phone book's conversions read one
// table: they agree on every byte except where the two are meant to differ.
TEST(SpeedDialNumberCode, EngineAndPhoneBookReadTheSameRows) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t b = uint8_t(i);
        const char c = char(b);
        EXPECT_EQ(NibbleToNumberCharB2(b), uint8_t(NibbleToNumberChar(b))) << i;
        EXPECT_EQ(NumberCharToNibbleB(b), NumberCharToNibble(c)) << i;
        EXPECT_EQ(NibbleToHexCharB(b), uint8_t(NibbleToHexChar(b))) << i;
        EXPECT_EQ(NibbleToHexCharB(b), HexDigitChar(b & 0x0F)) << i;
        EXPECT_EQ(HexCharToNibbleB(b), HexCharToNibble(c)) << i;
        if (b != 'K') {
            EXPECT_EQ(CodeCharToValueB(b), CodeCharToValue(c)) << i;
        }
        if (b != 20) {
            EXPECT_EQ(ValueToCodeCharB(b), uint8_t(ValueToCodeChar(b))) << i;
        }
        // The nibble conversions ignore the high half, so the difference in row 14 shows at all 16
        // bytes whose low nibble is 14, not just at byte 14.
        if ((b & 0x0F) != 14) {
            EXPECT_EQ(NibbleToNumberCharB(b), NibbleToNumberCharB2(b)) << i;
        }
    }
    // Copy 1 of set B has "H" in row 14, and set B ends before the "K" row.
    EXPECT_EQ(NibbleToNumberCharB(14), 'H');
    EXPECT_EQ(NibbleToNumberChar(14), '-');
    EXPECT_EQ(CodeCharToValueB('K'), 0);
    EXPECT_EQ(CodeCharToValue('K'), 20);
    EXPECT_EQ(ValueToCodeCharB(20), ' ');
    EXPECT_EQ(ValueToCodeChar(20), 'K');
}

TEST(SpeedDialRecordLayout, FieldsAtTheirOffsets) {
    // The fields start at 0, 25, 46, 71, 75 and 78 in a record of 79 bytes, so Number has room for
    // 24 characters and a NUL, and Usage for three and a NUL.
    SpeedDialRecord r;
    std::strcpy(r.Number(), "0312345678");
    std::strcpy(r.Reading(), "ﾀﾅｶ"_sjis.c_str());
    std::strcpy(r.Name(), "田中"_sjis.c_str());
    std::strcpy(r.Usage(), "101");
    std::strcpy(r.Group(), "01");
    r.LineGroup() = 6;
    EXPECT_EQ(r.bytes[0], '0');
    EXPECT_EQ(r.bytes[25], 0xC0);  // ﾀ in CP932
    EXPECT_EQ(r.bytes[46], 0x93);  // 田 in CP932: 0x93 0x63
    EXPECT_EQ(r.bytes[47], 0x63);
    EXPECT_EQ(r.bytes[71], '1');
    EXPECT_EQ(r.bytes[75], '0');
    EXPECT_EQ(r.bytes[78], 6);
    r.Clear();
    for (uint8_t b : r.bytes) EXPECT_EQ(b, 0);

    uint8_t slot[79] = {};
    SpeedDialEntry e(slot);
    EXPECT_TRUE(e.IsEmpty());
    slot[0] = 0x3A;
    EXPECT_FALSE(e.IsEmpty());
    EXPECT_EQ(reinterpret_cast<uint8_t*>(e.Group()), slot + 75);
    e.Clear();
    EXPECT_TRUE(e.IsEmpty());
}

TEST_F(PhoneBookImageTest, AfterTheClearEveryLoadAnswersAnEmptySlot) {
    SpeedDialRecord r;
    std::strcpy(r.Number(), "0312");
    std::strcpy(r.Name(), "x");
    std::strcpy(r.Usage(), "101");
    ASSERT_EQ(StoreSpeedDialEntry(42, r), 1);
    ExtensionDirectoryEntry e;
    std::strcpy(e.Number(), "5555");
    std::strcpy(e.Name(), "y");
    ASSERT_EQ(StoreExtensionDirectoryEntry(0, 616, e), 1);
    // Brings the stored entries into the working and staging copies too, so that the clear has
    // something to remove from all three.
    SyncPhoneBookCopies(0);

    ClearPhoneBookImage();

    for (uint16_t n : {0, 42, 9999}) {
        // The three loads read the main, working and staging copies in turn, and each must answer
        // 1 for an empty slot rather than fail.
        for (auto load : {LoadSpeedDialEntry, LoadWorkingSpeedDialEntry, LoadStagedSpeedDialEntry}) {
            ASSERT_EQ(load(n, r), 1);
            EXPECT_STREQ(r.Number(), "");
            EXPECT_STREQ(r.Name(), "");
            EXPECT_STREQ(r.Usage(), "0");
            EXPECT_EQ(r.LineGroup(), '0');
        }
    }
    for (uint16_t p : {101, 378, 616}) {
        ASSERT_EQ(LoadExtensionDirectoryEntry(0, p, e), 1);
        EXPECT_STREQ(e.Number(), "");
        EXPECT_STREQ(e.Name(), "");
    }
    // The usage index no longer holds number 42 under extension 101: number
    // 43 stored under it is its only entry.
    std::strcpy(r.Number(), "0313");
    std::strcpy(r.Usage(), "101");
    ASSERT_EQ(StoreSpeedDialEntry(43, r), 1);
    EXPECT_EQ(g_extensionUsageIndex[0].entry[0], 43);
    EXPECT_EQ(g_extensionUsageIndex[0].count, 1);
}

}  // namespace
