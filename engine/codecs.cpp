/*
 * Moves digits, position codes and single bits between the text of a terminal line and packed
 * bytes. Most codecs come as a trio: one packs from the line, one verifies the bytes against the
 * line, one appends the decoded text. The digit strings share one set of helpers, which take the
 * half order as a flag and the character code as a function pointer. Verifiers decode the stored
 * bytes and compare characters.
 */
#include "engine/codecs.h"

#include "engine/bit_fields.h"
#include "engine/field_parsers.h"
#include "engine/line_writer.h"
#include "engine/system_image.h"
#include "engine/decimal_numbers.h"

namespace {

// DialDigitCode characters by nibble; nibble 0 is a blank.
constexpr uint8_t kDialChars[16] = {' ', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '#', 'c', ',', '-', '='};

// "0" must be caught first because DialDigitCodeOf gives it 10. A blank or a character outside the
// code also packs as 0, but VerifyDigitPair then sees "0" against that character and answers 2.
uint8_t DigitPairCodeOf(uint8_t c) { return c == '0' ? 0 : DialDigitCodeOf(c); }

// Nibble 0 (and the unused 10) decode as "0".
uint8_t DigitPairChar(uint8_t nibble) { return (nibble == 0 || nibble == 10) ? '0' : kDialChars[nibble & 0x0F]; }

// A character up to "@" counts from "0", a later one as HexCharValue takes
// it; the nibble is the low four bits.
uint8_t HexNibbleOf(uint8_t c) { return static_cast<uint8_t>((c <= '@' ? c - '0' : HexCharValue(c)) & 0x0F); }

uint8_t HexChar(uint8_t nibble) { return HexDigitChar(nibble & 0x0F); }

// Character i of a packed string sits in byte i/2; the half that comes first
// is bits 7-4 when packing high first, bits 3-0 when low first.
bool InHighHalf(unsigned i, bool highFirst) { return (i % 2 == 0) == highFirst; }

// For a first byte 0x12, character 0 is nibble 1 when packed high first and nibble 2 when packed
// low first.
uint8_t NibbleAt(const uint8_t* bytes, unsigned i, bool highFirst) {
    const uint8_t b = bytes[i / 2];
    return InHighHalf(i, highFirst) ? static_cast<uint8_t>(b >> 4) : static_cast<uint8_t>(b & 0x0F);
}

// Replaces one half and keeps the other, so packing needs no cleared buffer, and an odd count
// leaves the unused half of the last byte as it was.
void PutNibble(uint8_t* bytes, unsigned i, bool highFirst, uint8_t nibble) {
    uint8_t& b = bytes[i / 2];
    if (InHighHalf(i, highFirst))
        b = static_cast<uint8_t>((b & 0x0F) | (nibble << 4));
    else
        b = static_cast<uint8_t>((b & 0xF0) | (nibble & 0x0F));
}

// The text "12" packs to 0x12 high first and to 0x21 low first.
void PackDigits(const TerminalLine& line, unsigned n, unsigned pos, uint8_t* bytes, bool highFirst,
                uint8_t (*code)(uint8_t)) {
    for (unsigned i = 0; i < n; ++i) PutNibble(bytes, i, highFirst, code(LineCharAt(line, pos + i)));
}

// Decoding the bytes, rather than packing the text again, makes a character outside the dial code
// count as a difference: it packs as 0, which decodes to a blank. The unused half after an odd
// count is not looked at.
uint8_t VerifyDigits(const TerminalLine& line, unsigned n, unsigned pos, const uint8_t* bytes, bool highFirst,
                     uint8_t (*decode)(uint8_t)) {
    for (unsigned i = 0; i < n; ++i)
        if (decode(NibbleAt(bytes, i, highFirst)) != LineCharAt(line, pos + i)) return 2;
    return 0;
}

void AppendDialString(TerminalLine& line, unsigned n, const uint8_t* bytes, bool highFirst) {
    for (unsigned i = 0; i < n; ++i) {
        const uint8_t nibble = NibbleAt(bytes, i, highFirst);
        // Nibble 0 ends the string, so a blank inside it cuts off the rest: "1 2" packs as 1, 0, 2
        // and only "1" is appended.
        if (nibble == 0) return;
        AppendLineChar(line, kDialChars[nibble]);
    }
}

}  // namespace

