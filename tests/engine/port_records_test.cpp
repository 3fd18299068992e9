#include "engine/port_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/slot_queries.h"
#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

// The tables read here start empty, whatever the factory state holds.
class PortRecordsTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        for (auto* area : {GroupMemberTable, GroupMemberTableB, GroupMemberTableC})
            std::memset(area, 0, sizeof GroupMemberTable);
        std::memset(GroupListTable24, 0, sizeof GroupListTable24);
        std::memset(GroupListTable24B, 0, sizeof GroupListTable24B);
        std::memset(PortTable52, 0, sizeof PortTable52);
        std::memset(PortFieldTable8, 0, sizeof PortFieldTable8);
        std::memset(PortFieldTable8B, 0, sizeof PortFieldTable8B);
    }
};

TEST_F(PortRecordsTest, PortFieldsRefusePortsOutsideTheTable) {
    records::PortTable52[247][2] = 0xC5;   // port 248: group 5 under two high bits
    records::PortTable52[247][16] = 0xF3;  // bits 3-2 = 0
    records::PortTable52[0][16] = 0x08;    // port 1: bits 3-2 = 2
    EXPECT_EQ(GetPortClass(248), 5);
    EXPECT_EQ(GetPortFieldB(248), 0);
    EXPECT_EQ(GetPortFieldB(1), 2);
    for (PortNumber p : {0, 249, 255}) {
        EXPECT_EQ(GetPortClass(p), 255) << int(p);
        EXPECT_EQ(GetPortFieldB(p), 255) << int(p);
    }
    EXPECT_EQ(GetHardwareModel(), 2);
}

TEST_F(PortRecordsTest, ClassifyTerminalKey) {
    const PortNumber port = 10;
    const uint8_t g = 3;
    records::PortTable52[port - 1][2] = g;
    auto member = [&](uint8_t* table, uint8_t key) -> uint8_t& { return table[36 * g + key - 1]; };
    member(GroupMemberTable, 1) = 1;
    member(GroupMemberTableB, 2) = 1;
    member(GroupMemberTableC, 3) = 1;
    member(GroupMemberTable, 4) = 1;  // a key in two tables: the first one answers
    member(GroupMemberTableC, 4) = 1;
    uint8_t* list = records::GroupListTable24[g];
    uint8_t* listB = records::GroupListTable24B[g];
    list[5] = 20;
    listB[2] = 20;  // found at an earlier entry of the second list
    list[7] = 21;
    listB[7] = 21;  // same entry: the first list wins
    listB[23] = 36;

    const std::vector<std::pair<int, int>> rows = {{1, 1},  {2, 2},  {3, 3}, {4, 1},  {20, 5}, {21, 4},
                                                   {36, 5}, {30, 0}, {0, 0}, {37, 0}, {255, 0}};
    for (const auto& [key, answer] : rows)
        EXPECT_EQ(ClassifyTerminalKey(port, static_cast<uint8_t>(key), 0), answer) << key;

    // Another group of the same tables does not count.
    EXPECT_EQ(ClassifyTerminalKey(11, 1, 0), 0);
    // A group with no tables (above 15) and a port outside 1-248 answer 0.
    records::PortTable52[port - 1][2] = 16;
    EXPECT_EQ(ClassifyTerminalKey(port, 1, 0), 0);
    EXPECT_EQ(ClassifyTerminalKey(0, 1, 0), 0);
    EXPECT_EQ(ClassifyTerminalKey(249, 1, 0), 0);
}

TEST_F(PortRecordsTest, PortPairUsedElsewhere) {
    auto setPair = [](int port, uint8_t byte0, uint8_t byte1) {
        records::PortFieldTable8[port - 1][0] = byte0;
        records::PortFieldTable8[port - 1][1] = byte1;
    };
    setPair(70, 0xE9, 0xA4);  // bits 4-0: 9 and 4, high bits set
    EXPECT_EQ(PortPairUsedElsewhere(1, 4, 9), 1);
    EXPECT_EQ(PortPairUsedElsewhere(1, 0xE4, 9), 1);  // a is compared by bits 4-0
    EXPECT_EQ(PortPairUsedElsewhere(70, 4, 9), 0);    // the port itself
    EXPECT_EQ(PortPairUsedElsewhere(1, 4, 8), 0);
    records::PortFieldTable8B[69][0] = 99;
    EXPECT_EQ(PortPairUsedElsewhere(1, 4, 9), 0);  // exempt

    setPair(105, 9, 4);  // ports 105-108 are not looked at
    EXPECT_EQ(PortPairUsedElsewhere(1, 4, 9), 0);
    setPair(104, 9, 4);
    EXPECT_EQ(PortPairUsedElsewhere(1, 4, 9), 1);
}

}  // namespace
