#include "engine/codecs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

// A line whose text is `text`, blank padded, with the cursor after it.
TerminalLine LineWith(const std::string& text) {
    TerminalLine line{};
    std::memset(line.text, ' ', sizeof line.text);
    std::memcpy(line.text, text.data(), std::min(text.size(), sizeof line.text));
    line.length = static_cast<uint8_t>(std::min(text.size(), sizeof line.text));
    return line;
}

std::string TextOf(const TerminalLine& line) {
    return std::string(reinterpret_cast<const char*>(line.text), line.length);
}

// The appenders leave the digit split behind in the image.
class CodecsTest : public ImageTest {};

// ---- Position codes ----------------------------------------------------------

TEST_F(CodecsTest, PositionParsersMatrix) {
    struct Row {
        const char* code;
        int index;    // ParsePositionCode, ...Except8, ...Checked
        int index12;  // ParsePositionCode12
        int short12;  // ParsePositionCode12Short
        int port;     // ParsePositionCodeToPort
    };
    const std::vector<Row> rows = {
        {"000", 0, 0, 0, 0},         {"001", 255, 255, 255, 255}, {"100", 255, 255, 255, 255},
        {"101", 1, 1, 1, 1},         {"156", 56, 56, 56, 56},     {"157", 57, 57, 255, 255},
        {"160", 60, 60, 255, 255},   {"161", 255, 255, 255, 255}, {"201", 61, 61, 61, 57},
        {"248", 108, 108, 108, 104}, {"249", 255, 255, 255, 255}, {"301", 109, 255, 255, 255},
        {"378", 186, 255, 255, 255}, {"379", 255, 255, 255, 255}, {"400", 255, 255, 255, 255},
        {"800", 255, 255, 255, 255}, {"806", 255, 255, 255, 255}, {"200", 255, 255, 255, 255},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        // The code stands after a command prefix, at the position a handler reads.
        const TerminalLine line = LineWith(std::string("123=") + r.code);
        EXPECT_EQ(ParsePositionCode(line, 4), r.index);
        EXPECT_EQ(ParsePositionCodeExcept8(line, 4), r.index);
        EXPECT_EQ(ParsePositionCodeChecked(line, 4), r.index);
        EXPECT_EQ(ParsePositionCode12(line, 4), r.index12);
        EXPECT_EQ(ParsePositionCode12Short(line, 4), r.short12);
        EXPECT_EQ(ParsePositionCodeToPort(line, 4), r.port);
    }
}

TEST_F(CodecsTest, CodeAtTheEndOfTheTextReadsBlanksBeyondIt) {
    // Only two characters fit; the third reads as a blank, which is refused.
    const TerminalLine line = LineWith("12345678901234567890123451");
    EXPECT_EQ(ParsePositionCode(line, 25), 255);
}

TEST_F(CodecsTest, IndexToPortConversions) {
    struct Row {
        int index, mapLow, lowToPort, toPort;
    };
    const std::vector<Row> rows = {
        {0, 0, 0, 0},     {1, 1, 1, 1},         {56, 56, 56, 56},   {57, 105, 105, 105}, {60, 108, 108, 108},
        {61, 57, 57, 57}, {108, 104, 104, 104}, {109, 0, 0, 129},   {150, 0, 0, 170},    {186, 0, 0, 206},
        {187, 0, 0, 255}, {248, 0, 0, 255},     {249, 0, 249, 249}, {250, 0, 250, 250},  {255, 0, 255, 255},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        const auto i = static_cast<PositionIndex>(r.index);
        EXPECT_EQ(MapLowPositionIndex(i), r.mapLow);
        EXPECT_EQ(LowPositionIndexToPort(i), r.lowToPort);
        EXPECT_EQ(PositionIndexToPort(i), r.toPort);
    }
    EXPECT_EQ(PortToPositionNumber(0), 0);
    EXPECT_EQ(PortToPositionNumber(105), 157);
    EXPECT_EQ(PortToPositionNumber(109), 0);
    EXPECT_EQ(PortToPositionNumber(129), 0);
    EXPECT_EQ(GetPortCount(), 108);
}

