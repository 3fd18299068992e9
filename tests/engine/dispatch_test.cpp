#include "engine/dispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/extension_index.h"
#include "engine/line_writer.h"
#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

TerminalLine LineWithText(const char* text) {
    TerminalLine line{};
    std::memset(line.text, ' ', sizeof line.text);
    std::memcpy(line.text, text, std::strlen(text));
    return line;
}

std::string Text(const TerminalLine& line) {
    return std::string(reinterpret_cast<const char*>(line.text), line.length);
}

// ---- Field readers -------------------------------------------------------

TEST(FieldParsers, ParseDigitsFieldNeverWraps) {
    struct Case {
        const char* text;
        uint8_t count, low, high, expected;
    };
    const Case cases[] = {
        {"015", 3, 0, 15, 15},           {"256", 3, 0, 15, 255}, {"271", 3, 0, 255, 255}, {"000", 3, 0, 15, 0},
        {"255", 3, 0, 254, 255},         {"99", 2, 1, 99, 99},   {"00", 2, 1, 99, 255},   {"7", 0, 0, 9, 0},
        {"1 5", 3, 0, 255, 255},  // a blank counts its code and drives the sum below 0
        {"9999999999", 10, 0, 255, 255},
    };
    for (const Case& c : cases) {
        TerminalLine line = LineWithText(c.text);
        EXPECT_EQ(ParseDigitsField(line, 0, c.count, c.low, c.high), c.expected) << c.text;
    }
}

TEST(FieldParsers, WideParsersCountLowNibbles) {
    TerminalLine line = LineWithText("1 3,-123456789");
    EXPECT_EQ(ParseDigitsField16(line, 0, 3, 0, 999), 103);          // a blank counts 0
    EXPECT_EQ(ParseDigitsField16(line, 2, 2, 0, 999), 3 * 10 + 12);  // "," counts 12
    EXPECT_EQ(ParseDigitsField16(line, 4, 1, 0, 999), 13);           // "-" counts 13
    EXPECT_EQ(ParseDigitsField16(line, 0, 3, 0, 102), FIELD_INVALID16);
    EXPECT_EQ(ParseDigitsField32(line, 5, 9, 0, 999999999), 123456789u);
    EXPECT_EQ(ParseDigitsField32(line, 5, 9, 0, 123456788), FIELD_INVALID32);
    // Positions past the text read as blanks.
    EXPECT_EQ(ParseDigitsField16(line, 25, 4, 0, 9999), 0);
}

