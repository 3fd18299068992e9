/*
 * Checks the codecs that carry values between the text of a terminal line and packed bytes:
 * position codes, digit strings in two nibble orders, hex digits, digit pairs and single bits.
 * Most forms come as a trio: a packer reads characters at a text position and writes bytes, a
 * verifier compares the same characters with stored bytes and answers 0 for equal or 2 for
 * different, and an appender writes the stored value at the cursor. The tests run the trios
 * against each other and against known bytes. Many of them also check what must stay untouched,
 * such as a neighbouring nibble, the next byte or the line's terminator.
 */
#include "engine/codecs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

// A line whose text is `text`, blank padded, with the cursor after it.
TerminalLine LineWith(const std::string& text) {
    // Value initialisation zeroes the fields that are not set below. Several tests later expect
    // the terminator still to be 0 after an appender has filled the line.
    TerminalLine line{};
    std::memset(line.text, ' ', sizeof line.text);
    std::memcpy(line.text, text.data(), std::min(text.size(), sizeof line.text));
    line.length = static_cast<uint8_t>(std::min(text.size(), sizeof line.text));
    return line;
}

// Stops at the cursor, so the blank padding behind it is not part of the result. An appender that
// wrote characters without moving the cursor would therefore fail the comparison.
std::string TextOf(const TerminalLine& line) {
    return std::string(reinterpret_cast<const char*>(line.text), line.length);
}

// The appenders leave the digit split behind in the image.
class CodecsTest : public ImageTest {};

// ---- Position codes ----------------------------------------------------------

TEST_F(CodecsTest, PositionParsersMatrix) {
    // One code has up to four readings. The general index runs on through the ranges, so 157 is 57
    // and 201 is 61. The port reading leaves out 157 to 160, which makes 201 port 57. 255 stands
    // for a refused code in each column.
    struct Row {
        const char* code;
        int index;    // ParsePositionCode, ...Except8, ...Checked
        int index12;  // ParsePositionCode12
        int short12;  // ParsePositionCode12Short
        int port;     // ParsePositionCodeToPort
    };
    const std::vector<Row> rows = {
        {"000", 0, 0, 0, 0},         {"001", 255, 255, 255, 255}, {"100", 255, 255, 255, 255},
        {"101", 1, 1, 1, 1},         {"156", 56, 56, 56, 56},     {"157", 57, 57, 255, 255},
        {"160", 60, 60, 255, 255},   {"161", 255, 255, 255, 255}, {"201", 61, 61, 61, 57},
        {"248", 108, 108, 108, 104}, {"249", 255, 255, 255, 255}, {"301", 109, 255, 255, 255},
        {"378", 186, 255, 255, 255}, {"379", 255, 255, 255, 255}, {"400", 255, 255, 255, 255},
        {"800", 255, 255, 255, 255}, {"806", 255, 255, 255, 255}, {"200", 255, 255, 255, 255},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        // The code stands after a command prefix, at the position a handler reads.
        const TerminalLine line = LineWith(std::string("123=") + r.code);
        EXPECT_EQ(ParsePositionCode(line, 4), r.index);
        EXPECT_EQ(ParsePositionCodeExcept8(line, 4), r.index);
        EXPECT_EQ(ParsePositionCodeChecked(line, 4), r.index);
        EXPECT_EQ(ParsePositionCode12(line, 4), r.index12);
        EXPECT_EQ(ParsePositionCode12Short(line, 4), r.short12);
        EXPECT_EQ(ParsePositionCodeToPort(line, 4), r.port);
    }
}

TEST_F(CodecsTest, CodeAtTheEndOfTheTextReadsBlanksBeyondIt) {
    // Only two characters fit; the third reads as a blank, which is refused.
    const TerminalLine line = LineWith("12345678901234567890123451");
    EXPECT_EQ(ParsePositionCode(line, 25), 255);
}

