// The ASCII character classes and the hexadecimal digits that every layer
// tests and writes text with. The tests take an int, so that a char (signed
// or not), a byte and a 16-bit key code are all tested alike; a byte from
// 0x80 up, or a negative char, is in no class.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "0"-"9".
constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// True when a text holds "0"-"9" only, or nothing.
constexpr bool IsAllDigits(std::string_view text) {
    for (char c : text)
        if (!IsDigit(c)) return false;
    return true;
}

// "A"-"Z" and "a"-"z".
constexpr bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "A"-"Z", "a"-"z" and "0"-"9".
constexpr bool IsLetterOrDigit(int c) { return IsLetter(c) || IsDigit(c); }

// The letter in upper or lower case; every other character as it is.
constexpr char UpperCaseLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerCaseLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "0"-"9", "A"-"F" and "a"-"f".
constexpr bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The value of a hexadecimal digit of either case; -1 for any other
// character.
constexpr int HexDigitValue(int c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The byte that two hexadecimal digits spell (either case); a character that
// is not a hexadecimal digit counts as 0. Reads exactly two characters.
constexpr uint8_t HexPairToByte(const char* pair) {
    const int high = HexDigitValue(pair[0]);
    const int low = HexDigitValue(pair[1]);
    return static_cast<uint8_t>((high < 0 ? 0 : high) << 4 | (low < 0 ? 0 : low));
}

enum class HexCase : uint8_t { Upper, Lower };

// The hexadecimal digit of bits 3-0 of `value`: "0"-"9", then "A"-"F", or
// "a"-"f" in lower case.
constexpr char HexDigitOf(unsigned value, HexCase letters = HexCase::Upper) {
    const unsigned n = value & 0x0F;
    if (n < 10) return static_cast<char>('0' + n);
    return static_cast<char>((letters == HexCase::Upper ? 'A' : 'a') + (n - 10));
}

// Appends the two hexadecimal digits of a byte, the high one first.
inline void AppendHexByte(std::string& out, uint8_t byte, HexCase letters = HexCase::Upper) {
    out += HexDigitOf(byte >> 4, letters);
    out += HexDigitOf(byte, letters);
}

// The decimal digits of `value`, with leading "0"s up to `width` characters,
// as the C library's "%0*u" writes them ("7" with width 3 gives "007", 1234
// with width 2 "1234"), written at `out`, which has room for
// DECIMAL_TEXT_ROOM characters or `width`, whichever is more. Answers their
// count.
constexpr int DECIMAL_TEXT_ROOM = 10;  // the digits of the largest unsigned value

// The count of characters that WriteDecimal writes.
inline size_t DecimalTextLength(unsigned value, int width = 0) {
    constexpr unsigned kPowers[DECIMAL_TEXT_ROOM] = {1,      10,      100,      1000,      10000,
                                                     100000, 1000000, 10000000, 100000000, 1000000000};
    size_t digits = 1;
    while (digits < DECIMAL_TEXT_ROOM && value >= kPowers[digits]) ++digits;
    return width > static_cast<int>(digits) ? static_cast<size_t>(width) : digits;
}

inline size_t WriteDecimal(char* out, unsigned value, int width = 0) {
    const size_t n = DecimalTextLength(value, width);
    // From the last digit back: the digits, then the leading "0"s.
    char* p = out + n;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (p > out) *--p = '0';
    return n;
}

// Appends what WriteDecimal writes.
inline void AppendDecimal(std::string& out, unsigned value, int width = 0) {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(width > DECIMAL_TEXT_ROOM ? width : DECIMAL_TEXT_ROOM));
    out.resize(at + WriteDecimal(out.data() + at, value, width));
}

// Appends the escape "\xHH" of a byte (upper-case digits), as a JavaScript
// string and a line of the test probe write a byte that cannot stand as it is.
inline void AppendHexEscape(std::string& out, uint8_t byte) {
    out += "\\x";
    AppendHexByte(out, byte);
}