TEST(FieldParsers, MeasureDigitFieldStopsAtBlankSixteenOrTheEndOfText) {
    struct Case {
        const char* text;
        uint8_t position, expected;
    };
    const Case cases[] = {
        {"12 ", 0, 2},
        {"1-2 ", 0, 255},
        {"P ", 0, 1},
        {" ", 0, 0},
        {"-", 0, 1},
        {"12345678901234567890", 0, 16},
        {"                    1234567", 20, 7},  // digits up to the end of the text
        {"                         12", 25, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(MeasureDigitField(LineWithText(c.text), c.position), c.expected) << c.text;
    EXPECT_EQ(MeasureDigitField(LineWithText(""), 30), 0);
}

TEST(FieldParsers, SmallCharacterHelpers) {
    EXPECT_EQ(HexDigitChar(0), '0');
    EXPECT_EQ(HexDigitChar(9), '9');
    EXPECT_EQ(HexDigitChar(11), 'B');
    EXPECT_EQ(HexDigitChar(15), 'F');
    EXPECT_EQ(HexDigitChar(16), 'G');  // the letters run on past "F"
    EXPECT_EQ(HexCharValue('7'), 7);
    EXPECT_EQ(HexCharValue('A'), 10);
    EXPECT_EQ(HexCharValue('b'), 43);
    EXPECT_EQ(DialDigitValue('1'), 1);
    EXPECT_EQ(DialDigitValue('0'), 10);
    EXPECT_EQ(DialDigitValue('#'), 0);
    const uint8_t digits[] = "1234#5";
    EXPECT_EQ(CountLeadingDigits(digits, 9), 4);
    EXPECT_EQ(CountLeadingDigits(digits, 2), 2);
    TerminalLine line = LineWithText("000  1");
    EXPECT_EQ(HasNonZeroDigit(line, 0, 3), 0);
    EXPECT_EQ(HasNonZeroDigit(line, 0, 4), 1);
    EXPECT_EQ(HasNonBlank(line, 3, 2), 0);
    EXPECT_EQ(HasNonBlank(line, 3, 3), 1);
}

TEST(FieldParsers, AppendNumberWritesFixedWidthThroughTheBoundedWriter) {
    TerminalLine line = LineWithText("");
    AppendNumber(line, 7, 3, 10);
    AppendNumber(line, 0xAB, 2, 16);
    AppendNumber32(line, 123456789, 9, 10);
    AppendNumber32(line, 0xDEADBEEF, 8, 16);
    EXPECT_EQ(Text(line), "007AB123456789DEADBEEF");
    // A long count fills the line and stops; the terminator stays 0.
    AppendNumber(line, 1, 40, 10);
    EXPECT_EQ(line.length, TERMINAL_TEXT_SIZE);
    EXPECT_EQ(line.terminator, 0);
    EXPECT_EQ(Text(line), "007AB123456789DEADBEEF00000");
    TerminalLine wide = LineWithText("");
    AppendNumber32(wide, 0xFFFFFFFF, 20, 16);  // no power of the base can overflow
    EXPECT_EQ(Text(wide), "000000000000FFFFFFFF");
}

// ---- Dispatch ------------------------------------------------------------

uint8_t g_seenIndex;
uint8_t g_seenLong;
uint8_t RecordingSet(TerminalLine&) {
    g_seenIndex = static_cast<uint8_t>(g_commandIndex & 0xFF);
    g_seenLong = g_commandLong;
    return 7;
}
uint8_t RecordingShow(TerminalLine&) { return 9; }

class Dispatch : public ImageTest {};

TEST_F(Dispatch, RecordsTheCommandAndCallsTheSlotsHalves) {
    ScopedHandlerPair pair(UNSUPPORTED_SLOT, RecordingSet, RecordingShow);
    TerminalLine line = LineWithText("9100=");
    EXPECT_EQ(RunSetHandler(line), 7);
    EXPECT_EQ(g_commandIndex, 551);
    EXPECT_EQ(g_seenLong, 1);
    EXPECT_EQ(RunShowHandler(line), 9);
    line = LineWithText("060=");
    EXPECT_EQ(RunSetHandler(line), 7);
    EXPECT_EQ(g_commandIndex, LookupCommandNumber(60));
    EXPECT_EQ(g_seenLong, 0);
}

TEST_F(Dispatch, ScopedPairRestoresTheSlot) {
    {
        ScopedHandlerPair pair(UNSUPPORTED_SLOT, AcceptCommand, AcceptCommand);
        EXPECT_EQ(CommandHandlerTable[UNSUPPORTED_SLOT], &AcceptCommand);
    }
    EXPECT_EQ(CommandHandlerTable[UNSUPPORTED_SLOT], &RejectCommand);
    EXPECT_EQ(CommandHandlerTable[HANDLER_SLOT_COUNT + UNSUPPORTED_SLOT], &RejectCommand);
}

TEST_F(Dispatch, UnknownNumbersAndSlotsPastTheTableAreRefused) {
    // 023 names slot 255, which the dispatch takes as UNSUPPORTED_SLOT.
    ScopedHandlerPair pair(UNSUPPORTED_SLOT, RecordingSet, RecordingShow);
    TerminalLine memoryView = LineWithText("023=");
    EXPECT_EQ(RunShowHandler(memoryView), 9);
    TerminalLine unknown = LineWithText("200=");
    EXPECT_EQ(RunSetHandler(unknown), 7);
    EXPECT_EQ(g_commandIndex, SENTINEL_COMMAND_ROW);
    EXPECT_EQ(CommandHandlerTable[COMMAND_HANDLER_ENTRIES], &RejectCommand);
}

TEST(CommandHandlerTable, HoldsTheFixedHalves) {
    auto set = [](int slot) { return CommandHandlerTable[slot]; };
    auto show = [](int slot) { return CommandHandlerTable[HANDLER_SLOT_COUNT + slot]; };
    EXPECT_EQ(set(60), &RejectCommand);
    EXPECT_EQ(show(60), &RejectCommand);
    EXPECT_EQ(set(197), &RejectCommand);
    for (int slot : {22, 34, 67, 96, 98, 100, 107}) EXPECT_EQ(set(slot), &AcceptCommand) << slot;
    for (int slot : {61, 84, 140}) EXPECT_EQ(show(slot), &AcceptCommand) << slot;
    for (int slot : {115, 122, 126, 130, 169, 200, 201, 202, 203, 214}) {
        EXPECT_EQ(set(slot), &AcceptCommand) << slot;
        EXPECT_EQ(show(slot), &AcceptCommand) << slot;
    }
    EXPECT_EQ(HandlerSlotProblems(), std::vector<std::string>{});
}

TEST(CommandHandlerTable, CommandsOfTheFixedSlotsSelectThem) {
    const std::pair<unsigned, int> cases[] = {
        {860, 197}, {10, 22}, {14, 34},  {15, 34}, {99, 34},  {12, 67},   {11, 96},    {18, 98},
        {3, 100},   {4, 100}, {20, 100}, {6, 107}, {21, 107}, {697, 107}, {9410, 107}, {7, 61},
    };
    for (auto [number, slot] : cases)
        EXPECT_EQ(CommandDescriptorTable[LookupCommandNumber(number)].handlerSlot, slot) << number;
    // No other command selects the slots whose halves are both shared.
    for (uint16_t row = 0; row < COMMAND_DESCRIPTOR_ROWS; ++row) {
        if (!IsSupportedCommandRow(row)) continue;
        uint8_t slot = CommandDescriptorTable[row].handlerSlot;
        for (int unused : {84, 140, 115, 122, 126, 130, 169, 200, 201, 202, 203, 214})
            EXPECT_NE(slot, unused) << CommandNumberOfRow(row);
    }
}

// ---- Number assignments --------------------------------------------------

// Stored numbers as DialDigitValue nibbles, high first.
uint16_t Packed(const char* digits) {
    size_t n = std::strlen(digits);
    uint16_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = static_cast<uint16_t>(v << 4 | (i < n ? DialDigitValue(static_cast<uint8_t>(digits[i])) : 0));
    return v;
}

std::string Unpacked(uint8_t x, uint8_t y) {
    std::string s;
    for (uint8_t nibble : {uint8_t(x >> 4), uint8_t(x & 15), uint8_t(y >> 4), uint8_t(y & 15)}) {
        if (nibble == 0) break;
        s += nibble == 10 ? '0' : static_cast<char>('0' + nibble);
    }
    return s;
}

const char* const kOneByteSeeds[] = {"1", "12", "13", "2"};
const char* const kTwoByteSeeds[] = {"1", "12", "123", "1234", "13", "2"};

void SeedNumbers() {
    for (int i = 0; i < 4; ++i) {
        uint8_t v = static_cast<uint8_t>(Packed(kOneByteSeeds[i]) >> 8);
        CodeNumberTable[i] = ShortNumberTable[i] = SpecialNumberTable[i] = v;
    }
    for (int i = 0; i < 6; ++i) {
        uint16_t v = Packed(kTwoByteSeeds[i]);
        uint8_t x = static_cast<uint8_t>(v >> 8), y = static_cast<uint8_t>(v);
        for (uint8_t* r : {records::ExtensionNumberTable[i], records::NumberRecordTable[i],
                           records::NumberRecordTable[248 + i], records::PairNumberTable[i]}) {
            r[0] = x;
            r[1] = y;
        }
        UpdateExtensionNumberIndex(static_cast<uint8_t>(i + 1));
    }
}

struct Survivors {
    std::set<std::string> code, shortNumbers, special, extension, looseRecords, pairs;
};

Survivors Collect() {
    Survivors s;
    for (int i = 0; i < 4; ++i) {
        if (CodeNumberTable[i]) s.code.insert(Unpacked(CodeNumberTable[i], 0));
        if (ShortNumberTable[i]) s.shortNumbers.insert(Unpacked(ShortNumberTable[i], 0));
        if (SpecialNumberTable[i]) s.special.insert(Unpacked(SpecialNumberTable[i], 0));
    }
    for (int i = 0; i < 6; ++i) {
        const uint8_t* e = records::ExtensionNumberTable[i];
        const uint8_t* r = records::NumberRecordTable[i];
        EXPECT_EQ(e[0] == 0 && e[1] == 0, r[0] == 0 && r[1] == 0) << "record " << i << " cleared with its extension";
        if (e[0] || e[1]) s.extension.insert(Unpacked(e[0], e[1]));
        const uint8_t* l = records::NumberRecordTable[248 + i];
        if (l[0] || l[1]) s.looseRecords.insert(Unpacked(l[0], l[1]));
        const uint8_t* p = records::PairNumberTable[i];
        if (p[0] || p[1]) s.pairs.insert(Unpacked(p[0], p[1]));
    }
    return s;
}

class PurgeNumbers : public ImageTest {};

TEST_F(PurgeNumbers, RemovesEqualPrefixAndLongerNumbersFromTheChosenTables) {
    using Set = std::set<std::string>;
    const Set allOne = {"1", "12", "13", "2"};
    const Set allTwo = {"1", "12", "123", "1234", "13", "2"};
    const Set only2 = {"2"};
    const Set keep13and2 = {"13", "2"};
    struct Case {
        const char* number;
        uint8_t tables;
        Set code, shortNumbers, special, twoByte, pairs;
    };
    const Case cases[] = {
        // One digit: every number that begins with it.
        {"1", 1, only2, allOne, only2, allTwo, allTwo},
        {"1", 2, allOne, only2, only2, only2, only2},
        {"1", 3, only2, only2, only2, only2, only2},
        {"2",
         3,
         {"1", "12", "13"},
         {"1", "12", "13"},
         {"1", "12", "13"},
         {"1", "12", "123", "1234", "13"},
         {"1", "12", "123", "1234", "13"}},
        // Two digits: the two-byte tables only when tables is not 1.
        {"12", 1, keep13and2, allOne, keep13and2, allTwo, allTwo},
        {"12", 2, allOne, keep13and2, keep13and2, keep13and2, keep13and2},
        {"12", 3, keep13and2, keep13and2, keep13and2, keep13and2, keep13and2},
        {"13", 3, {"12", "2"}, {"12", "2"}, {"12", "2"}, {"12", "123", "1234", "2"}, {"12", "123", "1234", "2"}},
        // Three and four digits: the two-byte tables whatever the choice.
        {"123", 1, keep13and2, allOne, keep13and2, keep13and2, keep13and2},
        {"1234", 2, allOne, keep13and2, keep13and2, keep13and2, keep13and2},
        {"1235", 3, keep13and2, keep13and2, keep13and2, {"1234", "13", "2"}, {"1234", "13", "2"}},
        {"124", 3, keep13and2, keep13and2, keep13and2, {"123", "1234", "13", "2"}, {"123", "1234", "13", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " tables " + std::to_string(c.tables));
        ResetImageForTest();
        SeedNumbers();
        uint16_t v = Packed(c.number);
        PurgeNumberAssignments(static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
                               static_cast<uint8_t>(std::strlen(c.number)), c.tables);
        Survivors s = Collect();
        EXPECT_EQ(s.code, c.code);
        EXPECT_EQ(s.shortNumbers, c.shortNumbers);
        EXPECT_EQ(s.special, c.special);
        EXPECT_EQ(s.extension, c.twoByte);
        EXPECT_EQ(s.looseRecords, c.twoByte);
        EXPECT_EQ(s.pairs, c.pairs);
        // The number index holds exactly the extensions that kept a number.
        EXPECT_EQ(ExtensionIndexOrder(EXTENSION_INDEX_NUMBER_LIST).size(), c.twoByte.size());
    }
}

TEST_F(PurgeNumbers, RefusesEmptyOrOverlongNumbers) {
    SeedNumbers();
    Survivors before = Collect();
    PurgeNumberAssignments(0x12, 0x34, 0, 3);
    PurgeNumberAssignments(0x12, 0x34, 5, 3);
    PurgeNumberAssignments(0x02, 0x00, 2, 3);  // no first digit
    PurgeNumberAssignments(0x00, 0x00, 1, 3);
    Survivors after = Collect();
    EXPECT_EQ(after.code, before.code);
    EXPECT_EQ(after.extension, before.extension);
    EXPECT_EQ(after.pairs, before.pairs);
    EXPECT_EQ(after.special, before.special);
}

TEST_F(PurgeNumbers, ClearExtensionIndexListsZeroesOnlyTheListAreas) {
    std::memset(ExtensionIndexLinks, 0xEE, sizeof ExtensionIndexLinks);
    std::memset(ExtensionIndexHeads, 0xEE, sizeof ExtensionIndexHeads);
    std::memset(ExtensionIndexMarks, 0xEE, sizeof ExtensionIndexMarks);
    ClearExtensionIndexLists();
    for (size_t i = 0; i < sizeof ExtensionIndexLinks; ++i) {
        bool cleared = (i % 500) < 498;
        EXPECT_EQ(ExtensionIndexLinks[i], cleared ? 0 : 0xEE) << i;
    }
    for (uint8_t b : ExtensionIndexHeads) EXPECT_EQ(b, 0);
    for (uint8_t b : ExtensionIndexMarks) EXPECT_EQ(b, 0);
}

}  // namespace
