// Conversions between Shift_JIS (code page 932, with the row-13 special
// characters and the extension characters of code page 932) and UTF-8,
// through iconv's "CP932" (0x5C stays a backslash, 0x7E a tilde).
//
// Invalid input never stops a conversion: a byte sequence that is not valid
// in the source becomes U+FFFD in UTF-8, and a character that CP932 cannot
// hold becomes "?", as the system's own conversions do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// ---- Byte classes ----------------------------------------------------------

// A lead byte of a double-byte Shift_JIS character: 0x81-0x9F, 0xE0-0xFC.
constexpr bool IsShiftJisLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The wider lead-byte range that the name cleaning of the phone-book records
// takes: 0x80-0x9F, 0xE0-0xFE.
constexpr bool IsShiftJisLeadByteWide(uint8_t c) { return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE); }

// A trail byte of a double-byte character: 0x40-0x7E, 0x80-0xFC.
constexpr bool IsShiftJisTrailByte(uint8_t c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// ---- Conversions -----------------------------------------------------------

std::string Cp932ToUtf8(std::string_view text);
std::string Utf8ToCp932(std::string_view text);
