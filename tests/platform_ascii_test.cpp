#include "platform/ascii.h"

#include <gtest/gtest.h>

namespace {

// A char from 0x80 up is negative, and a key code holds more than a byte:
// neither may pass for a digit through a narrowing of its value.
TEST(PlatformAsciiTest, DigitsAreTheTenCharactersOnly) {
    const struct {
        int c;
        bool digit;
    } cases[] = {
        {'/', false}, {'0', true},         {'9', true},   {':', false},    {' ', false},
        {0, false},   {char(0xB0), false}, {0xB0, false}, {0x0130, false}, {0xFF30, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsDigit(c.c), c.digit) << std::hex << c.c;
}

}  // namespace
