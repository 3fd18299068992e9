#include "engine/decimal_numbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

// The digit split writes areas of the image, which the fixture resets.
using DecimalNumbersTest = ImageTest;

TEST_F(DecimalNumbersTest, ParseDecimal4) {
    const std::vector<std::pair<const char*, int>> rows = {{"0123x", 123}, {"12345", 1234}, {"x1", 0xFFFF},
                                                           {"", 0xFFFF},   {" 1", 0xFFFF},  {"7", 7},
                                                           {"98#7", 98},   {"0000", 0},     {"9999", 9999}};
    for (const auto& [text, value] : rows) EXPECT_EQ(ParseDecimal4(text), value) << text;
    EXPECT_EQ(ParseDecimal4(nullptr), 0xFFFF);
    // Reading stops at the terminator: nothing past it is looked at.
    const char shortText[3] = {'4', '2', '\0'};
    EXPECT_EQ(ParseDecimal4(shortText), 42);
}

TEST_F(DecimalNumbersTest, FormatFixedDecimal) {
    struct Row {
        uint32_t value;
        uint8_t width;
        const char* text;
    };
    const std::vector<Row> rows = {{7, 3, "007"}, {1234, 3, "000"}, {100, 2, "00"}, {99, 2, "99"},
                                   {10, 1, "0"},  {5, 4, "    "},   {5, 0, ""},     {999, 3, "999"}};
    for (const auto& r : rows) {
        char buffer[8];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(FormatFixedDecimal(r.value, r.width, buffer), 0);
        EXPECT_EQ(std::string(buffer, r.width), r.text) << r.value << "/" << int(r.width);
        EXPECT_EQ(buffer[r.width], '#');  // nothing written past the width
    }
}

// One decimal digit a nibble, the units lowest; a fifth digit is dropped.
TEST_F(DecimalNumbersTest, ToBcd) {
    const std::pair<unsigned, uint16_t> cases[] = {{0, 0x0000},    {9, 0x0009},    {10, 0x0010},
                                                   {36, 0x0036},   {99, 0x0099},   {972, 0x0972},
                                                   {1234, 0x1234}, {9999, 0x9999}, {12345, 0x2345}};
    for (const auto& [value, bcd] : cases) EXPECT_EQ(ToBcd(value), bcd) << value;
}

// Back from BCD: every four-digit value, and -1 for a nibble above 9 in any
// place.
TEST_F(DecimalNumbersTest, FromBcd) {
    for (unsigned value = 0; value <= 9999; ++value) ASSERT_EQ(FromBcd(ToBcd(value)), int(value)) << value;
    for (uint16_t bcd : {0x000A, 0x00F0, 0x0B00, 0xC000, 0x99A9}) EXPECT_EQ(FromBcd(bcd), -1) << std::hex << bcd;
}

TEST_F(DecimalNumbersTest, SplitDecimalDigits) {
    std::memset(g_digitSplit, 9, sizeof g_digitSplit);
    EXPECT_EQ(SplitDecimalDigits(0), 0);
    for (uint8_t d : g_digitSplit) EXPECT_EQ(d, 0);
    EXPECT_EQ(g_digitSplitValue, 0u);

    EXPECT_EQ(SplitDecimalDigits(305), 2);
    EXPECT_EQ(g_digitSplit[0], 5);
    EXPECT_EQ(g_digitSplit[1], 0);
    EXPECT_EQ(g_digitSplit[2], 3);
    EXPECT_EQ(g_digitSplit[3], 0);
    EXPECT_EQ(g_digitSplitValue, 305u);

    EXPECT_EQ(SplitDecimalDigits(4294967295u), 9);
    EXPECT_EQ(g_digitSplit[9], 4);
    EXPECT_EQ(g_digitSplit[0], 5);
    EXPECT_EQ(g_digitSplit[10], 0);
}

}  // namespace
