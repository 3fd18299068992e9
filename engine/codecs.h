// Position, port and digit codecs.
//
// A PositionCode is the three characters of a port position typed on a
// line: a class digit (1, 2 or 3) and a two-digit position; "000" is no port.
// The parsers turn it into a PositionIndex or a PortNumber (engine/numbering.h,
// where every conversion between the numberings lives).
//
// Every text position taken here already includes g_commandLong. The parsers
// answer FIELD_INVALID8 (255) for a text they refuse.
#pragma once

#include <cstdint>

#include "engine/field_parsers.h"
#include "engine/group_members.h"
#include "engine/line_writer.h"
#include "engine/numbering.h"
#include "engine/port_records.h"
#include "engine/terminal_line.h"

// ---- Position codes ----------------------------------------------------------

// The parsers stand inline, so that a handler whose parser is a constant
// reads the code without a call.
namespace position_codes {

// The class digit and the two-digit position of the code at `pos`, each
// character counting as (code - 48), computed in 8 bits.
struct CodeParts {
    uint8_t classDigit;
    uint8_t position;
};

inline CodeParts ReadPositionCode(const TerminalLine& line, unsigned pos) {
    const uint8_t d = static_cast<uint8_t>(LineCharAt(line, pos) - 48);
    const uint8_t tens = static_cast<uint8_t>(LineCharAt(line, pos + 1) - 48);
    const uint8_t units = static_cast<uint8_t>(LineCharAt(line, pos + 2) - 48);
    return {d, static_cast<uint8_t>(tens * 10 + units)};
}

// The shared parse with the highest position accepted in each class (0 for a
// class that is refused); a code within them gives the PositionIndex of its
// position number.
inline PositionIndex ParseCodeWithin(const TerminalLine& line, unsigned pos, uint8_t max1, uint8_t max2, uint8_t max3) {
    const CodeParts c = ReadPositionCode(line, pos);
    if (c.classDigit == 0 && c.position == 0) return 0;
    if (c.position == 0) return FIELD_INVALID8;
    const uint8_t maxima[3] = {max1, max2, max3};
    if (c.classDigit < 1 || c.classDigit > 3 || c.position > maxima[c.classDigit - 1]) return FIELD_INVALID8;
    return PositionNumberToIndex(100 * c.classDigit + c.position);
}

}  // namespace position_codes

// The PositionIndex of the code at `pos`: "000" -> 0, 101-160 -> 1-60,
// 201-248 -> 61-108, 301-378 -> 109-186; anything else -> 255.
inline PositionIndex ParsePositionCode(const TerminalLine& line, unsigned pos) {
    return position_codes::ParseCodeWithin(line, pos, 60, 48, 78);
}
inline PositionIndex ParsePositionCodeExcept8(const TerminalLine& line, unsigned pos) {
    return ParsePositionCode(line, pos);
}
inline PositionIndex ParsePositionCodeChecked(const TerminalLine& line, unsigned pos) {
    return ParsePositionCode(line, pos);
}
// Only "000", 101-160 and 201-248.
inline PositionIndex ParsePositionCode12(const TerminalLine& line, unsigned pos) {
    return position_codes::ParseCodeWithin(line, pos, 60, 48, 0);
}
// Only "000", 101-156 and 201-248.
inline PositionIndex ParsePositionCode12Short(const TerminalLine& line, unsigned pos) {
    return position_codes::ParseCodeWithin(line, pos, 56, 48, 0);
}
// The PortNumber directly: "000" -> 0, 101-156 -> 1-56, 201-248 -> 57-104.
PortNumber ParsePositionCodeToPort(const TerminalLine& line, unsigned pos);

// Appends the port's three-character PositionCode at the cursor: "000" for no
// port and for ports without a code, "3nn" for 129-206, "800"-"806" for
// 249-255.
void AppendPositionCode(TerminalLine& line, PortNumber port);