TEST_F(CodecsTest, AppendPositionCodeOfEveryKindOfPort) {
    // Ports do not follow the order of the codes: 1 to 56 give 101 to 156, 57 to 104 give 201 to
    // 248, and 105 to 108 go back to 157 to 160. Ports without a code are written as "000", so the
    // text still grows by three characters.
    const std::vector<std::pair<int, const char*>> rows = {
        {0, "000"},   {1, "101"},   {56, "156"},  {57, "201"},  {104, "248"}, {105, "157"}, {108, "160"}, {109, "000"},
        {120, "000"}, {128, "000"}, {129, "301"}, {206, "378"}, {207, "000"}, {248, "000"}, {249, "800"}, {255, "806"},
    };
    for (const auto& [port, code] : rows) {
        TerminalLine line = LineWith("123=");
        AppendPositionCode(line, static_cast<PortNumber>(port));
        EXPECT_EQ(TextOf(line), std::string("123=") + code) << port;
    }
}

TEST_F(CodecsTest, EveryPortWithACodeRoundTrips) {
    // Parsing yields an index rather than a port, so PositionIndexToPort closes the circle. Port
    // 57 is written as "201", which parses to index 61 and converts back to 57. Ports 109 to 128
    // are skipped because they have no code of their own.
    for (int port = 1; port <= 206; ++port) {
        if (port >= 109 && port <= 128) continue;
        TerminalLine line = LineWith("");
        AppendPositionCode(line, static_cast<PortNumber>(port));
        EXPECT_EQ(PositionIndexToPort(ParsePositionCode(line, 0)), port) << TextOf(line);
    }
}

TEST_F(CodecsTest, AppendPositionCodeStopsAtTheEndOfTheText) {
    // With 25 of the 27 characters used, port 129 has room for only the "30" of its code "301".
    // The last digit is dropped and the cursor stops at 27.
    TerminalLine line = LineWith("1234567890123456789012345");
    AppendPositionCode(line, 129);
    EXPECT_EQ(line.length, 27);
    EXPECT_EQ(TextOf(line), "123456789012345678901234530");
    EXPECT_EQ(line.terminator, 0);
}

// ---- Digit strings -----------------------------------------------------------

TEST_F(CodecsTest, DialDigitsRoundTripBothOrdersKeepingTheNeighbourNibble) {
    // The two nibble orders share one test body through these pointers. An odd count fills only
    // half of the last byte: the high half when the high nibble comes first, so 0x0F is kept, and
    // the low half in the other order, so 0xF0 is kept.
    struct Order {
        void (*pack)(const TerminalLine&, unsigned, unsigned, uint8_t*);
        uint8_t (*verify)(const TerminalLine&, unsigned, unsigned, const uint8_t*);
        void (*append)(TerminalLine&, unsigned, const uint8_t*);
        uint8_t keptMask;  // the half an odd last character leaves alone
    };
    const Order orders[] = {{PackDialDigits, VerifyDialDigits, AppendDialDigits, 0x0F},
                            {PackDialDigitsLowFirst, VerifyDialDigitsLowFirst, AppendDialDigitsLowFirst, 0xF0}};
    for (const auto& o : orders) {
        // The first string holds all fifteen characters of the code, and the lengths cover odd and
        // even counts. A "0" has to pack as a non-zero nibble here, because the appenders take a
        // zero nibble as the end of the digits.
        for (std::string digits : {"1234567890#c,-=", "0#", "9", "1234"}) {
            SCOPED_TRACE(digits);
            const TerminalLine line = LineWith("123=" + digits);
            const unsigned n = static_cast<unsigned>(digits.size());
            uint8_t bytes[10];
            // A background of 0xFF makes a stray write visible, both in the half byte that must be
            // kept and in the byte after the last digit.
            std::memset(bytes, 0xFF, sizeof bytes);
            o.pack(line, n, 4, bytes);
            EXPECT_EQ(o.verify(line, n, 4, bytes), 0);
            if (n % 2) {
                EXPECT_EQ(bytes[n / 2] & o.keptMask, 0xFF & o.keptMask);
            }
            EXPECT_EQ(bytes[(n + 1) / 2], 0xFF);  // nothing written beyond

            // A one-character change is a difference.
            TerminalLine other = line;
            // The last character is the one changed, so for odd counts the verifier must also look
            // at the half-filled byte. The replacement is chosen so that it differs from what was
            // there.
            other.text[4 + n - 1] = other.text[4 + n - 1] == '1' ? '2' : '1';
            EXPECT_EQ(o.verify(other, n, 4, bytes), 2);

            TerminalLine shown = LineWith("123=");
            // The 0xFF background would read as further digits, so the bytes after the value
            // become zero, as does the unused half of an odd last byte. For "9" with the high
            // nibble first, 0x9F turns into 0x90.
            std::memset(bytes + (n + 1) / 2, 0, sizeof bytes - (n + 1) / 2);
            if (n % 2) bytes[n / 2] &= static_cast<uint8_t>(~o.keptMask);
            o.append(shown, n, bytes);
            EXPECT_EQ(TextOf(shown), "123=" + digits);
        }
    }
}

