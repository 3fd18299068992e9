/*
 * Checks the lookups into the 10,000 speed-dial attribute entries, including the results for an
 * index past the end: 255 for the group and a null pointer for the reading.
 */
#include "engine/attribute_entries.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

// The attribute table starts empty, whatever the factory state holds.
class AttributeEntriesTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        std::memset(SpeedDialAttributeTable, 0, sizeof SpeedDialAttributeTable);
    }
};

TEST_F(AttributeEntriesTest, AttributeEntries) {
    uint8_t* last = records::SpeedDialAttributeTable[9999];
    last[53] = 0x7F;
    EXPECT_EQ(GetEntryGroup(9999), 7);
    EXPECT_EQ(GetEntryGroup(0), 0);
    EXPECT_EQ(GetEntryGroup(10000), 255);
    EXPECT_EQ(GetEntryReading(9999), last + 12);
    EXPECT_EQ(GetEntryReading(10000), nullptr);

    EXPECT_EQ(IsEntryEmpty(0, last), 1);  // byte 53 is not looked at
    for (int b : {0, 12, 32}) {
        // Only the record passed in changes while entry 0 of the table stays zero, so the answer
        // follows the pointer. Each byte is reset afterwards so the next is tested alone.
        last[b] = 1;
        EXPECT_EQ(IsEntryEmpty(0, last), 0) << b;
        last[b] = 0;
    }
}

}  // namespace