// ---- Position codes ----------------------------------------------------------

PortNumber ParsePositionCodeToPort(const TerminalLine& line, unsigned pos) {
    // FIELD_INVALID8 passes through unchanged.
    return PositionIndexToPort(position_codes::ParseCodeWithin(line, pos, 56, 48, 0));
}

// Ports from 249 up bypass the position numbering: 249 gives 800 and 255 gives 806.
void AppendPositionCode(TerminalLine& line, PortNumber port) {
    // The code as a decimal number; 0 writes "000".
    unsigned number = port >= 249 ? 800u + (port - 249u) : PositionNumberOfPort(port);
    // The three lowest digits of the split, highest first.
    SplitDecimalDigits(number);
    // g_digitSplit is shared and holds the lowest digit at index 0, so the loop must directly
    // follow its split and run downwards: 156 is read as 1, 5, 6 from bytes 2, 1, 0.
    for (int i = 2; i >= 0; --i) AppendLineChar(line, static_cast<uint8_t>('0' + AreaByte(g_digitSplit, size_t(i))));
}

// ---- Digit strings -----------------------------------------------------------

uint8_t DialDigitCodeOf(uint8_t c) {
    // "0" is left out here and gets 10 below, which keeps nibble 0 free for the blank that ends a
    // dial string.
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(c - '0');
    switch (c) {
        case '0': return 10;
        case '#': return 11;
        case 'c': return 12;
        case ',': return 13;
        case '-': return 14;
        case '=': return 15;
        default: return 0;  // the blank, and any character outside the code
    }
}

uint8_t DialDigitCodeChar(uint8_t nibble) { return kDialChars[nibble & 0x0F]; }

void PackDialDigits(const TerminalLine& line, unsigned n, unsigned pos, uint8_t* bytes) {
    PackDigits(line, n, pos, bytes, true, DialDigitCodeOf);
}

uint8_t VerifyDialDigits(const TerminalLine& line, unsigned n, unsigned pos, const uint8_t* bytes) {
    return VerifyDigits(line, n, pos, bytes, true, DialDigitCodeChar);
}

void AppendDialDigits(TerminalLine& line, unsigned n, const uint8_t* bytes) { AppendDialString(line, n, bytes, true); }

void PackDialDigitsLowFirst(const TerminalLine& line, unsigned n, unsigned pos, uint8_t* bytes) {
    PackDigits(line, n, pos, bytes, false, DialDigitCodeOf);
}

uint8_t VerifyDialDigitsLowFirst(const TerminalLine& line, unsigned n, unsigned pos, const uint8_t* bytes) {
    return VerifyDigits(line, n, pos, bytes, false, DialDigitCodeChar);
}

void AppendDialDigitsLowFirst(TerminalLine& line, unsigned n, const uint8_t* bytes) {
    AppendDialString(line, n, bytes, false);
}

void PackHexDigits(const TerminalLine& line, unsigned n, unsigned pos, uint8_t* bytes) {
    PackDigits(line, n, pos, bytes, true, HexNibbleOf);
}

uint8_t VerifyHexDigits(const TerminalLine& line, unsigned n, unsigned pos, const uint8_t* bytes) {
    return VerifyDigits(line, n, pos, bytes, true, HexChar);
}

void AppendHexDigits(TerminalLine& line, unsigned n, const uint8_t* bytes) {
    // Unlike the dial strings, nibble 0 is a real digit here and does not end the output.
    for (unsigned i = 0; i < n; ++i) AppendLineChar(line, HexChar(NibbleAt(bytes, i, true)));
}

