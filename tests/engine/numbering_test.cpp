/*
 * Checks the conversions between four ways to number the same 186 telephones: position number,
 * position index, port and terminal index. Position indexes follow the position numbers in
 * ascending order. Terminal indexes place 201 to 248 before 157 to 160, so the two agree only up
 * to 56 and again from 109. Ports equal terminal indexes up to 108 and are 20 higher from there
 * on. In most conversions 0 means that there is no such telephone.
 */
#include "engine/numbering.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(NumberingTest, PositionNumbersAndIndexesAtTheRangeEdges) {
    struct Case {
        int position;
        int index;
    };
    // The ranges are 101-160, 201-248 and 301-378, which hold 60 + 48 + 78 = 186 positions. The
    // index runs on across the gaps, so 160 gives 60 and 201 gives 61.
    const Case cases[] = {{101, 1}, {156, 56}, {157, 57}, {160, 60}, {201, 61}, {248, 108}, {301, 109}, {378, 186}};
    for (const Case& c : cases) {
        EXPECT_EQ(PositionNumberToIndex(c.position), c.index) << c.position;
        EXPECT_EQ(PositionIndexToNumber(PositionIndex(c.index)), c.position) << c.index;
        EXPECT_TRUE(IsExtensionNumber(c.position)) << c.position;
    }
    for (int outside : {-1, 0, 100, 161, 200, 249, 300, 379, 601, 65537}) {
        EXPECT_EQ(PositionNumberToIndex(outside), 0) << outside;
        EXPECT_FALSE(IsExtensionNumber(outside)) << outside;
    }
    for (int index : {0, 187, 255}) EXPECT_EQ(PositionIndexToNumber(PositionIndex(index)), 0) << index;
    // An index of no telephone has no port, and the special ports stand for
    // themselves.
    const std::pair<int, int> ports[] = {{0, 0}, {187, 255}, {248, 255}, {249, 249}, {254, 254}, {255, 255}};
    for (const auto& [index, port] : ports) EXPECT_EQ(PositionIndexToPort(PositionIndex(index)), port) << index;
}

// Every numbering names the same 186 telephones: going round through all
// of them comes back to the start.
TEST(NumberingTest, EveryPositionGoesRoundThroughPortAndTerminal) {
    for (int index = 1; index <= 186; ++index) {
        const uint16_t position = PositionIndexToNumber(PositionIndex(index));
        const PortNumber port = PositionIndexToPort(PositionIndex(index));
        EXPECT_EQ(PositionNumberOfPort(port), position) << index;
        const uint8_t terminal = PortToTerminalIndex(port);
        EXPECT_EQ(TerminalIndexToPort(terminal), port) << index;
        EXPECT_EQ(TerminalIndexToExtension(terminal), position) << index;
        // This lookup knows only ports up to 108, unlike PositionNumberOfPort(), which also
        // answers for 129 to 206.
        EXPECT_EQ(PortToPositionNumber(port), index <= 108 ? position : 0) << index;
    }
    // Ports 109 to 128 form a gap between the two used ranges, and 207 lies just past the last
    // port.
    for (int port : {0, 109, 128, 207, 248, 249, 255}) {
        EXPECT_EQ(PositionNumberOfPort(PortNumber(port)), 0) << port;
        EXPECT_EQ(PortToTerminalIndex(PortNumber(port)), 0) << port;
    }
}

TEST(NumberingTest, TheThreeTerminalLookupsAgreeOnEveryNumber) {
    for (unsigned n = 0; n <= 1000; ++n) {
        const uint16_t e = uint16_t(n);
        const uint8_t t = ExtensionToTerminalIndex(e);
        EXPECT_EQ(LookupTerminalIndex(e), t) << n;
        EXPECT_EQ(LookupTerminalIndexB(e), t) << n;
        EXPECT_EQ(t != 0, IsExtensionNumber(int(n))) << n;
    }
}

