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

// A half-width katakana, a character of one byte: 0xA1-0xDF.
constexpr bool IsHalfWidthKatakana(uint8_t c) { return c >= 0xA1 && c <= 0xDF; }

// How a browser reads a lead byte followed by a trail byte (the Shift_JIS
// decoder of the web's Encoding Standard, which takes the CP932 characters):
//
//   NoCharacter  the pair has no character: the browser shows a replacement
//                mark, followed by the trail byte read alone when that is
//                ASCII (0x5C a backslash);
//   Character    a character, which the browser's encoder gives back as the
//                same two bytes;
//   SecondCode   a character that has another code too (the characters of
//                lead bytes 0xED-0xEE, which lead bytes 0xFA-0xFC hold
//                again, and the row-13 copies of JIS symbols): the browser
//                shows it but sends it back as the other code;
//   PrivateUse   a user-defined character (leads 0xF0-0xF9): the browser
//                shows it as a private-use character, which its encoder has
//                no code for, so that a form sends a character reference
//                ("&#57344;") in its place.
//
// The table is made from CP932 (iconv) on first use: a pair is a second code
// when an earlier pair outside the leads 0xED-0xEF gives the same character,
// a private-use pair when its character lies in U+E000-U+F8FF.
enum class ShiftJisPair : uint8_t { NoCharacter, Character, SecondCode, PrivateUse };
ShiftJisPair ClassifyShiftJisPair(uint8_t lead, uint8_t trail);

// ---- Text saved in UTF-8 ----------------------------------------------------

// Tells a text saved in UTF-8 from Shift_JIS text, piece by piece (a file's
// lines, say): the text is UTF-8 when it begins with the UTF-8 byte order
// mark, or when every byte from 0x80 up belongs to a well-formed UTF-8
// sequence (no overlong form, no surrogate, nothing above U+10FFFF) and at
// least one sequence is of three or four bytes. Japanese text in UTF-8 is
// made of three-byte sequences (the half-width katakana too), while Shift_JIS
// text seldom gives even one well-formed sequence: a few half-width katakana
// alone can form two-byte ones, which is why two-byte sequences alone do not
// count. A text of ASCII only is not UTF-8 here.
class Utf8Finder {
public:
    // The next bytes of the text, right after the last ones: a sequence may
    // run on from them.
    void Add(std::string_view bytes);
    // The text, or one of its lines, ends here. A sequence left open is a
    // break, unless a read limit cut the text there (`cut`): the character
    // was cut, not written so.
    void EndPiece(bool cut = false);
    // A sequence left open at the end, without EndPiece, is a break too.
    bool IsUtf8() const { return !m_broken && m_open == 0 && (m_byteOrderMark || m_longSequences > 0); }

private:
    bool m_first = true;
    bool m_byteOrderMark = false;
    bool m_broken = false;
    size_t m_longSequences = 0;
    // The bytes that the open sequence still needs, and the range of the
    // next one.
    size_t m_open = 0;
    uint8_t m_low = 0x80, m_high = 0xBF;
};

// The same for a text of one piece.
inline bool IsUtf8Text(std::string_view text) {
    Utf8Finder finder;
    finder.Add(text);
    return finder.IsUtf8();
}

// True when the text is Shift_JIS as code page 932 reads it: every byte is
// ASCII, a half-width katakana, or the lead of a pair that holds a character
// (ClassifyShiftJisPair). Where a read limit cut the text (`cut`), a lead
// byte at its very end is the half of a character that was cut.
bool IsShiftJisText(std::string_view text, bool cut = false);

// The UTF-8 byte order mark, EF BB BF.
constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// ---- Conversions -----------------------------------------------------------

std::string Cp932ToUtf8(std::string_view text);
std::string Utf8ToCp932(std::string_view text);
