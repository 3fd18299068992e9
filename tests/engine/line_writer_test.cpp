/*
 * Checks that writing to and reading from a terminal line stay within its 27 text positions, 0 to
 * 26, whatever the cursor or position says.
 */
#include "engine/line_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(LineWriterTest, NeverWritesPastTheText) {
    TerminalLine line{};
    std::memset(line.text, ' ', sizeof line.text);
    // Leaves room for two characters, 25 and 26. "CD" is dropped, since writing on would reach the
    // fields checked below.
    line.length = 25;
    AppendLineText(line, "ABCD");
    EXPECT_EQ(line.length, 27);
    EXPECT_EQ(line.text[25], 'A');
    EXPECT_EQ(line.text[26], 'B');
    EXPECT_EQ(line.terminator, 0);
    EXPECT_EQ(line.dataStart, 0);

    // A cursor already beyond the text is brought back and writes nothing.
    line.length = 200;
    AppendLineChar(line, 'Z');
    EXPECT_EQ(line.length, 27);
    EXPECT_EQ(line.terminator, 0);
    EXPECT_EQ(line.dataStart, 0);
}

TEST(LineWriterTest, PositionsPastTheTextReadAsBlanks) {
    TerminalLine line{};
    line.text[26] = 'x';
    EXPECT_EQ(LineCharAt(line, 26), 'x');
    EXPECT_EQ(LineCharAt(line, 27), ' ');
    EXPECT_EQ(LineCharAt(line, 1000), ' ');
}

}  // namespace
