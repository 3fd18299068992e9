#include <algorithm>
#include <cstring>
#include <string>

#include "engine/system_image.h"
#include "handlers/handler_frame.h"
#include "tests/support/image_fixture.h"
#include "tests/support/line_text.h"

namespace {

std::string TextOf(const TerminalLine& line) {
    return std::string(reinterpret_cast<const char*>(line.text), line.length);
}

using HandlerFrameTest = ImageTest;

TEST_F(HandlerFrameTest, ZeroRunAndDigitCount) {
    const struct {
        const char* text;
        uint8_t commandLong;
        unsigned p, n;
        bool zeroRun;
        uint8_t digits;  // DigitCount(p, 4)
    } cases[] = {
        {"505=0", 0, 4, 1, true, 1},          {"505=00", 0, 4, 1, false, 2},  // a digit follows the run
        {"505=00", 0, 4, 2, true, 2},         {"505=05", 0, 4, 2, false, 2},    {"505=", 0, 4, 1, false, 0},
        {"9233=1,2-000", 1, 8, 3, true, 3},                                      // a four-digit number moves the field
        {"9233=1,2-0001", 1, 8, 3, false, 4}, {"010=12345", 0, 4, 0, false, 4},  // the count stops at max
        {"010=1a", 0, 4, 0, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        g_commandLong = c.commandLong;
        const TerminalLine line = LineOf(c.text);
        const FieldReader fields(line);
        EXPECT_EQ(fields.ZeroRun(c.p, c.n), c.zeroRun);
        EXPECT_EQ(fields.DigitCount(c.p, 4), c.digits);
    }
}

// The count never reads past the text into the rest of the line record.
TEST_F(HandlerFrameTest, DigitCountStopsAtTheEndOfTheText) {
    g_commandLong = 0;
    TerminalLine line = LineOf("");
    std::memset(line.text, '7', sizeof line.text);
    line.terminator = '7';
    line.dataStart = '7';
    const FieldReader fields(line);
    EXPECT_EQ(fields.DigitCount(20, 16), TERMINAL_TEXT_SIZE - 20);
    EXPECT_EQ(fields.DigitCount(TERMINAL_TEXT_SIZE, 16), 0);
    EXPECT_EQ(fields.DigitCount(200, 16), 0);
}

// A kind that two rows share finds the first of them, as the walk of the
// rows does; a kind outside a subKind's range finds none, nor wraps onto one.
TEST(RowOfEachKindTest, FindsTheFirstRowOfAKind) {
    struct Row {
        int kind;
    };
    static constexpr Row rows[] = {{7}, {3}, {7}, {300}, {-1}, {44 + 256}};
    constexpr auto first = FirstRowOfEachKind(rows);
    EXPECT_EQ(first[7], 0);
    EXPECT_EQ(first[3], 1);
    for (int kind : {0, 44, 255}) EXPECT_EQ(first[static_cast<size_t>(kind)], NO_ROW_OF_KIND) << kind;
}

TEST(StoredNumbersTest, OnlyTheirRangesPass) {
    EXPECT_EQ(StoredTerminal(0), nullptr);
    EXPECT_EQ(StoredTerminal(1), &TerminalLines[0]);
    EXPECT_EQ(StoredTerminal(249), &TerminalLines[248]);
    EXPECT_EQ(StoredTerminal(250), nullptr);
    EXPECT_EQ(StoredTerminal(255), nullptr);
    for (uint8_t p : {0, 249, 255}) EXPECT_FALSE(StoredPort(p)) << int(p);
    for (uint8_t p : {1, 104, 248}) EXPECT_TRUE(StoredPort(p)) << int(p);
}

TEST_F(HandlerFrameTest, DialDigitFieldStoresClearsAndShows) {
    g_commandLong = 0;
    uint8_t bytes[4] = {0, 0, 0x0F, 0x55};
    const DialDigitField field{bytes, 5};
    EXPECT_EQ(field.Bytes(), 3u);

    const TerminalLine line = LineOf("034=2-12#0c");
    ReadBack stored;
    field.Store(FieldReader(line), 6, stored);
    EXPECT_FALSE(stored.Failed());
    // The odd last digit takes the high half; the low half and the next byte stay.
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0xBA);
    EXPECT_EQ(bytes[2], 0xCF);
    EXPECT_EQ(bytes[3], 0x55);

    // The show gives at most the field's count and separates it like any value.
    TerminalLine shown = LineOf("034=2-");
    ShowWriter out(shown);
    out.Digit(1);
    out.DialDigits(field);
    EXPECT_EQ(TextOf(shown), "034=2-1,12#0c");

    ReadBack cleared;
    field.Clear(cleared);
    EXPECT_EQ(cleared.Result(), HANDLER_OK);
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2], 0);
    EXPECT_EQ(bytes[3], 0x55);
    TerminalLine empty = LineOf("034=2-");
    ShowWriter(empty).DialDigits(field);
    EXPECT_EQ(TextOf(empty), "034=2-");
}

// The run boundaries and the entries that leave byte order.
TEST(OptionBytePointerTableTest, RunsNameTheirBytes) {
    const struct {
        unsigned entry;
        const uint8_t* byte;
    } cases[] = {
        {0, OptionBlock003 + 0},      {1, OptionBlock003 + 2},      {26, OptionBlock003 + 27},
        {27, OptionBlock003 + 32},    {29, OptionBlock003 + 44},    {31, OptionBlock003 + 46},
        {32, OptionBlock040 + 0},     {37, OptionBlock040 + 10},    {38, OptionBlock040 + 35},
        {39, OptionBlock040 + 11},    {40, OptionBlock055 + 0},     {46, OptionBlock055 + 9},
        {47, OptionBlock055 + 11},    {56, OptionBlock055 + 22},    {57, OptionBlock055 + 8},
        {58, OptionBlock063 + 0},     {61, OptionBlock063 + 8},     {62, OptionBlock063 + 11},
        {63, LooseOptionBytesB + 0},  {79, LooseOptionBytesB + 16}, {80, LooseOptionBytesD + 36},
        {82, LooseOptionBytesD + 35}, {83, LooseOptionBytesD + 48}, {85, LooseOptionBytesD + 47},
    };
    for (const auto& c : cases) EXPECT_EQ(OptionByte(c.entry), c.byte) << c.entry;
    EXPECT_EQ(OptionByte(OPTION_BYTE_COUNT), nullptr);
}

}  // namespace