TEST(NumberingTest, LookupTerminalIndexB) {
    // 157 gives 105 because 201 to 248 take the terminal indexes 57 to 104 first.
    const std::vector<std::pair<int, int>> rows = {{101, 1},   {156, 56}, {157, 105}, {201, 57},
                                                   {378, 186}, {100, 0},  {249, 0},   {0, 0}};
    for (const auto& [number, index] : rows) EXPECT_EQ(LookupTerminalIndexB(static_cast<uint16_t>(number)), index);
}

TEST(PhoneBookTerminalIndex, MapsBothWays) {
    const struct {
        uint8_t index;
        uint16_t extension;
    } cases[] = {{1, 101}, {56, 156}, {57, 201}, {104, 248}, {105, 157}, {108, 160}, {109, 301}, {186, 378}};
    for (const auto& c : cases) {
        EXPECT_EQ(TerminalIndexToExtension(c.index), c.extension) << int(c.index);
        EXPECT_EQ(ExtensionToTerminalIndex(c.extension), c.index) << c.extension;
        EXPECT_EQ(LookupTerminalIndex(c.extension), c.index) << c.extension;
    }
    for (uint16_t e : {0, 100, 161, 200, 249, 300, 379, 601, 65535}) {
        EXPECT_EQ(ExtensionToTerminalIndex(e), 0) << e;
        EXPECT_EQ(LookupTerminalIndex(e), 0) << e;
    }
    for (int i : {0, 187, 255}) EXPECT_EQ(TerminalIndexToExtension(static_cast<uint8_t>(i)), 0) << i;
    // Every index 1-186 round-trips, and the extensions are all distinct.
    for (int i = 1; i <= 186; ++i) {
        // Two indexes sharing an extension could not both come back, so the round trip also proves
        // the extensions distinct.
        EXPECT_EQ(ExtensionToTerminalIndex(TerminalIndexToExtension(static_cast<uint8_t>(i))), i);
    }
}

TEST(NumberingTest, IndexToPortConversions) {
    struct Row {
        int index, mapLow, lowToPort, toPort;
    };
    // Indexes 57 to 60 move up by 48 and 61 to 108 down by 4, so 57 gives 105 and 61 gives 57.
    // From 109 to 186 only PositionIndexToPort() has an answer, index + 20. For 187 and 248 it
    // gives 255 where the low variant gives 0, and both pass 249 and above through.
    const std::vector<Row> rows = {
        {0, 0, 0, 0},     {1, 1, 1, 1},         {56, 56, 56, 56},   {57, 105, 105, 105}, {60, 108, 108, 108},
        {61, 57, 57, 57}, {108, 104, 104, 104}, {109, 0, 0, 129},   {150, 0, 0, 170},    {186, 0, 0, 206},
        {187, 0, 0, 255}, {248, 0, 0, 255},     {249, 0, 249, 249}, {250, 0, 250, 250},  {255, 0, 255, 255},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        const auto i = static_cast<PositionIndex>(r.index);
        EXPECT_EQ(MapLowPositionIndex(i), r.mapLow);
        EXPECT_EQ(LowPositionIndexToPort(i), r.lowToPort);
        EXPECT_EQ(PositionIndexToPort(i), r.toPort);
    }
    EXPECT_EQ(PortToPositionNumber(0), 0);
    EXPECT_EQ(PortToPositionNumber(105), 157);
    EXPECT_EQ(PortToPositionNumber(109), 0);
    EXPECT_EQ(PortToPositionNumber(129), 0);
    EXPECT_EQ(GetPortCount(), 108);
}

TEST(NumberingTest, ClassifyPositionIndex) {
    // The rows sit at the edges of each class. Indexes 57 to 60, which are positions 157 to 160,
    // form a class of their own between two runs of class 1.
    const std::vector<std::pair<int, int>> rows = {{0, 255}, {1, 1},   {56, 1},  {57, 0},  {60, 0},  {61, 1},
                                                   {108, 1}, {109, 3}, {186, 3}, {187, 2}, {254, 2}, {255, 255}};
    for (const auto& [index, cls] : rows) EXPECT_EQ(ClassifyPositionIndex(static_cast<uint8_t>(index)), cls) << index;
}

}  // namespace