TEST_F(CodecsTest, DialDigitKnownBytes) {
    // The 7 in the second byte belongs to a neighbour. Packing "12#" puts the 0xB of "#" into the
    // high half and leaves the 7, giving 0xB7. The low-first order below mirrors this and gives
    // 0x7B.
    uint8_t bytes[2] = {0, 0x07};
    PackDialDigits(LineWith("12#"), 3, 0, bytes);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0xB7);

    bytes[1] = 0x70;
    PackDialDigitsLowFirst(LineWith("12#"), 3, 0, bytes);
    EXPECT_EQ(bytes[0], 0x21);
    EXPECT_EQ(bytes[1], 0x7B);

    // Blanks and characters outside the code pack as 0.
    PackDialDigits(LineWith("x "), 2, 0, bytes);
    EXPECT_EQ(bytes[0], 0x00);

    const uint8_t stored[2] = {0x12, 0x30};
    TerminalLine line = LineWith("");
    // The count of 5 exceeds the three digits stored. The fourth nibble is zero and ends the text
    // at "123", whereas in the next case the count of 2 ends it first.
    AppendDialDigits(line, 5, stored);
    EXPECT_EQ(TextOf(line), "123");
    line = LineWith("");
    AppendDialDigits(line, 2, stored);
    EXPECT_EQ(TextOf(line), "12");
    line = LineWith("");
    AppendDialDigitsLowFirst(line, 4, stored);
    EXPECT_EQ(TextOf(line), "21");  // stops at the zero low nibble of byte 1

    // A stored blank verifies against a blank past the end of the text.
    const uint8_t blank[1] = {0x10};
    // The text fills all 27 characters, so position 26 is the final "1" and matches the high
    // nibble. Position 27 lies past the text, counts as a blank and matches the zero in the low
    // nibble.
    EXPECT_EQ(VerifyDialDigits(LineWith("1234567890123456789012345 1"), 2, 26, blank), 0);
}

TEST_F(CodecsTest, AppendedDigitsNeverPassTheText) {
    const uint8_t stored[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0x12, 0x34, 0x56};
    // Twenty characters are already taken, so seven of the sixteen requested digits fit. Both
    // appenders must stop there without an error.
    TerminalLine line = LineWith("12345678901234567890");
    AppendDialDigits(line, 16, stored);
    EXPECT_EQ(line.length, 27);
    EXPECT_EQ(line.terminator, 0);
    line = LineWith("12345678901234567890");
    AppendHexDigits(line, 16, stored);
    EXPECT_EQ(TextOf(line), "123456789012345678901234567");
    EXPECT_EQ(line.terminator, 0);
}

TEST_F(CodecsTest, HexDigits) {
    // The third byte starts as 0x05 because five digits use only its high half: the final "1"
    // makes it 0x15. A zero nibble is an ordinary digit here and does not end the text, so the
    // leading "0" is shown again.
    uint8_t bytes[3] = {0, 0, 0x05};
    const TerminalLine line = LineWith("0A9F1");
    PackHexDigits(line, 5, 0, bytes);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0x9F);
    EXPECT_EQ(bytes[2], 0x15);
    EXPECT_EQ(VerifyHexDigits(line, 5, 0, bytes), 0);
    EXPECT_EQ(VerifyHexDigits(LineWith("0a9F1"), 5, 0, bytes), 2);  // upper case only

    TerminalLine shown = LineWith("");
    AppendHexDigits(shown, 5, bytes);
    EXPECT_EQ(TextOf(shown), "0A9F1");

    // A character outside the hex digits never spills into the other half.
    uint8_t one = 0;
    PackHexDigits(LineWith("1a"), 2, 0, &one);
    EXPECT_EQ(one >> 4, 1);
}

