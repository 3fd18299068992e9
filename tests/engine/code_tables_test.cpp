/*
 * Checks the conversions between nibbles or small codes and the characters that stand for them.
 * Two number tables exist that differ only at nibble 14, and the reverse lookup follows the
 * second. Characters without a code convert to 0, which is also the code of the blank, so a caller
 * cannot tell the two apart from the result.
 */
#include "engine/code_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(CodeTablesTest, NibbleTables) {
    EXPECT_EQ(NibbleToNumberCharB(14), 'H');
    EXPECT_EQ(NibbleToNumberCharB2(14), '-');
    EXPECT_EQ(NumberCharToNibbleB('-'), 14);
    // The first table writes nibble 14 as 'H', but the reverse lookup knows it only as '-', so 'H'
    // does not convert back.
    EXPECT_EQ(NumberCharToNibbleB('H'), 0);
    EXPECT_EQ(NumberCharToNibbleB('x'), 0);
    EXPECT_EQ(NibbleToNumberCharB(0), ' ');
    // Nibble 0 is the blank, so the digit zero takes nibble 10.
    EXPECT_EQ(NibbleToNumberCharB(10), '0');
    EXPECT_EQ(NibbleToNumberCharB(0x1B), '*');  // bits 3-0 only
    EXPECT_EQ(HighNibbleToNumberCharB(0xE0), 'H');
    EXPECT_EQ(HighNibbleToNumberCharB2(0xE0), '-');
    EXPECT_EQ(HighNibbleToHexCharB(0xC5), 'C');
    EXPECT_EQ(HexCharToNibbleB('a'), 0);  // upper case only
    EXPECT_EQ(HexCharToHighNibbleB('F'), 0xF0);
    EXPECT_EQ(NumberCharToHighNibbleB('#'), 0xC0);

    // Both copies of the table, every row.
    std::string hex, number1, number2;
    for (uint8_t n = 0; n < 16; ++n) {
        hex += static_cast<char>(NibbleToHexCharB(n));
        number1 += static_cast<char>(NibbleToNumberCharB(n));
        number2 += static_cast<char>(NibbleToNumberCharB2(n));
    }
    EXPECT_EQ(hex, "0123456789ABCDEF");
    EXPECT_EQ(number1, " 1234567890*#PHM");
    EXPECT_EQ(number2, " 1234567890*#P-M");

    // A byte is the number character of the first row that holds it; every
    // other byte gives nibble 0.
    for (int c = 0; c < 256; ++c) {
        // The cast to char makes bytes from 128 up compare equal to table characters where char is
        // signed.
        const char* row = std::find(std::begin(NUMBER_CODE_CHARS), std::end(NUMBER_CODE_CHARS), char(c));
        const int expected = row == std::end(NUMBER_CODE_CHARS) ? 0 : int(row - NUMBER_CODE_CHARS);
        EXPECT_EQ(NibbleOfNumberChar(uint8_t(c)), expected) << c;
    }

    // Every two bytes pack into their two nibbles, the first one low.
    for (int pair = 0; pair < 65536; ++pair) {
        // The low byte of the counter is the first character, so nibbles 1 and 2 pack to 0x21.
        // ASSERT stops at the first mismatch, where EXPECT could report thousands.
        const uint8_t chars[2] = {uint8_t(pair & 0xFF), uint8_t(pair >> 8)};
        ASSERT_EQ(NumberCharPairByte(chars), NibbleOfNumberChar(chars[0]) | NibbleOfNumberChar(chars[1]) << 4) << pair;
    }

    // Every nibble survives a round trip through its characters.
    for (uint8_t n = 0; n < 16; ++n) {
        EXPECT_EQ(NibbleToHexCharB(n), NibbleToHexCharB2(n));
        EXPECT_EQ(HexCharToNibbleB(NibbleToHexCharB(n)), n);
        // The round trip uses the second table because the 'H' of the first would come back as 0.
        EXPECT_EQ(NumberCharToNibbleB(NibbleToNumberCharB2(n)), n);
        if (n != 14) {
            EXPECT_EQ(NibbleToNumberCharB(n), NibbleToNumberCharB2(n));
        }
    }
}

TEST(CodeTablesTest, CodeTriples) {
    const std::vector<std::pair<char, int>> toValue = {{'P', 13}, {'J', 19}, {'H', 17}, {'G', 16},
                                                       {' ', 0},  {'0', 10}, {'M', 15}, {'x', 0}};
    for (const auto& [c, v] : toValue) EXPECT_EQ(CodeCharToValueB(static_cast<uint8_t>(c)), v) << c;
    // 'G' is 16, and 16 << 4 is 0x100, of which a byte keeps only 0x00.
    EXPECT_EQ(CodeCharToHighValueB('G'), 0x00);
    EXPECT_EQ(CodeCharToHighValueB('H'), 0x10);  // 17 folds onto 1
    EXPECT_EQ(CodeCharToHighValueB('#'), 0xC0);

    // 19 is the highest code tried that has a character; 20 and 255 lie beyond it and give a
    // blank.
    const std::vector<std::pair<int, char>> toChar = {{0, ' '},  {20, ' '}, {16, 'G'}, {10, '0'},
                                                      {13, 'P'}, {19, 'J'}, {255, ' '}};
    for (const auto& [v, c] : toChar) EXPECT_EQ(ValueToCodeCharB(static_cast<uint8_t>(v)), c) << v;
}

}  // namespace
