#include "engine/numbering.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberingTest, PositionNumbersAndIndexesAtTheRangeEdges) {
    struct Case {
        int position;
        int index;
    };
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
        EXPECT_EQ(PortToPositionNumber(port), index <= 108 ? position : 0) << index;
    }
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

}  // namespace