TEST_F(CodecsTest, AppendPositionCodeOfEveryKindOfPort) {
    const std::vector<std::pair<int, const char*>> rows = {
        {0, "000"},   {1, "101"},   {56, "156"},  {57, "201"},  {104, "248"}, {105, "157"}, {108, "160"}, {109, "000"},
        {120, "000"}, {128, "000"}, {129, "301"}, {206, "378"}, {207, "000"}, {248, "000"}, {249, "800"}, {255, "806"},
    };
    for (const auto& [port, code] : rows) {
        TerminalLine line = LineWith("123=");
        AppendPositionCode(line, static_cast<PortNumber>(port));
        EXPECT_EQ(TextOf(line), std::string("123=") + code) << port;
    }
}

TEST_F(CodecsTest, EveryPortWithACodeRoundTrips) {
    for (int port = 1; port <= 206; ++port) {
        if (port >= 109 && port <= 128) continue;
        TerminalLine line = LineWith("");
        AppendPositionCode(line, static_cast<PortNumber>(port));
        EXPECT_EQ(PositionIndexToPort(ParsePositionCode(line, 0)), port) << TextOf(line);
    }
}

TEST_F(CodecsTest, AppendPositionCodeStopsAtTheEndOfTheText) {
    TerminalLine line = LineWith("1234567890123456789012345");
    AppendPositionCode(line, 129);
    EXPECT_EQ(line.length, 27);
    EXPECT_EQ(TextOf(line), "123456789012345678901234530");
    EXPECT_EQ(line.terminator, 0);
}

TEST_F(CodecsTest, ClassifyPositionIndex) {
    const std::vector<std::pair<int, int>> rows = {{0, 255}, {1, 1},   {56, 1},  {57, 0},  {60, 0},  {61, 1},
                                                   {108, 1}, {109, 3}, {186, 3}, {187, 2}, {254, 2}, {255, 255}};
    for (const auto& [index, cls] : rows) EXPECT_EQ(ClassifyPositionIndex(static_cast<uint8_t>(index)), cls) << index;
}

// ---- Digit strings -----------------------------------------------------------

TEST_F(CodecsTest, DialDigitsRoundTripBothOrdersKeepingTheNeighbourNibble) {
    struct Order {
        void (*pack)(const TerminalLine&, unsigned, unsigned, uint8_t*);
        uint8_t (*verify)(const TerminalLine&, unsigned, unsigned, const uint8_t*);
        void (*append)(TerminalLine&, unsigned, const uint8_t*);
        uint8_t keptMask;  // the half an odd last character leaves alone
    };
    const Order orders[] = {{PackDialDigits, VerifyDialDigits, AppendDialDigits, 0x0F},
                            {PackDialDigitsLowFirst, VerifyDialDigitsLowFirst, AppendDialDigitsLowFirst, 0xF0}};
    for (const auto& o : orders) {
        for (std::string digits : {"1234567890#c,-=", "0#", "9", "1234"}) {
            SCOPED_TRACE(digits);
            const TerminalLine line = LineWith("123=" + digits);
            const unsigned n = static_cast<unsigned>(digits.size());
            uint8_t bytes[10];
            std::memset(bytes, 0xFF, sizeof bytes);
            o.pack(line, n, 4, bytes);
            EXPECT_EQ(o.verify(line, n, 4, bytes), 0);
            if (n % 2) {
                EXPECT_EQ(bytes[n / 2] & o.keptMask, 0xFF & o.keptMask);
            }
            EXPECT_EQ(bytes[(n + 1) / 2], 0xFF);  // nothing written beyond

            // A one-character change is a difference.
            TerminalLine other = line;
            other.text[4 + n - 1] = other.text[4 + n - 1] == '1' ? '2' : '1';
            EXPECT_EQ(o.verify(other, n, 4, bytes), 2);

            TerminalLine shown = LineWith("123=");
            std::memset(bytes + (n + 1) / 2, 0, sizeof bytes - (n + 1) / 2);
            if (n % 2) bytes[n / 2] &= static_cast<uint8_t>(~o.keptMask);
            o.append(shown, n, bytes);
            EXPECT_EQ(TextOf(shown), "123=" + digits);
        }
    }
}

