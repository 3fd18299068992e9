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

}  // namespace
