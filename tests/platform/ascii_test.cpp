#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A char from 0x80 up is negative, and a key code holds more than a byte:
// neither may pass for a digit through a narrowing of its value.
TEST(PlatformAsciiTest, DigitsAreTheTenCharactersOnly) {
    const struct {
        int c;
        bool digit;
    } cases[] = {
        {'/', false}, {'0', true},         {'9', true},   {':', false},    {' ', false},
        {0, false},   {char(0xB0), false}, {0xB0, false}, {0x0130, false}, {0xFF30, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsDigit(c.c), c.digit) << std::hex << c.c;
}

// The digits of either case and their values; the characters next to the
// three runs are no digits.
TEST(PlatformAsciiTest, HexDigitsAndPairs) {
    const struct {
        int c;
        int value;
    } digits[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15}};
    for (const auto& d : digits) {
        EXPECT_EQ(HexDigitValue(d.c), d.value) << char(d.c);
        EXPECT_TRUE(IsHexDigit(d.c)) << char(d.c);
    }
    const int notHex[] = {'/', ':', '@', 'G', '`', 'g', 0, char(0xC1)};
    for (int c : notHex) {
        EXPECT_EQ(HexDigitValue(c), -1) << c;
        EXPECT_FALSE(IsHexDigit(c)) << c;
    }
    EXPECT_EQ(HexPairToByte("fF"), 0xFF);
    EXPECT_EQ(HexPairToByte("0a"), 0x0A);
    EXPECT_EQ(HexPairToByte("x1"), 0x01);  // a character that is no digit counts as 0
}

TEST(PlatformAsciiTest, HexDigitsOfValuesAndBytes) {
    std::string upper, lower;
    for (unsigned v = 0; v < 16; ++v) {
        upper += HexDigitOf(v);
        lower += HexDigitOf(v, HexCase::Lower);
    }
    EXPECT_EQ(upper, "0123456789ABCDEF");
    EXPECT_EQ(lower, "0123456789abcdef");
    EXPECT_EQ(HexDigitOf(0x3C), 'C');  // bits 3-0 only

    std::string out;
    AppendHexByte(out, 0xAB, HexCase::Lower);
    AppendHexByte(out, 0x0C);
    AppendHexEscape(out, 0x00);
    AppendHexEscape(out, 0xE9);
    EXPECT_EQ(out, "ab0C\\x00\\xE9");
}

}  // namespace
