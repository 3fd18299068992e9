#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/attribute_entries.h"
#include "engine/code_tables.h"
#include "engine/command_descriptors.h"
#include "engine/decimal_numbers.h"
#include "engine/line_buffers.h"
#include "engine/numbering.h"
#include "engine/port_records.h"
#include "engine/slot_queries.h"
#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

// The tables read here start empty, whatever the factory state holds.
class ToolboxTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        for (auto* area : {GroupMemberTable, GroupMemberTableB, GroupMemberTableC})
            std::memset(area, 0, sizeof GroupMemberTable);
        std::memset(GroupListTable24, 0, sizeof GroupListTable24);
        std::memset(GroupListTable24B, 0, sizeof GroupListTable24B);
        std::memset(PortTable52, 0, sizeof PortTable52);
        std::memset(UnitStatusBuffer, 0, sizeof UnitStatusBuffer);
        std::memset(SpeedDialAttributeTable, 0, sizeof SpeedDialAttributeTable);
    }
};

// ---- Numbers -------------------------------------------------------------------

TEST(ToolboxNumbersTest, ParseDecimal4) {
    const std::vector<std::pair<const char*, int>> rows = {{"0123x", 123}, {"12345", 1234}, {"x1", 0xFFFF},
                                                           {"", 0xFFFF},   {" 1", 0xFFFF},  {"7", 7},
                                                           {"98#7", 98},   {"0000", 0},     {"9999", 9999}};
    for (const auto& [text, value] : rows) EXPECT_EQ(ParseDecimal4(text), value) << text;
    EXPECT_EQ(ParseDecimal4(nullptr), 0xFFFF);
    // Reading stops at the terminator: nothing past it is looked at.
    const char shortText[3] = {'4', '2', '\0'};
    EXPECT_EQ(ParseDecimal4(shortText), 42);
}