TEST_F(CodecsTest, DialDigitKnownBytes) {
    uint8_t bytes[2] = {0, 0x07};
    PackDialDigits(LineWith("12#"), 3, 0, bytes);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0xB7);

    bytes[1] = 0x70;
    PackDialDigitsLowFirst(LineWith("12#"), 3, 0, bytes);
    EXPECT_EQ(bytes[0], 0x21);
    EXPECT_EQ(bytes[1], 0x7B);

    // Blanks and characters outside the code pack as 0.
    PackDialDigits(LineWith("x "), 2, 0, bytes);
    EXPECT_EQ(bytes[0], 0x00);

    const uint8_t stored[2] = {0x12, 0x30};
    TerminalLine line = LineWith("");
    AppendDialDigits(line, 5, stored);
    EXPECT_EQ(TextOf(line), "123");
    line = LineWith("");
    AppendDialDigits(line, 2, stored);
    EXPECT_EQ(TextOf(line), "12");
    line = LineWith("");
    AppendDialDigitsLowFirst(line, 4, stored);
    EXPECT_EQ(TextOf(line), "21");  // stops at the zero low nibble of byte 1

    // A stored blank verifies against a blank past the end of the text.
    const uint8_t blank[1] = {0x10};
    EXPECT_EQ(VerifyDialDigits(LineWith("1234567890123456789012345 1"), 2, 26, blank), 0);
}

TEST_F(CodecsTest, AppendedDigitsNeverPassTheText) {
    const uint8_t stored[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0x12, 0x34, 0x56};
    TerminalLine line = LineWith("12345678901234567890");
    AppendDialDigits(line, 16, stored);
    EXPECT_EQ(line.length, 27);
    EXPECT_EQ(line.terminator, 0);
    line = LineWith("12345678901234567890");
    AppendHexDigits(line, 16, stored);
    EXPECT_EQ(TextOf(line), "123456789012345678901234567");
    EXPECT_EQ(line.terminator, 0);
}

TEST_F(CodecsTest, HexDigits) {
    uint8_t bytes[3] = {0, 0, 0x05};
    const TerminalLine line = LineWith("0A9F1");
    PackHexDigits(line, 5, 0, bytes);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0x9F);
    EXPECT_EQ(bytes[2], 0x15);
    EXPECT_EQ(VerifyHexDigits(line, 5, 0, bytes), 0);
    EXPECT_EQ(VerifyHexDigits(LineWith("0a9F1"), 5, 0, bytes), 2);  // upper case only

    TerminalLine shown = LineWith("");
    AppendHexDigits(shown, 5, bytes);
    EXPECT_EQ(TextOf(shown), "0A9F1");

    // A character outside the hex digits never spills into the other half.
    uint8_t one = 0;
    PackHexDigits(LineWith("1a"), 2, 0, &one);
    EXPECT_EQ(one >> 4, 1);
}

TEST_F(CodecsTest, ClearPackedDigits) {
    uint8_t bytes[3] = {0x12, 0x34, 0x56};
    EXPECT_EQ(ClearPackedDigits(3, bytes), 2);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x04);
    EXPECT_EQ(bytes[2], 0x56);
    uint8_t even[2] = {0x12, 0x34};
    EXPECT_EQ(ClearPackedDigits(2, even), 0);
    EXPECT_EQ(even[0], 0);
    EXPECT_EQ(even[1], 0x34);
    uint8_t clean[2] = {0x12, 0x30};
    EXPECT_EQ(ClearPackedDigits(3, clean), 0);
    EXPECT_EQ(clean[1], 0);
}

