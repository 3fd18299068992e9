/*
 * Checks the lookup from item to slot and the bounded reads of the slot tables, where 255 answers
 * for a slot or port outside them.
 */
#include "engine/slot_queries.h"

#include <gtest/gtest.h>

#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

TEST(SlotQueries, MapsItemsToSlots) {
    // Slots are 0 to 31, so 32 stands for an item without one.
    const std::pair<int, int> cases[] = {{0, 32},  {3, 29},  {10, 32}, {11, 0},  {12, 2},  {17, 12}, {18, 32},
                                         {21, 14}, {26, 24}, {27, 32}, {70, 27}, {79, 32}, {80, 32}, {255, 32}};
    for (auto [item, slot] : cases) EXPECT_EQ(MapItemToSlot(item), slot) << item;
}

class SlotTables : public ImageTest {};

TEST_F(SlotTables, ReadCardAndPortTypesInsideTheTablesOnly) {
    EXPECT_EQ(GetSlotCardType2(31), 255);  // no card fitted after the cold start
    EXPECT_EQ(GetSlotPortType(5, 3), 0);
    SlotCardTableB[31] = 4;
    SlotCardTableB[5] = 7;
    SlotPortTypeTable[4 * 5 + 3] = 9;
    EXPECT_EQ(GetSlotCardType2(31), 4);
    EXPECT_EQ(GetSlotCardType2(5), 7);
    EXPECT_EQ(GetSlotCardType2(32), 255);
    EXPECT_EQ(GetSlotPortType(5, 3), 9);
    EXPECT_EQ(GetSlotPortType(5, 2), 0);
    // Each slot has four ports. Port 4 must be refused, since 4 * 5 + 4 = 24 is the first entry of
    // slot 6.
    EXPECT_EQ(GetSlotPortType(5, 4), 255);
    EXPECT_EQ(GetSlotPortType(32, 0), 255);
    EXPECT_EQ(GetActiveInputPort(), 0);
}

}  // namespace
