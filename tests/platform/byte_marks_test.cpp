#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/byte_marks.h"

namespace {

// Each byte of the block is marked at its own bit, in both halves and at
// both ends; a byte of another value is not.
TEST(ByteBlock, MarksEachPlaceOfTheValue) {
    char bytes[BYTE_BLOCK_SIZE];
    std::memset(bytes, 'x', sizeof bytes);
    for (size_t at : {0, 14, 15, 16, 17, 31}) bytes[at] = '=';
    bytes[20] = static_cast<char>('=' | 0x80);
    const ByteBlock block(bytes);
    EXPECT_EQ(block.Marks('='), (1u << 0) | (1u << 14) | (1u << 15) | (1u << 16) | (1u << 17) | (1u << 31));
    EXPECT_EQ(block.Marks('x'),
              ~((1u << 0) | (1u << 14) | (1u << 15) | (1u << 16) | (1u << 17) | (1u << 31) | (1u << 20)));
    EXPECT_EQ(block.Marks('=' | 0x80), 1u << 20);
    EXPECT_EQ(block.Marks('\0'), 0u);
}

// The marks of 16 and 64 bytes, at the first and last byte of every chunk of
// sixteen and beside them, from a read that need not be aligned; the marks
// of two values come from the one read.
template <size_t Width>
void CheckMarksOfWidth() {
    SCOPED_TRACE(Width);
    alignas(16) char buffer[Width + 1];
    char* const bytes = buffer + 1;
    std::memset(bytes, ',', Width);
    uint64_t crs = 0;
    for (size_t at = 0; at < Width; at += 16) {
        for (size_t k : {at, at + 1, at + 15}) {
            bytes[k] = '\r';
            crs |= uint64_t(1) << k;
        }
    }
    const uint64_t all = Width == 64 ? ~uint64_t(0) : (uint64_t(1) << Width) - 1;
    const ByteMarks<Width> marks(bytes);
    EXPECT_EQ(uint64_t(marks.Marks('\r')), crs);
    EXPECT_EQ(uint64_t(marks.Marks(',')), all & ~crs);
    EXPECT_EQ(uint64_t(marks.Marks('\n')), 0u);
}

TEST(ByteMarks, MarksSixteenAndSixtyFourBytes) {
    CheckMarksOfWidth<16>();
    CheckMarksOfWidth<64>();
}

}  // namespace
