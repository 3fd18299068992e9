#include "engine/code_tables.h"

#include <gtest/gtest.h>

#include "engine/field_parsers.h"
#include "phonebook/phone_book_image.h"

namespace {

// The engine's set-B operations and the phone book's conversions read one
// table: they agree on every byte except where the two are meant to differ.
TEST(CodeTablesTest, EngineAndPhoneBookReadTheSameRows) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t b = uint8_t(i);
        const char c = char(b);
        EXPECT_EQ(NibbleToNumberCharB2(b), uint8_t(NibbleToNumberChar(b))) << i;
        EXPECT_EQ(NumberCharToNibbleB(b), NumberCharToNibble(c)) << i;
        EXPECT_EQ(NibbleToHexCharB(b), uint8_t(NibbleToHexChar(b))) << i;
        EXPECT_EQ(NibbleToHexCharB(b), HexDigitChar(b & 0x0F)) << i;
        EXPECT_EQ(HexCharToNibbleB(b), HexCharToNibble(c)) << i;
        if (b != 'K') {
            EXPECT_EQ(CodeCharToValueB(b), CodeCharToValue(c)) << i;
        }
        if (b != 20) {
            EXPECT_EQ(ValueToCodeCharB(b), uint8_t(ValueToCodeChar(b))) << i;
        }
        if ((b & 0x0F) != 14) {
            EXPECT_EQ(NibbleToNumberCharB(b), NibbleToNumberCharB2(b)) << i;
        }
    }
    // Copy 1 of set B has "H" in row 14, and set B ends before the "K" row.
    EXPECT_EQ(NibbleToNumberCharB(14), 'H');
    EXPECT_EQ(NibbleToNumberChar(14), '-');
    EXPECT_EQ(CodeCharToValueB('K'), 0);
    EXPECT_EQ(CodeCharToValue('K'), 20);
    EXPECT_EQ(ValueToCodeCharB(20), ' ');
    EXPECT_EQ(ValueToCodeChar(20), 'K');
}

}  // namespace