// Fits strings packed high first, where an odd last character sits in bits 7-4. With n = 3, the
// bytes 0x12 0x34 become 0x00 0x04 and the answer is 2, because the low half still holds
// something.
uint8_t ClearPackedDigits(unsigned n, uint8_t* bytes) {
    for (unsigned i = 0; i < n / 2; ++i) bytes[i] = 0;
    if (n % 2 == 0) return 0;
    uint8_t& last = bytes[n / 2];
    last &= 0x0F;
    return last != 0 ? 2 : 0;
}

void PackDigitPair(const TerminalLine& line, unsigned pos, uint8_t* byte) {
    *byte = static_cast<uint8_t>((DigitPairCodeOf(LineCharAt(line, pos)) << 4) |
                                 DigitPairCodeOf(LineCharAt(line, pos + 1)));
}

// Nibbles 0 and 10 both decode as "0", so the bytes 0x10 and 0x1A both match the text "10".
uint8_t VerifyDigitPair(const TerminalLine& line, unsigned pos, const uint8_t* byte) {
    const bool equal = DigitPairChar(static_cast<uint8_t>(*byte >> 4)) == LineCharAt(line, pos) &&
                       DigitPairChar(static_cast<uint8_t>(*byte & 0x0F)) == LineCharAt(line, pos + 1);
    return equal ? 0 : 2;
}

void AppendDigitPair(TerminalLine& line, const uint8_t* byte) {
    AppendLineChar(line, DigitPairChar(static_cast<uint8_t>(*byte >> 4)));
    AppendLineChar(line, DigitPairChar(static_cast<uint8_t>(*byte & 0x0F)));
}

// ---- Bit arrays ------------------------------------------------------------

void SetBitmapBit(const TerminalLine&, unsigned n, uint8_t value, uint8_t* bytes) {
    // Bit 10 is mask 0x04 in byte 1.
    const uint8_t mask = static_cast<uint8_t>(1u << (n % 8));
    if (value == 1)
        bytes[n / 8] |= mask;
    else if (value == 0)
        bytes[n / 8] &= static_cast<uint8_t>(~mask);
}

uint8_t VerifyBitmapBit(unsigned n, uint8_t value, const uint8_t* bytes) {
    // The test value <= 1 is needed because a value such as 2 would otherwise match a cleared bit.
    return BitmapBitOf(bytes, n) == (value == 1) && value <= 1 ? 0 : 2;
}

// Words are held least significant byte first, so bit n mod 16 of word n/16
// is read and written through the word accessors.
void SetBitmapBit16(const TerminalLine&, unsigned n, uint8_t value, uint8_t* words) {
    // Bit 20 is in word 1, which starts at byte 2, with mask 0x0010. The whole word is read and
    // written back, so both of its bytes must belong to the array.
    uint8_t* w = words + 2 * (n / 16);
    const uint16_t mask = static_cast<uint16_t>(1u << (n % 16));
    if (value == 1)
        StoreWord(static_cast<uint16_t>(LoadWord(w) | mask), w);
    else if (value == 0)
        StoreWord(static_cast<uint16_t>(LoadWord(w) & ~mask), w);
}

uint8_t VerifyBitmapBit16(unsigned n, uint8_t value, const uint8_t* words) {
    const bool bit = (LoadWord(words + 2 * (n / 16)) >> (n % 16)) & 1;
    // As in VerifyBitmapBit, a value above 1 is a difference whatever the bit holds.
    return bit == (value == 1) && value <= 1 ? 0 : 2;
}

void AppendBitmapBit16(TerminalLine& line, unsigned n, const uint8_t* words) {
    const bool bit = (LoadWord(words + 2 * (n / 16)) >> (n % 16)) & 1;
    AppendLineChar(line, bit ? '1' : '0');
}