TEST(ToolboxNumbersTest, FormatFixedDecimal) {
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
TEST(ToolboxNumbersTest, ToBcd) {
    const std::pair<unsigned, uint16_t> cases[] = {{0, 0x0000},    {9, 0x0009},    {10, 0x0010},
                                                   {36, 0x0036},   {99, 0x0099},   {972, 0x0972},
                                                   {1234, 0x1234}, {9999, 0x9999}, {12345, 0x2345}};
    for (const auto& [value, bcd] : cases) EXPECT_EQ(ToBcd(value), bcd) << value;
}

// Back from BCD: every four-digit value, and -1 for a nibble above 9 in any
// place.
TEST(ToolboxNumbersTest, FromBcd) {
    for (unsigned value = 0; value <= 9999; ++value) ASSERT_EQ(FromBcd(ToBcd(value)), int(value)) << value;
    for (uint16_t bcd : {0x000A, 0x00F0, 0x0B00, 0xC000, 0x99A9}) EXPECT_EQ(FromBcd(bcd), -1) << std::hex << bcd;
}

TEST_F(ToolboxTest, SplitDecimalDigits) {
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

// ---- Set-B code tables ----------------------------------------------------------

TEST(ToolboxCodesTest, NibbleTables) {
    EXPECT_EQ(NibbleToNumberCharB(14), 'H');
    EXPECT_EQ(NibbleToNumberCharB2(14), '-');
    EXPECT_EQ(NumberCharToNibbleB('-'), 14);
    EXPECT_EQ(NumberCharToNibbleB('H'), 0);
    EXPECT_EQ(NumberCharToNibbleB('x'), 0);
    EXPECT_EQ(NibbleToNumberCharB(0), ' ');
    EXPECT_EQ(NibbleToNumberCharB(10), '0');
    EXPECT_EQ(NibbleToNumberCharB(0x1B), '*');  // bits 3-0 only
    EXPECT_EQ(HighNibbleToNumberCharB(0xE0), 'H');
    EXPECT_EQ(HighNibbleToNumberCharB2(0xE0), '-');
    EXPECT_EQ(HighNibbleToHexCharB(0xC5), 'C');
    EXPECT_EQ(HexCharToNibbleB('a'), 0);  // upper case only
    EXPECT_EQ(HexCharToHighNibbleB('F'), 0xF0);
    EXPECT_EQ(NumberCharToHighNibbleB('#'), 0xC0);

    // Both copies of the table, every row.
    std::string hex, number1, number2;
    for (uint8_t n = 0; n < 16; ++n) {
        hex += static_cast<char>(NibbleToHexCharB(n));
        number1 += static_cast<char>(NibbleToNumberCharB(n));
        number2 += static_cast<char>(NibbleToNumberCharB2(n));
    }
    EXPECT_EQ(hex, "0123456789ABCDEF");
    EXPECT_EQ(number1, " 1234567890*#PHM");
    EXPECT_EQ(number2, " 1234567890*#P-M");

    // Every nibble survives a round trip through its characters.
    for (uint8_t n = 0; n < 16; ++n) {
        EXPECT_EQ(NibbleToHexCharB(n), NibbleToHexCharB2(n));
        EXPECT_EQ(HexCharToNibbleB(NibbleToHexCharB(n)), n);
        EXPECT_EQ(NumberCharToNibbleB(NibbleToNumberCharB2(n)), n);
        if (n != 14) {
            EXPECT_EQ(NibbleToNumberCharB(n), NibbleToNumberCharB2(n));
        }
    }
}

TEST(ToolboxCodesTest, CodeTriples) {
    const std::vector<std::pair<char, int>> toValue = {{'P', 13}, {'J', 19}, {'H', 17}, {'G', 16},
                                                       {' ', 0},  {'0', 10}, {'M', 15}, {'x', 0}};
    for (const auto& [c, v] : toValue) EXPECT_EQ(CodeCharToValueB(static_cast<uint8_t>(c)), v) << c;
    EXPECT_EQ(CodeCharToHighValueB('G'), 0x00);
    EXPECT_EQ(CodeCharToHighValueB('H'), 0x10);  // 17 folds onto 1
    EXPECT_EQ(CodeCharToHighValueB('#'), 0xC0);

    const std::vector<std::pair<int, char>> toChar = {{0, ' '},  {20, ' '}, {16, 'G'}, {10, '0'},
                                                      {13, 'P'}, {19, 'J'}, {255, ' '}};
    for (const auto& [v, c] : toChar) EXPECT_EQ(ValueToCodeCharB(static_cast<uint8_t>(v)), c) << v;
}

// ---- Command descriptors --------------------------------------------------------

TEST(ToolboxDescriptorsTest, FieldCountsAndWidths) {
    struct Row {
        int number;
        int addressFields;
        std::vector<int32_t> widths;
    };
    const std::vector<Row> rows = {
        {35, 1, {1}},         // the width of the address field, not of the data field
        {9417, 0, {1, 4}},    // two data fields, no address
        {699, 3, {2, 1, 1}},  // three data fields: the three address widths
        {6, 0, {}},           // no fields at all
        {200, 0, {}},         // not in the table
        {1234, 0, {}},        // a four-digit number outside 9000-9999
        {10000, 0, {}},      {-1, 0, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.number);
        EXPECT_EQ(GetAddressFieldCount(r.number), r.addressFields);
        int32_t widths[8];
        std::fill(std::begin(widths), std::end(widths), -7);
        EXPECT_EQ(GetDataFieldWidths(r.number, widths), r.widths.size());
        for (size_t i = 0; i < r.widths.size(); ++i) EXPECT_EQ(widths[i], r.widths[i]) << i;
        EXPECT_EQ(widths[r.widths.size()], -7);
    }
}

// ---- Port and key records -----------------------------------------------------

TEST_F(ToolboxTest, PortFieldsRefusePortsOutsideTheTable) {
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

TEST_F(ToolboxTest, ClassifyTerminalKey) {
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

TEST_F(ToolboxTest, StatusFieldsCopyNoMoreThanTheirLimit) {
    uint8_t destination[8];
    std::memset(destination, '.', sizeof destination);
    EXPECT_EQ(CopyStatusField6(destination), 0);  // nothing writes the buffer
    EXPECT_EQ(CopyStatusField2(destination), 0);
    EXPECT_EQ(destination[0], '.');

    UnitStatusBuffer[0] = 9;
    UnitStatusBuffer[1] = 'a';
    UnitStatusBuffer[2] = 'b';
    UnitStatusBuffer[3] = 40;
    std::memcpy(UnitStatusBuffer + 4, "123456", 6);
    EXPECT_EQ(CopyStatusField2(destination), 2);
    EXPECT_EQ(std::memcmp(destination, "ab......", 8), 0);
    EXPECT_EQ(CopyStatusField6(destination), 6);
    EXPECT_EQ(std::memcmp(destination, "123456..", 8), 0);
}

// ---- Phone-book attribute entries and terminals ---------------------------------

TEST_F(ToolboxTest, AttributeEntries) {
    uint8_t* last = records::SpeedDialAttributeTable[9999];
    last[53] = 0x7F;
    EXPECT_EQ(GetEntryGroup(9999), 7);
    EXPECT_EQ(GetEntryGroup(0), 0);
    EXPECT_EQ(GetEntryGroup(10000), 255);
    EXPECT_EQ(GetEntryReading(9999), last + 12);
    EXPECT_EQ(GetEntryReading(10000), nullptr);

    EXPECT_EQ(IsEntryEmpty(0, last), 1);  // byte 53 is not looked at
    for (int b : {0, 12, 32}) {
        last[b] = 1;
        EXPECT_EQ(IsEntryEmpty(0, last), 0) << b;
        last[b] = 0;
    }
}

TEST(ToolboxTerminalsTest, LookupTerminalIndexB) {
    const std::vector<std::pair<int, int>> rows = {{101, 1},   {156, 56}, {157, 105}, {201, 57},
                                                   {378, 186}, {100, 0},  {249, 0},   {0, 0}};
    for (const auto& [number, index] : rows) EXPECT_EQ(LookupTerminalIndexB(static_cast<uint16_t>(number)), index);
}

}  // namespace
