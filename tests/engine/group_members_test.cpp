#include "engine/group_members.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

class CodecsGroupTest : public ImageTest {
protected:
    // The group tables start empty, whatever the factory state holds.
    void SetUp() override {
        ImageTest::SetUp();
        std::memset(GroupMemberTable, 0, sizeof GroupMemberTable);
        std::memset(MemberMaskTable, 0, sizeof MemberMaskTable);
    }
    static uint16_t MaskOf(uint8_t b) {
        const uint8_t* r = MemberMaskRecord(b);
        return static_cast<uint16_t>(r[4] | (r[5] << 8));
    }
    static void SetMask(uint8_t b, uint16_t mask) {
        uint8_t* r = MemberMaskRecord(b);
        r[4] = static_cast<uint8_t>(mask);
        r[5] = static_cast<uint8_t>(mask >> 8);
    }
    static uint8_t& Slot(uint8_t g, uint8_t m) { return records::GroupMemberTable[g][m - 1]; }
};

TEST_F(CodecsGroupTest, RemovingTheLastSlotOfAMemberClearsItsGroupBit) {
    Slot(3, 1) = 40;
    Slot(3, 7) = 40;
    SetMask(40, (1u << 3) | (1u << 5));

    RemoveGroupMember(3, 7);  // still in slot 1: the bit stays
    EXPECT_EQ(Slot(3, 7), 0);
    EXPECT_EQ(MaskOf(40), (1u << 3) | (1u << 5));

    RemoveGroupMember(3, 1);
    EXPECT_EQ(Slot(3, 1), 0);
    EXPECT_EQ(MaskOf(40), 1u << 5);

    RemoveGroupMember(3, 1);  // empty slot: nothing
    EXPECT_EQ(MaskOf(40), 1u << 5);

    // Group 15 reaches bit 15 of the mask, in the second byte.
    Slot(15, 36) = 96;
    SetMask(96, 0x8000);
    RemoveGroupMember(15, 36);
    EXPECT_EQ(MaskOf(96), 0);
}

TEST_F(CodecsGroupTest, OutOfRangeArgumentsChangeNothing) {
    std::memset(GroupMemberTable, 5, sizeof GroupMemberTable);
    std::memset(MemberMaskTable, 0xFF, sizeof MemberMaskTable);
    for (auto [g, m] : std::vector<std::pair<int, int>>{{0, 1}, {16, 1}, {255, 1}, {1, 0}, {1, 37}, {1, 255}})
        RemoveGroupMember(static_cast<uint8_t>(g), static_cast<uint8_t>(m));
    for (uint8_t b : GroupMemberTable) ASSERT_EQ(b, 5);
    for (uint8_t b : MemberMaskTable) ASSERT_EQ(b, 0xFF);

    // A member number without a mask record: the slot is emptied, no mask moves.
    std::memset(GroupMemberTable, 0, sizeof GroupMemberTable);
    Slot(2, 4) = 97;
    RemoveGroupMember(2, 4);
    EXPECT_EQ(Slot(2, 4), 0);
    for (uint8_t b : MemberMaskTable) ASSERT_EQ(b, 0xFF);
    EXPECT_EQ(MemberMaskRecord(0), nullptr);
    EXPECT_EQ(MemberMaskRecord(97), nullptr);
    EXPECT_EQ(MemberMaskRecord(96), records::MemberMaskTable[95]);
}

TEST_F(CodecsGroupTest, MemberUniqueInGroup) {
    Slot(4, 2) = 11;
    EXPECT_EQ(MemberUniqueInGroup(4, 2, 11), 1);  // its own slot is skipped
    EXPECT_EQ(MemberUniqueInGroup(4, 3, 11), 0);
    EXPECT_EQ(MemberUniqueInGroup(4, 0, 11), 0);  // slot 0 skips nothing
    EXPECT_EQ(MemberUniqueInGroup(5, 2, 11), 1);  // other groups do not count
    EXPECT_EQ(MemberUniqueInGroup(4, 2, 0), 0);   // 0 is compared like any value
    EXPECT_EQ(MemberUniqueInGroup(16, 2, 0), 1);
}

}  // namespace
