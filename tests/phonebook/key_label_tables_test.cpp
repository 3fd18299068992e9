/*
 * Checks the key label tables: a key type selects a table, and each row below its row count gives
 * a label of KEY_LABEL_WIDTH bytes without a NUL among them.
 */
#include "phonebook/key_label_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/sjis_literal.h"

namespace {

TEST(KeyLabelTablesTest, RowCountsAndLabelWidths) {
    EXPECT_EQ(KeyLabelRowCount(12), 49);
    EXPECT_EQ(KeyLabelRowCount(124), 26);
    EXPECT_EQ(KeyLabelRowCount(140), 100);
    EXPECT_EQ(KeyLabelRowCount(156), 100);
    EXPECT_EQ(KeyLabelRowCount(15), 22);
    EXPECT_EQ(KeyLabelRowCount(13), 0);
    for (uint8_t type : {12, 124, 140, 156, 15}) {
        for (int row = 0; row < KeyLabelRowCount(type); ++row) {
            const char* label = KeyLabelRow(type, row);
            ASSERT_NE(label, nullptr) << int(type) << " " << row;
            for (int i = 0; i < KEY_LABEL_WIDTH; ++i) EXPECT_NE(label[i], '\0') << int(type) << " " << row;
        }
        // The row count is itself one past the last row, so it and -1 are the nearest rows outside
        // the table, and both must give a null pointer.
        EXPECT_EQ(KeyLabelRow(type, KeyLabelRowCount(type)), nullptr);
        EXPECT_EQ(KeyLabelRow(type, -1), nullptr);
    }
    EXPECT_EQ(std::string(KeyLabelRow(12, 25), 15), std::string("外線25"_sjis) + std::string(9, ' '));
    EXPECT_EQ(std::string(KeyLabelRow(124, 10), 15), std::string("お待たせ00"_sjis) + std::string(5, ' '));
    EXPECT_EQ(std::string(KeyLabelRow(140, 61), 15), std::string("再生1"_sjis) + std::string(10, ' '));
    // Seven double-byte characters take 14 of the 15 bytes, so the last byte is a lone lead byte.
    EXPECT_EQ(std::string(KeyLabelRow(140, 58), 15), std::string("留守録通知先切"_sjis) + "\x91");
    EXPECT_EQ(std::string(KeyLabelRow(15, 0), 15), std::string(15, ' '));
    EXPECT_EQ(std::string(KeyLabelRow(15, 21), 15), std::string("<").append(13, ' ') + ">");
}

}  // namespace
