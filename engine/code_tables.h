// The character tables of telephone numbers and key texts, held once for the
// engine and the phone book.
//
// Nibble code: one row per nibble value 0-15 with a number character
// (nibble 0 a blank, "1"-"9", "0", "*", "#", "P", "-", "M") and the hex
// character of the value (HexDigitChar). The engine's first copy of the
// table (set B, copy 1) has "H" in place of "-" in row 14.
//
// Code triples: 24 rows {value, letter, character}, searched from the first
// row: the nibble rows with the number characters, {16, "G", "G"}, the rows
// of 13-15 again, then {17, "H", "H"} ... {20, "K", "K"}. The engine's set B
// ends before the last row.
//
// Each nibble-taking operation uses bits 3-0 of its argument.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// Which copy of the nibble code's number characters a lookup reads.
enum class NumberCharCopy { WithDash, WithH };

// Which rows of the code triples a search walks.
enum class CodeTripleRows { All, SetB };

// The number characters of the nibble code, row n for nibble n (the copy
// with "-").
inline constexpr char NUMBER_CODE_CHARS[16] = {' ', '1', '2', '3', '4', '5', '6', '7',
                                               '8', '9', '0', '*', '#', 'P', '-', 'M'};

// The one row in which the copy with "H" differs.
inline constexpr uint8_t NUMBER_CODE_H_ROW = 14;

// For every byte, the nibble of the first row whose number character it is,
// 0 for a byte that is none: a telephone number is packed one character at
// a time, so the lookup is one step rather than a walk of the rows.
inline constexpr std::array<uint8_t, 256> NUMBER_CHAR_NIBBLES = [] {
    std::array<uint8_t, 256> nibbles{};
    for (int n = 15; n >= 0; --n) nibbles[uint8_t(NUMBER_CODE_CHARS[n])] = uint8_t(n);
    return nibbles;
}();

// For every two bytes, first | second << 8, the byte the two pack into as
// number characters: the nibble of the first low, of the second high, each
// NibbleOfNumberChar (0 for a byte that is none). A telephone number is
// packed a pair at a time, one look-up per pair.
extern const std::array<uint8_t, 65536> NUMBER_CHAR_PAIR_BYTES;
// The byte that the two characters at `pair` pack into; where the machine
// stores the first byte lowest, the two are read as one.
inline uint8_t NumberCharPairByte(const uint8_t* pair) {
    if constexpr (std::endian::native == std::endian::little) {
        uint16_t both;
        std::memcpy(&both, pair, sizeof both);
        return NUMBER_CHAR_PAIR_BYTES[both];
    }
    return NUMBER_CHAR_PAIR_BYTES[pair[0] | unsigned(pair[1]) << 8];
}

// The number character of a nibble.
inline char NumberCharOfNibble(uint8_t n, NumberCharCopy copy) {
    n &= 0x0F;
    return (copy == NumberCharCopy::WithH && n == NUMBER_CODE_H_ROW) ? 'H' : NUMBER_CODE_CHARS[n];
}
// The nibble of the first row whose number character is c (the copy with
// "-"); 0 when none.
inline uint8_t NibbleOfNumberChar(uint8_t c) { return NUMBER_CHAR_NIBBLES[c]; }
// The hex character of a nibble: "0"-"9", "A"-"F".
char HexCharOfNibble(uint8_t n);
// The value of an upper-case hex character; 0 for any other character.
uint8_t NibbleOfHexChar(uint8_t c);
// The value of the first triple whose character is c; 0 when none.
uint8_t CodeValueOfChar(uint8_t c, CodeTripleRows rows);
// The character of the first triple whose value is v; a blank when none.
char CodeCharOfValue(uint8_t v, CodeTripleRows rows);

// ---- The engine's set-B operations --------------------------------------------
//
// Copy 1 reads the number characters with "H", copy 2 those with "-".

uint8_t NibbleToNumberCharB(uint8_t n);
uint8_t NibbleToNumberCharB2(uint8_t n);
uint8_t HighNibbleToNumberCharB(uint8_t b);
uint8_t HighNibbleToNumberCharB2(uint8_t b);
uint8_t NibbleToHexCharB(uint8_t n);
uint8_t NibbleToHexCharB2(uint8_t n);
uint8_t HighNibbleToHexCharB(uint8_t b);
// The nibble of the first copy-2 row whose number character is c; 0 when none.
uint8_t NumberCharToNibbleB(uint8_t c);
uint8_t NumberCharToHighNibbleB(uint8_t c);
// The nibble of the first row whose hex character is c (upper case); 0 when none.
uint8_t HexCharToNibbleB(uint8_t c);
uint8_t HexCharToHighNibbleB(uint8_t c);
// The value of the first set-B triple whose character is c; 0 when none.
uint8_t CodeCharToValueB(uint8_t c);
// Bits 3-0 of that value moved into bits 7-4 (so "G" gives 0, "H" 0x10).
uint8_t CodeCharToHighValueB(uint8_t c);
// The character of the first set-B triple whose value is v; a blank when none.
uint8_t ValueToCodeCharB(uint8_t v);