TEST_F(CodecsTest, DigitPairs) {
    const std::vector<std::pair<const char*, uint8_t>> rows = {
        {"00", 0x00}, {"0#", 0x0B}, {"19", 0x19}, {"c,", 0xCD}, {"-=", 0xEF}};
    for (const auto& [text, code] : rows) {
        SCOPED_TRACE(text);
        uint8_t b = 0xAA;
        const TerminalLine line = LineWith(text);
        PackDigitPair(line, 0, &b);
        EXPECT_EQ(b, code);
        EXPECT_EQ(VerifyDigitPair(line, 0, &b), 0);
        TerminalLine shown = LineWith("");
        AppendDigitPair(shown, &b);
        EXPECT_EQ(TextOf(shown), text);
    }
    const uint8_t b = 0x0B;
    EXPECT_EQ(VerifyDigitPair(LineWith("1#"), 0, &b), 2);
}

// ---- Bit arrays ------------------------------------------------------------

TEST_F(CodecsTest, BitmapBits) {
    const TerminalLine unused = LineWith("");
    uint8_t bytes[4] = {};
    SetBitmapBit(unused, 9, 1, bytes);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(VerifyBitmapBit(9, 1, bytes), 0);
    EXPECT_EQ(VerifyBitmapBit(9, 0, bytes), 2);
    EXPECT_EQ(VerifyBitmapBit(8, 0, bytes), 0);
    SetBitmapBit(unused, 9, 2, bytes);  // neither 0 nor 1: unchanged
    EXPECT_EQ(bytes[1], 0x02);
    TerminalLine shown = LineWith("");
    AppendBitmapBit(shown, 9, bytes);
    AppendBitmapBit(shown, 10, bytes);
    EXPECT_EQ(TextOf(shown), "10");
    SetBitmapBit(unused, 9, 0, bytes);
    EXPECT_EQ(bytes[1], 0);

    // Word arrays: bit 17 is bit 1 of word 1, its low byte coming first.
    uint8_t words[4] = {};
    SetBitmapBit16(unused, 17, 1, words);
    SetBitmapBit16(unused, 15, 1, words);
    EXPECT_EQ(words[2], 0x02);
    EXPECT_EQ(words[1], 0x80);
    EXPECT_EQ(VerifyBitmapBit16(17, 1, words), 0);
    EXPECT_EQ(VerifyBitmapBit16(16, 1, words), 2);
    SetBitmapBit16(unused, 15, 7, words);
    EXPECT_EQ(words[1], 0x80);
    shown = LineWith("");
    AppendBitmapBit16(shown, 15, words);
    AppendBitmapBit16(shown, 14, words);
    EXPECT_EQ(TextOf(shown), "10");
}

// ---- Bookkeeping -----------------------------------------------------------

class CodecsGroupTest : public ImageTest {
protected:
    // The group and pair tables start empty, whatever the factory state holds.
    void SetUp() override {
        ImageTest::SetUp();
        std::memset(GroupMemberTable, 0, sizeof GroupMemberTable);
        std::memset(MemberMaskTable, 0, sizeof MemberMaskTable);
        std::memset(PortFieldTable8, 0, sizeof PortFieldTable8);
        std::memset(PortFieldTable8B, 0, sizeof PortFieldTable8B);
    }
    static uint16_t MaskOf(uint8_t b) {
        const uint8_t* r = MemberMaskRecord(b);
        return static_cast<uint16_t>(r[4] | (r[5] << 8));
    }
    static void SetMask(uint8_t b, uint16_t mask) {
        uint8_t* r = MemberMaskRecord(b);
        r[4] = static_cast<uint8_t>(mask);
        r[5] = static_cast<uint8_t>(mask >> 8);
    }
    static uint8_t& Slot(uint8_t g, uint8_t m) { return records::GroupMemberTable[g][m - 1]; }
};