TEST_F(CodecsTest, ClearPackedDigits) {
    uint8_t bytes[3] = {0x12, 0x34, 0x56};
    // Three digits cover the first byte and the high half of the second. The result is 2 because
    // the other half still holds a 4. It is 0 when nothing is left there, as with 0x30 below, or
    // when the count is even.
    EXPECT_EQ(ClearPackedDigits(3, bytes), 2);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x04);
    EXPECT_EQ(bytes[2], 0x56);
    uint8_t even[2] = {0x12, 0x34};
    EXPECT_EQ(ClearPackedDigits(2, even), 0);
    EXPECT_EQ(even[0], 0);
    EXPECT_EQ(even[1], 0x34);
    uint8_t clean[2] = {0x12, 0x30};
    EXPECT_EQ(ClearPackedDigits(3, clean), 0);
    EXPECT_EQ(clean[1], 0);
}

TEST_F(CodecsTest, DigitPairs) {
    const std::vector<std::pair<const char*, uint8_t>> rows = {
        {"00", 0x00}, {"0#", 0x0B}, {"19", 0x19}, {"c,", 0xCD}, {"-=", 0xEF}};
    for (const auto& [text, code] : rows) {
        SCOPED_TRACE(text);
        // The starting value has neither half zero, so the pair "00" passes only if both halves
        // are really overwritten. In a pair "0" packs as 0, and the appender shows both characters
        // even when the byte is zero.
        uint8_t b = 0xAA;
        const TerminalLine line = LineWith(text);
        PackDigitPair(line, 0, &b);
        EXPECT_EQ(b, code);
        EXPECT_EQ(VerifyDigitPair(line, 0, &b), 0);
        TerminalLine shown = LineWith("");
        AppendDigitPair(shown, &b);
        EXPECT_EQ(TextOf(shown), text);
    }
    const uint8_t b = 0x0B;
    EXPECT_EQ(VerifyDigitPair(LineWith("1#"), 0, &b), 2);
}

// ---- Bit arrays ------------------------------------------------------------

TEST_F(CodecsTest, BitmapBits) {
    const TerminalLine unused = LineWith("");
    uint8_t bytes[4] = {};
    // Bits count from the lowest bit of the first byte: 9 divided by 8 is byte 1 with remainder 1,
    // hence the mask 0x02.
    SetBitmapBit(unused, 9, 1, bytes);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(VerifyBitmapBit(9, 1, bytes), 0);
    EXPECT_EQ(VerifyBitmapBit(9, 0, bytes), 2);
    EXPECT_EQ(VerifyBitmapBit(8, 0, bytes), 0);
    SetBitmapBit(unused, 9, 2, bytes);  // neither 0 nor 1: unchanged
    EXPECT_EQ(bytes[1], 0x02);
    TerminalLine shown = LineWith("");
    AppendBitmapBit(shown, 9, bytes);
    AppendBitmapBit(shown, 10, bytes);
    // These are two separate answers side by side, a 1 for bit 9 and a 0 for bit 10, since each
    // call appends one character.
    EXPECT_EQ(TextOf(shown), "10");
    SetBitmapBit(unused, 9, 0, bytes);
    EXPECT_EQ(bytes[1], 0);

    // Word arrays: bit 17 is bit 1 of word 1, its low byte coming first.
    uint8_t words[4] = {};
    SetBitmapBit16(unused, 17, 1, words);
    // Bit 15 is the top bit of word 0. With the low byte first it lies in byte 1 as 0x80, next to
    // the byte where word 1 begins.
    SetBitmapBit16(unused, 15, 1, words);
    EXPECT_EQ(words[2], 0x02);
    EXPECT_EQ(words[1], 0x80);
    EXPECT_EQ(VerifyBitmapBit16(17, 1, words), 0);
    EXPECT_EQ(VerifyBitmapBit16(16, 1, words), 2);
    SetBitmapBit16(unused, 15, 7, words);
    EXPECT_EQ(words[1], 0x80);
    shown = LineWith("");
    AppendBitmapBit16(shown, 15, words);
    AppendBitmapBit16(shown, 14, words);
    EXPECT_EQ(TextOf(shown), "10");
}

}  // namespace
