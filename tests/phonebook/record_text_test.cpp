#include "phonebook/record_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>

#include "platform/sjis.h"

namespace {

// A word search marks exactly the bytes that match, whatever their
// neighbours: the bytes next to a match (one above or below it, 0x80, 0xFF)
// are those that a borrow or a carry would mark by mistake. It runs wherever
// a word read by LoadWord64 holds its first byte lowest, also in a build of
// the plain ways, which searches no text by words.
TEST(RecordTextTest, WordSearchMarksExactlyTheMatchingBytes) {
    if (std::endian::native != std::endian::little) GTEST_SKIP() << "a word holds its first byte highest here";
    const uint8_t neighbours[] = {0x00, 0x01, 0x7F, 0x80, 0x81, 0xFE, 0xFF, ',', ',' + 1, ',' - 1};
    for (uint8_t wanted : {uint8_t(0), uint8_t(',')}) {
        for (uint8_t other : neighbours) {
            if (other == wanted) continue;
            for (unsigned pattern = 0; pattern < 256; ++pattern) {
                uint8_t bytes[8];
                uint64_t expected = 0;
                for (int i = 0; i < 8; ++i) {
                    const bool match = (pattern >> i) & 1;
                    bytes[i] = match ? wanted : other;
                    if (match) expected |= uint64_t(0x80) << (8 * i);
                }
                EXPECT_EQ(MatchingBytes(LoadWord64(bytes), wanted), expected)
                    << int(wanted) << " " << int(other) << " " << pattern;
            }
        }
    }
}

// The length up to the first NUL, for fields of every size up to 24 bytes
// with the NUL at every place or missing, the other bytes being ones that
// could be mistaken for it.
TEST(RecordTextTest, TextLengthStopsAtTheFirstNul) {
    for (size_t size = 0; size <= 24; ++size) {
        for (size_t nul = 0; nul <= size; ++nul) {
            uint8_t text[24];
            for (size_t i = 0; i < size; ++i) text[i] = i % 2 ? 0x01 : 0x80;
            if (nul < size) text[nul] = 0;
            if (nul + 1 < size) text[nul + 1] = 0;  // a second NUL changes nothing
            EXPECT_EQ(TextLength(text, size), nul) << size << " " << nul;
            EXPECT_EQ(TextLength(reinterpret_cast<const char*>(text), size), nul) << size << " " << nul;
        }
    }
}

// The name cleaning as it tested each byte in turn.
void LiteralCleanNameText(uint8_t* p, size_t size) {
    for (size_t i = 0; i < size && p[i] != 0; ++i) {
        if (i + 1 < size && IsShiftJisLeadByteWide(p[i]) && IsShiftJisTrailByte(p[i + 1]))
            ++i;
        else if (IsShiftJisLeadByteWide(p[i]) || IsUnsafeTextByte(p[i]))
            p[i] = ' ';
    }
}

// Every pair of bytes, at the start of a name and across its end, and random
// names of lead, trail, unsafe and plain bytes: the cleaning leaves what the
// byte-by-byte way leaves.
TEST(RecordTextTest, NameCleaningOfTheLiteralWay) {
    auto expectSame = [](const uint8_t* text, size_t size, size_t cleaned) {
        uint8_t fast[24], literal[24];
        std::memcpy(fast, text, size);
        std::memcpy(literal, text, size);
        CleanNameText(fast, cleaned);
        LiteralCleanNameText(literal, cleaned);
        return std::memcmp(fast, literal, size) == 0;
    };
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const uint8_t text[4] = {uint8_t(a), uint8_t(b), uint8_t(a), uint8_t(b)};
            ASSERT_TRUE(expectSame(text, 4, 4)) << a << " " << b;
            ASSERT_TRUE(expectSame(text, 4, 3)) << a << " " << b;  // the second a is the last byte
        }
    }
    std::mt19937 random(7);
    const uint8_t bytes[] = {0x00, 'a',  ',',  '"',  '\\', '<',  '>',  0x1F, 0x40, 0x7E, 0x7F,
                             0x80, 0x81, 0x9F, 0xA0, 0xDF, 0xE0, 0xFC, 0xFD, 0xFE, 0xFF};
    for (int round = 0; round < 20000; ++round) {
        uint8_t text[24];
        for (uint8_t& c : text) c = bytes[random() % std::size(bytes)];
        if (random() % 2) text[random() % 24] = 0;
        ASSERT_TRUE(expectSame(text, 24, random() % 24)) << round;
    }
}

}  // namespace
