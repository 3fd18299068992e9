/*
 * Translates between nibbles or code values and the characters that stand for them, and builds the
 * table that packs two number characters into one byte. The general searches take the row range as
 * an argument, and the set-B operations after them fix that choice. Operations on a high nibble
 * shift it down before the lookup or shift the result up after it. The tables are constant, so the
 * calls need no order.
 */
#include "engine/code_tables.h"

#include <cstddef>

#include "engine/field_parsers.h"

namespace {

struct CodeTriple {
    uint8_t value;
    char letter;
    char character;
};

// Rows 17-19 repeat 13-15, so the first match always wins.
constexpr CodeTriple kCodeTriples[] = {
    {0, '0', ' '},  {1, '1', '1'},  {2, '2', '2'},  {3, '3', '3'},  {4, '4', '4'},  {5, '5', '5'},
    {6, '6', '6'},  {7, '7', '7'},  {8, '8', '8'},  {9, '9', '9'},  {10, 'A', '0'}, {11, 'B', '*'},
    {12, 'C', '#'}, {13, 'D', 'P'}, {14, 'E', '-'}, {15, 'F', 'M'}, {16, 'G', 'G'}, {13, 'D', 'P'},
    {14, 'E', '-'}, {15, 'F', 'M'}, {17, 'H', 'H'}, {18, 'I', 'I'}, {19, 'J', 'J'}, {20, 'K', 'K'},
};
// RowCount finds the end of set B by leaving off the last row, so a row appended here would change
// what set B covers.
static_assert(sizeof kCodeTriples / sizeof kCodeTriples[0] == 24);

size_t RowCount(CodeTripleRows rows) {
    constexpr size_t all = sizeof kCodeTriples / sizeof kCodeTriples[0];
    // Set B stops before {20, 'K', 'K'}: there "K" gives 0 and value 20 gives a blank.
    return rows == CodeTripleRows::SetB ? all - 1 : all;
}

uint8_t High(uint8_t b) { return static_cast<uint8_t>(b >> 4); }
uint8_t ToHigh(uint8_t n) { return static_cast<uint8_t>(n << 4); }

}  // namespace

// Made row by row through plain pointers: the compilers bound the steps of
// a constant evaluation, and a call per entry would pass clang's bound.
constinit const std::array<uint8_t, 65536> NUMBER_CHAR_PAIR_BYTES = [] {
    std::array<uint8_t, 65536> bytes{};
    uint8_t nibbles[256] = {};
    for (size_t c = 0; c < 256; ++c) nibbles[c] = NUMBER_CHAR_NIBBLES[c];
    for (size_t second = 0; second < 256; ++second) {
        const uint8_t high = uint8_t(nibbles[second] << 4);
        // The second character picks the row, the first the column: "1" then "2" is index 0x3231,
        // in row 0x32, and holds 0x21.
        uint8_t* row = bytes.data() + (second << 8);
        for (size_t first = 0; first < 256; ++first) row[first] = uint8_t(nibbles[first] | high);
    }
    return bytes;
}();

char HexCharOfNibble(uint8_t n) { return static_cast<char>(HexDigitChar(n & 0x0F)); }

uint8_t NibbleOfHexChar(uint8_t c) { return IsUpperHexDigitChar(c) ? HexCharValue(c) : 0; }

// A result of 0 has two meanings: the blank has value 0 too, so a caller cannot tell it from a
// character that no row has.
uint8_t CodeValueOfChar(uint8_t c, CodeTripleRows rows) {
    for (size_t i = 0; i < RowCount(rows); ++i)
        if (static_cast<uint8_t>(kCodeTriples[i].character) == c) return kCodeTriples[i].value;
    return 0;
}

char CodeCharOfValue(uint8_t v, CodeTripleRows rows) {
    for (size_t i = 0; i < RowCount(rows); ++i)
        if (kCodeTriples[i].value == v) return kCodeTriples[i].character;
    return ' ';
}

// ---- The engine's set-B operations --------------------------------------------

uint8_t NibbleToNumberCharB(uint8_t n) { return static_cast<uint8_t>(NumberCharOfNibble(n, NumberCharCopy::WithH)); }
uint8_t NibbleToNumberCharB2(uint8_t n) {
    return static_cast<uint8_t>(NumberCharOfNibble(n, NumberCharCopy::WithDash));
}
uint8_t HighNibbleToNumberCharB(uint8_t b) { return NibbleToNumberCharB(High(b)); }
uint8_t HighNibbleToNumberCharB2(uint8_t b) { return NibbleToNumberCharB2(High(b)); }
uint8_t NibbleToHexCharB(uint8_t n) { return static_cast<uint8_t>(HexCharOfNibble(n)); }
uint8_t NibbleToHexCharB2(uint8_t n) { return NibbleToHexCharB(n); }
uint8_t HighNibbleToHexCharB(uint8_t b) { return NibbleToHexCharB(High(b)); }

// Reads the copy with "-", so the "H" that copy 1 writes for nibble 14 comes back as 0, not 14.
uint8_t NumberCharToNibbleB(uint8_t c) { return NibbleOfNumberChar(c); }
uint8_t NumberCharToHighNibbleB(uint8_t c) { return ToHigh(NumberCharToNibbleB(c)); }
uint8_t HexCharToNibbleB(uint8_t c) { return NibbleOfHexChar(c); }
uint8_t HexCharToHighNibbleB(uint8_t c) { return ToHigh(HexCharToNibbleB(c)); }

uint8_t CodeCharToValueB(uint8_t c) { return CodeValueOfChar(c, CodeTripleRows::SetB); }
uint8_t CodeCharToHighValueB(uint8_t c) { return ToHigh(CodeCharToValueB(c) & 0x0F); }
uint8_t ValueToCodeCharB(uint8_t v) { return static_cast<uint8_t>(CodeCharOfValue(v, CodeTripleRows::SetB)); }