// ---- Digit strings -----------------------------------------------------------
//
// DialDigitCode packs two characters a byte: blank 0, "1"-"9" 1-9, "0" 10,
// "#" 11, "c" 12, "," 13, "-" 14, "=" 15 (any other character packs as 0).
// High first puts the character at the lower text position into bits 7-4;
// low first into bits 3-0. For an odd count the last byte holds one character
// in the half that comes first and the other half keeps its value.
// Verifiers answer 0 when equal and 2 on any difference.

void PackDialDigits(const TerminalLine& line, unsigned n, unsigned pos, uint8_t* bytes);
uint8_t VerifyDialDigits(const TerminalLine& line, unsigned n, unsigned pos, const uint8_t* bytes);
// Appends the decoded characters, stopping at the first nibble 0 or after n.
void AppendDialDigits(TerminalLine& line, unsigned n, const uint8_t* bytes);
void PackDialDigitsLowFirst(const TerminalLine& line, unsigned n, unsigned pos, uint8_t* bytes);
uint8_t VerifyDialDigitsLowFirst(const TerminalLine& line, unsigned n, unsigned pos, const uint8_t* bytes);
void AppendDialDigitsLowFirst(TerminalLine& line, unsigned n, const uint8_t* bytes);

// The code of one character in DialDigitCode (0 for a character outside it),
// and the character of a nibble (blank for 0).
uint8_t DialDigitCodeOf(uint8_t c);
uint8_t DialDigitCodeChar(uint8_t nibble);

// HexDigitCode: "0"-"9", "A"-"F" two a byte, high first.
void PackHexDigits(const TerminalLine& line, unsigned n, unsigned pos, uint8_t* bytes);
uint8_t VerifyHexDigits(const TerminalLine& line, unsigned n, unsigned pos, const uint8_t* bytes);
// Appends exactly n hex characters.
void AppendHexDigits(TerminalLine& line, unsigned n, const uint8_t* bytes);

// Sets the n/2 whole bytes to 0; for an odd n also clears bits 7-4 of the
// next byte and keeps bits 3-0. 2 when those kept bits are not 0, else 0.
uint8_t ClearPackedDigits(unsigned n, uint8_t* bytes);

// DigitPairCode: always two characters a byte, high first; as DialDigitCode
// but "0" is nibble 0 and there is no blank.
void PackDigitPair(const TerminalLine& line, unsigned pos, uint8_t* byte);
uint8_t VerifyDigitPair(const TerminalLine& line, unsigned pos, const uint8_t* byte);
void AppendDigitPair(TerminalLine& line, const uint8_t* byte);

// ---- Bit arrays ------------------------------------------------------------
//
// Bit n (0-255) of a byte array is bit n mod 8 of byte n/8; of a 16-bit word
// array (words least significant byte first), bit n mod 16 of word n/16.

// Value 1 sets bit n, 0 clears it, anything else changes nothing. The line is
// not read.
void SetBitmapBit(const TerminalLine& line, unsigned n, uint8_t value, uint8_t* bytes);
uint8_t VerifyBitmapBit(unsigned n, uint8_t value, const uint8_t* bytes);
// Bit n of a bit array: bit n mod 8 of byte n/8.
inline bool BitmapBitOf(const uint8_t* bytes, unsigned n) { return (bytes[n / 8] >> (n % 8)) & 1; }
// Appends "0" or "1". Inline: a show of one bit is nothing else.
inline void AppendBitmapBit(TerminalLine& line, unsigned n, const uint8_t* bytes) {
    AppendLineChar(line, BitmapBitOf(bytes, n) ? '1' : '0');
}
void SetBitmapBit16(const TerminalLine& line, unsigned n, uint8_t value, uint8_t* words);
uint8_t VerifyBitmapBit16(unsigned n, uint8_t value, const uint8_t* words);
void AppendBitmapBit16(TerminalLine& line, unsigned n, const uint8_t* words);

// ---- Bookkeeping -----------------------------------------------------------
//
// The group-member bookkeeping (engine/group_members.h) and the port-pair
// check (engine/port_records.h) are declared in their own headers, included
// here for the callers that take them with the codecs.
