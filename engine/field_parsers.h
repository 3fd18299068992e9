// The field readers and value writers that every command handler shares.
//
// A text position is a byte: 0 is the first character of the line's text.
// Readers go through LineCharAt, so a position past the 27 characters reads
// as a blank; writers append at the cursor (TerminalLine.length) through the
// bounded line writer and never pass the end of the text.
#pragma once

#include <cstdint>

#include "engine/line_writer.h"
#include "engine/terminal_line.h"

// The results by which the parsers report a bad field.
constexpr uint8_t FIELD_INVALID8 = 0xFF;
constexpr uint16_t FIELD_INVALID16 = 0xFFFF;
constexpr uint32_t FIELD_INVALID32 = 0xFFFFFFFF;

// `count` characters from `position` as a decimal number (the first the
// highest), each counting (code - '0'); the characters are not tested for
// being digits, so a blank enters the sum with its own code. The sum is
// signed and never wraps. In low..high: the sum, else FIELD_INVALID8.
// Inline: every handler reads its fields through it.
inline uint8_t ParseDigitsField(const TerminalLine& line, uint8_t position, uint8_t count, uint8_t low, uint8_t high) {
    // 64 bits hold any sum of the characters a line can give without a wrap.
    int64_t sum = 0;
    for (unsigned i = 0; i < count; ++i) {
        sum = sum * 10 + (static_cast<int>(LineCharAt(line, position + i)) - '0');
        if (sum > 1000000000 || sum < -1000000000) return FIELD_INVALID8;  // far outside any u8 range
    }
    return sum >= low && sum <= high ? static_cast<uint8_t>(sum) : FIELD_INVALID8;
}

// The same with each character counting its low four bits (a blank 0, ","
// 12, "-" 13) in unsigned 16-bit arithmetic; FIELD_INVALID16 outside
// low..high.
uint16_t ParseDigitsField16(const TerminalLine& line, uint8_t position, uint8_t count, uint16_t low, uint16_t high);

// The same in unsigned 32-bit arithmetic; FIELD_INVALID32 outside low..high.
uint32_t ParseDigitsField32(const TerminalLine& line, uint8_t position, uint8_t count, uint32_t low, uint32_t high);

// Counts the characters from `position` up to the first blank or the end of
// the text, at most 16. All digits: the count. Otherwise 1 when exactly one
// character was counted, else FIELD_INVALID8.
uint8_t MeasureDigitField(const TerminalLine& line, uint8_t position);

// The number of consecutive digits "0"-"9" at `text`, at most `limit`.
uint8_t CountLeadingDigits(const uint8_t* text, uint8_t limit);

// "1"-"9" → 1-9, "0" → 10, any other character → 0.
uint8_t DialDigitValue(uint8_t c);

// 1 when any of the `count` characters from `position` is not "0".
uint8_t HasNonZeroDigit(const TerminalLine& line, uint8_t position, uint8_t count);

// 1 when any of the `count` characters from `position` is not a blank.
uint8_t HasNonBlank(const TerminalLine& line, uint8_t position, uint8_t count);

// 0..9 → "0".."9", 10..15 → "A".."F" (value + 55 above 9).
uint8_t HexDigitChar(uint8_t value);

// "0".."9" → 0..9; any other character → its code - 55 ("A".."F" → 10..15).
uint8_t HexCharValue(uint8_t c);

// True for "0".."9" and "A".."F"; "a".."f" are no digits here.
bool IsUpperHexDigitChar(uint8_t c);

// Appends exactly `count` characters of `value` in `base` (10 or 16), most
// significant first, and advances the cursor by count (characters that do
// not fit in the text are dropped). The value should be below
// base ^ count; the first character carries whatever is above.
void AppendNumber(TerminalLine& line, uint16_t value, uint8_t count, uint8_t base);

// The same for a 32-bit value.
void AppendNumber32(TerminalLine& line, uint32_t value, uint8_t count, uint8_t base);
