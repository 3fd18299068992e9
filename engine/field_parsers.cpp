/*
 * Converts between the characters of a terminal line and numbers. The readers take positions in
 * the line, leave it unchanged and hand back a value, a count or a marker for a bad field, so a
 * caller has to test for that marker before using the result. The number writers append at the
 * cursor; the 16-bit one widens its value and leaves the work to the 32-bit one.
 */
#include "engine/field_parsers.h"

#include "engine/line_writer.h"
#include "platform/ascii.h"

uint16_t ParseDigitsField16(const TerminalLine& line, uint8_t position, uint8_t count, uint16_t low, uint16_t high) {
    uint16_t sum = 0;
    for (unsigned i = 0; i < count; ++i)
        sum = static_cast<uint16_t>(sum * 10u + (LineCharAt(line, position + i) & 0x0F));
    // Four characters give at most 15 * 1111 = 16665, so a field of that length cannot wrap before
    // this test.
    return sum >= low && sum <= high ? sum : FIELD_INVALID16;
}

uint32_t ParseDigitsField32(const TerminalLine& line, uint8_t position, uint8_t count, uint32_t low, uint32_t high) {
    uint32_t sum = 0;
    for (unsigned i = 0; i < count; ++i) sum = sum * 10u + (LineCharAt(line, position + i) & 0x0Fu);
    return sum >= low && sum <= high ? sum : FIELD_INVALID32;
}

uint8_t MeasureDigitField(const TerminalLine& line, uint8_t position) {
    unsigned count = 0;
    bool allDigits = true;
    while (count < 16 && position + count < TERMINAL_TEXT_SIZE) {
        // The text is indexed directly here, so the loop condition has to keep the position inside
        // it.
        uint8_t c = line.text[position + count];
        if (c == ' ') break;
        if (!IsDigit(c)) allDigits = false;
        ++count;
    }
    // A blank first character leaves the count at 0 and the flag true, so an empty field gives 0,
    // not the marker.
    if (allDigits) return static_cast<uint8_t>(count);
    return count == 1 ? 1 : FIELD_INVALID8;
}

uint8_t CountLeadingDigits(const uint8_t* text, uint8_t limit) {
    uint8_t n = 0;
    while (n < limit && IsDigit(text[n])) ++n;
    return n;
}

uint8_t DialDigitValue(uint8_t c) {
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(c - '0');
    return c == '0' ? 10 : 0;
}

uint8_t HasNonZeroDigit(const TerminalLine& line, uint8_t position, uint8_t count) {
    for (unsigned i = 0; i < count; ++i)
        if (LineCharAt(line, position + i) != '0') return 1;
    return 0;
}

uint8_t HasNonBlank(const TerminalLine& line, uint8_t position, uint8_t count) {
    for (unsigned i = 0; i < count; ++i)
        if (LineCharAt(line, position + i) != ' ') return 1;
    return 0;
}

// Above 15 the letters run on past "F" (16 gives "G").
uint8_t HexDigitChar(uint8_t value) { return static_cast<uint8_t>(value < 16 ? HexDigitOf(value) : value + 55); }

uint8_t HexCharValue(uint8_t c) { return static_cast<uint8_t>(IsDigit(c) ? c - '0' : c - 55); }

bool IsUpperHexDigitChar(uint8_t c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }

// The digits are taken from the least significant end by repeated division:
// the same characters as dividing by falling powers of the base, but with no
// power to overflow, however long the count.
void AppendNumber32(TerminalLine& line, uint32_t value, uint8_t count, uint8_t base) {
    // With a count of 0 the index count - 1u would wrap to a huge number and the loop would write
    // far outside the array.
    if (count == 0) return;
    if (base < 2) base = 10;
    uint8_t digits[256];
    // 305 with count 4 in base 10 stores 5, 0 and 3 from the back, then 0 in front: "0305".
    for (unsigned i = count - 1u; i > 0; --i) {
        digits[i] = static_cast<uint8_t>(value % base);
        value /= base;
    }
    digits[0] = static_cast<uint8_t>(value);  // whatever is above base ^ (count - 1)
    for (unsigned i = 0; i < count; ++i) AppendLineChar(line, HexDigitChar(digits[i]));
}

void AppendNumber(TerminalLine& line, uint16_t value, uint8_t count, uint8_t base) {
    AppendNumber32(line, value, count, base);
}
