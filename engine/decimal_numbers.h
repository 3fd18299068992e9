// Decimal text to number and back, and the decimal digit split.
#pragma once

#include <cstdint>

#include "engine/field_parsers.h"
#include "platform/ascii.h"

// The value of the decimal digits at the start of `text`, at most four of
// them; reading stops at NUL and at any non-digit. FIELD_INVALID16 (0xFFFF)
// when the text does not start with a digit.
// Inline: the readers take each row's number with it.
inline uint16_t ParseDecimal4(const char* text) {
    if (text == nullptr || !IsDigit(text[0])) return FIELD_INVALID16;
    uint16_t value = 0;
    for (int i = 0; i < 4 && IsDigit(text[i]); ++i) value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
    return value;
}

// Fills `width` characters of `buffer` with blanks; for width 1, 2 or 3 then
// writes the value as exactly that many digits with leading "0"s. A value too
// large for the width writes all "0"s. No terminator is written. Result 0.
uint8_t FormatFixedDecimal(uint32_t value, uint8_t width, char* buffer);

// Clears g_digitSplit, stores the decimal digits of `value` there units
// first and sets g_digitSplitValue; result the index of the highest digit.
uint8_t SplitDecimalDigits(uint32_t value);

// The last four decimal digits of a value as BCD, one digit a nibble, the
// units in bits 3-0 (36 gives 0x0036, 1234 gives 0x1234).
uint16_t ToBcd(unsigned value);

// The value of four BCD digits (0-9999); -1 when a nibble is not a decimal
// digit.
int FromBcd(uint16_t bcd);
