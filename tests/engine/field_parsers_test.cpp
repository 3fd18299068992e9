/*
 * Checks the helpers that read digits out of a terminal line and those that write numbers into
 * one. The parsers take a position, a count and limits, and report a value outside the limits by a
 * reserved result instead of a truncated number. The writers append after the text already in the
 * line, so consecutive calls build on each other.
 */
#include "engine/field_parsers.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/terminal_line.h"
#include "tests/support/line_text.h"

namespace {

std::string Text(const TerminalLine& line) {
    return std::string(reinterpret_cast<const char*>(line.text), line.length);
}

TEST(FieldParsers, ParseDigitsFieldNeverWraps) {
    struct Case {
        const char* text;
        uint8_t count, low, high, expected;
    };
    // 255 is the failure result. Kept in eight bits, "256" and "271" would wrap to 0 and 15 and
    // pass as valid. A count of 0 reads nothing and gives 0.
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
    // Position 5 skips "1 3,-". The upper limit is inclusive: the value itself passes, and a limit
    // one lower fails.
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
    // The first character need not be a digit, so "P" and "-" measure 1, but the "-" after a digit
    // in "1-2" gives 255.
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
    // Letters count as their code minus 55 with no case folding: 'A' is 65 - 55 = 10, 'b' is 98 -
    // 55 = 43.
    EXPECT_EQ(HexCharValue('b'), 43);
    EXPECT_EQ(DialDigitValue('1'), 1);
    EXPECT_EQ(DialDigitValue('0'), 10);
    EXPECT_EQ(DialDigitValue('#'), 0);
    const uint8_t digits[] = "1234#5";
    EXPECT_EQ(CountLeadingDigits(digits, 9), 4);
    EXPECT_EQ(CountLeadingDigits(digits, 2), 2);
    TerminalLine line = LineWithText("000  1");
    EXPECT_EQ(HasNonZeroDigit(line, 0, 3), 0);
    // The fourth character is a blank, which counts as non-zero here.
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
    // The line holds 27 characters and 22 are used, so five leading zeros fit and the final 1 is
    // dropped.
    EXPECT_EQ(line.length, TERMINAL_TEXT_SIZE);
    EXPECT_EQ(line.terminator, 0);
    EXPECT_EQ(Text(line), "007AB123456789DEADBEEF00000");
    TerminalLine wide = LineWithText("");
    AppendNumber32(wide, 0xFFFFFFFF, 20, 16);  // no power of the base can overflow
    EXPECT_EQ(Text(wide), "000000000000FFFFFFFF");
}

}  // namespace
