// The text tables: UTF-8 source, CP932 bytes at run time, whatever the
// compiler's execution character set.
#include <gtest/gtest.h>

#include <string>

#include "tests/texts.h"

namespace {

std::string Bytes(const char* text, size_t size) { return std::string(text, size - 1); }

TEST(TextTables, HoldCp932BytesWithTheirSizes) {
    // ソ and 表 have the trail byte 0x5C, which must stay a trail byte.
    EXPECT_EQ(Bytes(TEST_TEXT_SO, sizeof TEST_TEXT_SO), "\x83\x5C\x95\x5C");
    EXPECT_EQ(Bytes(TEST_TEXT_MIXED, sizeof TEST_TEXT_MIXED),
              "\x92Z\x8Fk\x94\xD4\x8D\x86,\x93"
              "d\x98"
              "b\x94\xD4\x8D\x86\r\n\xCE\xBD\xC4\x91?");
    EXPECT_EQ(sizeof TEST_TEXT_EMPTY, 1u);
    EXPECT_EQ(Bytes(TEST_TEXT_TILDE, sizeof TEST_TEXT_TILDE),
              "0000\x81\x60"
              "0499");
}

}  // namespace