TEST_F(CodecsGroupTest, RemovingTheLastSlotOfAMemberClearsItsGroupBit) {
    Slot(3, 1) = 40;
    Slot(3, 7) = 40;
    SetMask(40, (1u << 3) | (1u << 5));

    RemoveGroupMember(3, 7);  // still in slot 1: the bit stays
    EXPECT_EQ(Slot(3, 7), 0);
    EXPECT_EQ(MaskOf(40), (1u << 3) | (1u << 5));

    RemoveGroupMember(3, 1);
    EXPECT_EQ(Slot(3, 1), 0);
    EXPECT_EQ(MaskOf(40), 1u << 5);

    RemoveGroupMember(3, 1);  // empty slot: nothing
    EXPECT_EQ(MaskOf(40), 1u << 5);

    // Group 15 reaches bit 15 of the mask, in the second byte.
    Slot(15, 36) = 96;
    SetMask(96, 0x8000);
    RemoveGroupMember(15, 36);
    EXPECT_EQ(MaskOf(96), 0);
}

TEST_F(CodecsGroupTest, OutOfRangeArgumentsChangeNothing) {
    std::memset(GroupMemberTable, 5, sizeof GroupMemberTable);
    std::memset(MemberMaskTable, 0xFF, sizeof MemberMaskTable);
    for (auto [g, m] : std::vector<std::pair<int, int>>{{0, 1}, {16, 1}, {255, 1}, {1, 0}, {1, 37}, {1, 255}})
        RemoveGroupMember(static_cast<uint8_t>(g), static_cast<uint8_t>(m));
    for (uint8_t b : GroupMemberTable) ASSERT_EQ(b, 5);
    for (uint8_t b : MemberMaskTable) ASSERT_EQ(b, 0xFF);

    // A member number without a mask record: the slot is emptied, no mask moves.
    std::memset(GroupMemberTable, 0, sizeof GroupMemberTable);
    Slot(2, 4) = 97;
    RemoveGroupMember(2, 4);
    EXPECT_EQ(Slot(2, 4), 0);
    for (uint8_t b : MemberMaskTable) ASSERT_EQ(b, 0xFF);
    EXPECT_EQ(MemberMaskRecord(0), nullptr);
    EXPECT_EQ(MemberMaskRecord(97), nullptr);
    EXPECT_EQ(MemberMaskRecord(96), records::MemberMaskTable[95]);
}

TEST_F(CodecsGroupTest, MemberUniqueInGroup) {
    Slot(4, 2) = 11;
    EXPECT_EQ(MemberUniqueInGroup(4, 2, 11), 1);  // its own slot is skipped
    EXPECT_EQ(MemberUniqueInGroup(4, 3, 11), 0);
    EXPECT_EQ(MemberUniqueInGroup(4, 0, 11), 0);  // slot 0 skips nothing
    EXPECT_EQ(MemberUniqueInGroup(5, 2, 11), 1);  // other groups do not count
    EXPECT_EQ(MemberUniqueInGroup(4, 2, 0), 0);   // 0 is compared like any value
    EXPECT_EQ(MemberUniqueInGroup(16, 2, 0), 1);
}

TEST_F(CodecsGroupTest, PortPairUsedElsewhere) {
    auto setPair = [](int port, uint8_t byte0, uint8_t byte1) {
        records::PortFieldTable8[port - 1][0] = byte0;
        records::PortFieldTable8[port - 1][1] = byte1;
    };
    setPair(70, 0xE9, 0xA4);  // bits 4-0: 9 and 4, high bits set
    EXPECT_EQ(PortPairUsedElsewhere(1, 4, 9), 1);
    EXPECT_EQ(PortPairUsedElsewhere(1, 0xE4, 9), 1);  // a is compared by bits 4-0
    EXPECT_EQ(PortPairUsedElsewhere(70, 4, 9), 0);    // the port itself
    EXPECT_EQ(PortPairUsedElsewhere(1, 4, 8), 0);
    records::PortFieldTable8B[69][0] = 99;
    EXPECT_EQ(PortPairUsedElsewhere(1, 4, 9), 0);  // exempt

    setPair(105, 9, 4);  // ports 105-108 are not looked at
    EXPECT_EQ(PortPairUsedElsewhere(1, 4, 9), 0);
    setPair(104, 9, 4);
    EXPECT_EQ(PortPairUsedElsewhere(1, 4, 9), 1);
}

}  // namespace
