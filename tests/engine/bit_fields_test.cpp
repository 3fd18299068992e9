/*
 * Checks the helpers that pack small values into parts of a byte and store wider numbers byte by
 * byte. Setters are run on bytes with known contents, and the getters then read the same bytes
 * back. The helpers differ on values that are too large: the two- and three-bit fields and the
 * one-hot byte become 0, while the nibble setters keep the low four bits.
 */
#include "engine/bit_fields.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The field's name gives its highest and lowest bit; low and width restate that as numbers, so the
// expected mask is worked out independently of the functions under test.
struct FieldCase {
    const char* name;
    void (*set)(uint8_t, uint8_t*);
    uint8_t (*get)(const uint8_t*);
    unsigned low;
    unsigned width;
};

const std::vector<FieldCase> kFields = {
    {"76", SetBits76, GetBits76, 6, 2}, {"65", SetBits65, GetBits65, 5, 2}, {"54", SetBits54, GetBits54, 4, 2},
    {"43", SetBits43, GetBits43, 3, 2}, {"32", SetBits32, GetBits32, 2, 2}, {"21", SetBits21, GetBits21, 1, 2},
    {"10", SetBits10, GetBits10, 0, 2}, {"75", SetBits75, GetBits75, 5, 3}, {"64", SetBits64, GetBits64, 4, 3},
    {"20", SetBits20, GetBits20, 0, 3},
};

// Values 0, 1, max, max+1 and 255 from both an empty and a full byte: values
// in range land in the field, the rest clear it, and no other bit moves.
TEST(BitFieldsTest, SmallFieldsWriteOnlyTheirBits) {
    for (const auto& f : kFields) {
        // For bits 5-4, width 2 gives max 3, and 3 << 4 gives the mask 0x30.
        const unsigned max = (1u << f.width) - 1;
        const uint8_t mask = static_cast<uint8_t>(max << f.low);
        for (uint8_t start : {uint8_t(0x00), uint8_t(0xFF)}) {
            for (unsigned v : {0u, 1u, max, max + 1, 255u}) {
                SCOPED_TRACE(testing::Message() << "bits " << f.name << " start " << int(start) << " value " << v);
                uint8_t b = start;
                f.set(static_cast<uint8_t>(v), &b);
                const unsigned stored = (v >= 1 && v <= max) ? v : 0;
                EXPECT_EQ(b & ~mask & 0xFF, start & ~mask & 0xFF);
                EXPECT_EQ(f.get(&b), stored);
            }
        }
    }
}

TEST(BitFieldsTest, KnownBytes) {
    uint8_t b = 0xFF;
    // 4 does not fit in two bits, so the field is cleared: 0xFF without 0x30 is 0xCF.
    SetBits54(4, &b);
    EXPECT_EQ(b, 0xCF);
    b = 0xFF;
    SetBits54(2, &b);
    EXPECT_EQ(b, 0xEF);
    b = 0xFF;
    SetBits75(0, &b);
    EXPECT_EQ(b, 0x1F);

    const uint8_t f0 = 0xF0, x18 = 0x18;
    EXPECT_EQ(GetBits64(&f0), 7);
    EXPECT_EQ(GetBits65(&f0), 3);
    EXPECT_EQ(GetBits43(&x18), 3);
}

TEST(BitFieldsTest, NibblesKeepTheOtherHalf) {
    uint8_t b = 0x00;
    // 0x1A loses its upper half and leaves 0xA, which moves up to give 0xA0.
    SetHighNibble(0x1A, &b);
    EXPECT_EQ(b, 0xA0);
    b = 0xF3;
    SetLowNibble(5, &b);
    EXPECT_EQ(b, 0xF5);
    // A value above 15 is masked: it never spills into the high half.
    b = 0x30;
    SetLowNibble(0x1C, &b);
    EXPECT_EQ(b, 0x3C);
    b = 0x5A;
    EXPECT_EQ(GetHighNibble(&b), 0x5);
    EXPECT_EQ(GetLowNibble(&b), 0xA);
}

TEST(BitFieldsTest, WordsAreLeastSignificantFirst) {
    // The 0xEE bytes at both ends are guards: a store that runs past its two or four bytes would
    // change one of them.
    uint8_t bytes[6] = {0xEE, 0, 0, 0, 0, 0xEE};
    StoreWord(0x1234, bytes + 1);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x12);
    EXPECT_EQ(LoadWord(bytes + 1), 0x1234);
    StoreDword(0xA1B2C3D4u, bytes + 1);
    EXPECT_EQ(bytes[0], 0xEE);
    EXPECT_EQ(bytes[1], 0xD4);
    EXPECT_EQ(bytes[4], 0xA1);
    EXPECT_EQ(bytes[5], 0xEE);
    EXPECT_EQ(LoadDword(bytes + 1), 0xA1B2C3D4u);
    StoreByte(0x7F, bytes);
    EXPECT_EQ(LoadByte(bytes), 0x7F);
}

TEST(BitFieldsTest, OneHotRoundTrip) {
    for (uint8_t n = 0; n <= 8; ++n) {
        // Starting from 0xFF shows that SetOneHot replaces the whole byte and does not merely add
        // a bit.
        uint8_t b = 0xFF;
        SetOneHot(n, &b);
        EXPECT_EQ(b, n == 0 ? 0 : 1u << (n - 1));
        EXPECT_EQ(HighestSetBit(&b), n);
    }
    uint8_t b = 0xFF;
    SetOneHot(9, &b);  // no undefined shift: an out-of-range choice is none
    EXPECT_EQ(b, 0);
    SetOneHot(255, &b);
    EXPECT_EQ(b, 0);
    // Bits 0 and 2 are set; positions count from 1, so the highest is 3, and 0 remains free to
    // mean no bit.
    b = 0x05;
    EXPECT_EQ(HighestSetBit(&b), 3);
}

}  // namespace
