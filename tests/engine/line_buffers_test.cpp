/*
 * Checks copies out of fields that store a count byte followed by their text. The number of bytes
 * copied is the smaller of the stored count and the field's limit, so a bad count cannot overrun
 * the destination. Line buffer records and the unit's status buffer both keep a short field at
 * byte 0 and a longer one at byte 3. The rest of the destination is left as it was, which makes
 * the returned count the only sign of where the data ends.
 */
#include "engine/line_buffers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

// The unit's status buffer starts empty, whatever the factory state holds.
class LineBuffersTest : public ImageTest {
protected:
    // The base prepares the image first; clearing the buffer before that call could be undone by
    // it.
    void SetUp() override {
        ImageTest::SetUp();
        std::memset(UnitStatusBuffer, 0, sizeof UnitStatusBuffer);
    }
};

TEST(LineBuffersCopyTest, CopyUpToTakesTheSmallerCount) {
    const uint8_t source[5] = {1, 2, 3, 4, 5};
    uint8_t destination[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(CopyUpTo(destination, source, 5, 2), 2);
    EXPECT_EQ(destination[1], 2);
    // No padding or terminator follows the two copied bytes.
    EXPECT_EQ(destination[2], 9);
    EXPECT_EQ(CopyUpTo(destination, source, 3, 8), 3);
    EXPECT_EQ(destination[3], 9);
    EXPECT_EQ(CopyUpTo(destination, source, 0, 8), 0);
    EXPECT_EQ(CopyUpTo(destination, source, 5, 0), 0);
}

TEST_F(LineBuffersTest, FreshTableYieldsNothing) {
    uint8_t destination[8];
    for (uint8_t n = 0; n < LINE_BUFFER_RECORDS; ++n) {
        std::memset(destination, 0xAA, sizeof destination);
        EXPECT_EQ(CopyLineBufferField2(destination, n), 0);
        EXPECT_EQ(CopyLineBufferField8(destination, n), 0);
        EXPECT_EQ(destination[0], 0xAA);
    }
}

TEST_F(LineBuffersTest, FieldsAreBoundedByTheirLengthAndLimit) {
    // Index 33 is the last record, so this also covers the upper edge of the table.
    uint8_t* last = records::LineBufferTable[33];
    last[0] = 7;  // more than field A holds: the limit of 2 wins
    last[1] = 'A';
    last[2] = 'B';
    last[3] = 3;
    std::memcpy(last + 4, "12345678", 8);
    uint8_t destination[8];
    std::memset(destination, '.', sizeof destination);
    EXPECT_EQ(CopyLineBufferField2(destination, 33), 2);
    EXPECT_EQ(std::memcmp(destination, "AB......", 8), 0);
    EXPECT_EQ(CopyLineBufferField8(destination, 33), 3);
    EXPECT_EQ(std::memcmp(destination, "123.....", 8), 0);
    last[3] = 200;
    EXPECT_EQ(CopyLineBufferField8(destination, 33), 8);
    EXPECT_EQ(std::memcmp(destination, "12345678", 8), 0);

    // No record 34: nothing is read, nothing copied.
    std::memset(destination, '.', sizeof destination);
    EXPECT_EQ(CopyLineBufferField2(destination, 34), 0);
    EXPECT_EQ(CopyLineBufferField8(destination, 255), 0);
    EXPECT_EQ(destination[0], '.');
}

TEST_F(LineBuffersTest, StatusFieldsCopyNoMoreThanTheirLimit) {
    uint8_t destination[8];
    std::memset(destination, '.', sizeof destination);
    EXPECT_EQ(CopyStatusField6(destination), 0);  // nothing writes the buffer
    EXPECT_EQ(CopyStatusField2(destination), 0);
    EXPECT_EQ(destination[0], '.');

    UnitStatusBuffer[0] = 9;
    UnitStatusBuffer[1] = 'a';
    UnitStatusBuffer[2] = 'b';
    UnitStatusBuffer[3] = 40;
    std::memcpy(UnitStatusBuffer + 4, "123456", 6);
    EXPECT_EQ(CopyStatusField2(destination), 2);
    EXPECT_EQ(std::memcmp(destination, "ab......", 8), 0);
    // Both copies start at destination[0], so this one overwrites "ab"; the count of 40 is cut to
    // 6 and the last two dots remain.
    EXPECT_EQ(CopyStatusField6(destination), 6);
    EXPECT_EQ(std::memcmp(destination, "123456..", 8), 0);
}

}  // namespace
