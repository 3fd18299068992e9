/*
 * Checks the table that describes each console command and the lookups that turn a command number
 * into a table row. The table tests walk the rows and hold each supported command to the layout
 * rules for address fields, data fields, resume field and handler bytes. The lookup tests feed
 * text, a terminal line and a plain number through their own entry points and expect the same row
 * from each. Numbers that the table does not know lead to one shared sentinel row, so a caller
 * gets a valid descriptor even for bad input.
 */
#include "engine/command_descriptors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "engine/handler_registry.h"

namespace {

// Compares the whole descriptor byte by byte with a zeroed one that carries just the slot, so a
// stray value in any other field is caught without naming the fields here.
bool AllZeroExceptSlot(const CommandDescriptor& d, uint8_t slot) {
    CommandDescriptor expected{};
    expected.handlerSlot = slot;
    return std::memcmp(&d, &expected, sizeof d) == 0;
}

TEST(CommandDescriptorTable, AssemblesWithoutProblems) {
    // Both functions return their findings as texts. Comparing with an empty list, instead of
    // testing for emptiness, makes a failure print the findings themselves.
    EXPECT_EQ(CommandDescriptorProblems(), std::vector<std::string>{});
    EXPECT_EQ(HandlerRegistrationProblems(), std::vector<std::string>{});
}

TEST(CommandDescriptorTable, GroupsCloseAtTheirRowsAndEndWithTheSentinel) {
    // A closing row takes up a place in the table, so rows and command numbers drift apart.
    // Command 099 is in row 99, row 100 closes the group, and command 100 is therefore in row 101.
    const std::vector<uint16_t> closing = {100, 193, 291, 324, 352, 453, 488, 550, 624, 645,
                                           666, 685, 706, 725, 819, 871, 872, 875, 916};
    std::vector<uint16_t> found;
    for (uint16_t row = 0; row < COMMAND_DESCRIPTOR_ROWS; ++row)
        if (CommandDescriptorTable[row].kind == GROUP_CLOSING_KIND) found.push_back(row);
    EXPECT_EQ(found, closing);
    for (uint16_t row : closing) {
        CommandDescriptor expected{};
        expected.kind = GROUP_CLOSING_KIND;
        expected.handlerSlot = NO_HANDLER_SLOT;
        EXPECT_EQ(std::memcmp(&CommandDescriptorTable[row], &expected, sizeof expected), 0) << row;
    }
    EXPECT_TRUE(AllZeroExceptSlot(CommandDescriptorTable[SENTINEL_COMMAND_ROW], UNSUPPORTED_SLOT));
    // A row index past the table reads as the sentinel.
    EXPECT_EQ(&CommandDescriptorTable[5000], &CommandDescriptorTable[SENTINEL_COMMAND_ROW]);
}

TEST(CommandDescriptorTable, CountsSupportedAndUnsupportedCommands) {
    int commands = 0, supported = 0, unsupported = 0;
    for (uint16_t row = 0; row < COMMAND_DESCRIPTOR_ROWS; ++row) {
        // A negative number marks a row that stands for no command. Such rows count neither as
        // supported nor as unsupported.
        if (CommandNumberOfRow(row) < 0) continue;
        ++commands;
        if (IsSupportedCommandRow(row)) {
            ++supported;
        } else {
            ++unsupported;
            EXPECT_TRUE(AllZeroExceptSlot(CommandDescriptorTable[row], UNSUPPORTED_SLOT)) << CommandNumberOfRow(row);
        }
    }
    EXPECT_EQ(commands, COMMAND_COUNT);
    EXPECT_EQ(supported, SUPPORTED_COMMAND_COUNT);
    EXPECT_EQ(unsupported, UNSUPPORTED_COMMAND_COUNT);
    // 9100 has a row of its own and is still unsupported, while numbers without a row share the
    // sentinel. Both must answer false here.
    EXPECT_FALSE(IsSupportedCommandRow(LookupCommandNumber(9100)));
    EXPECT_FALSE(IsSupportedCommandRow(SENTINEL_COMMAND_ROW));
}

TEST(CommandDescriptorTable, FieldLayoutInvariantsHoldForEverySupportedRow) {
    // A handler's mask is zero, one single bit or the two lowest bits together (3). Other
    // combinations would be a slip in the table.
    const std::set<uint8_t> kBitMasks = {0, 1, 2, 3, 4, 8, 16, 32, 64, 128};
    std::set<std::pair<int, int>> kinds;
    int sixFieldCommands = 0;
    for (uint16_t row = 0; row < COMMAND_DESCRIPTOR_ROWS; ++row) {
        if (!IsSupportedCommandRow(row)) continue;
        const CommandDescriptor& d = CommandDescriptorTable[row];
        int number = CommandNumberOfRow(row);
        SCOPED_TRACE(number);
        int na = d.AddressFieldCount(), nd = d.DataFieldCount();
        EXPECT_LE(na, 3);
        EXPECT_LE(nd, 5);
        EXPECT_LE(na + nd, 6);
        if (na + nd == 6) {
            ++sixFieldCommands;
            EXPECT_EQ(number, 699);
        }
        // The resume field is where typing starts again after a reply, and it must be an address
        // field. A command without addresses has 0. Command 9210 has two addresses and resumes at
        // the second, which keeps the first on the line.
        if (na == 0) {
            EXPECT_EQ(d.resumeField, 0);
        } else {
            EXPECT_TRUE(d.resumeField >= 1 && d.resumeField <= na);
        }
        for (int k = 1; k <= 6; ++k) {
            // Fields are numbered from 1 with the addresses first, while fieldSpec starts at 0.
            // The counts decide whether a field exists: a zero spec byte alone does not, because
            // command 89 uses 0x00 for a real field of up to 16 digits.
            if (k > na + nd) {
                EXPECT_EQ(d.fieldSpec[k - 1], 0) << "field " << k;
                continue;
            }
            EXPECT_LE(d.FieldMinimum(k), d.FieldMaximum(k)) << "field " << k;
            EXPECT_LE(d.FieldMinimum(k), 12) << "field " << k;
            if (k <= na) {
                EXPECT_LE(d.FieldMinimum(k), 4) << "field " << k;
                EXPECT_LE(d.FieldMaximum(k), 4) << "field " << k;
            }
        }
        // The first data field needs at least one digit. Pressing "#" while it is still empty can
        // then mean "show the value" without being confused with entering an empty one.
        if (nd > 0) {
            EXPECT_GT(d.FieldMinimum(na + 1), 0) << "first data field";
        }
        if (d.kind != KIND_ORDINARY) kinds.insert({number, d.kind});
        // These two commands run as the memory view inside the console and call no handler pair.
        // The other supported commands need a slot inside the registry.
        if (number == 23 || number == 24) {
            EXPECT_EQ(d.handlerSlot, NO_HANDLER_SLOT);
        } else {
            EXPECT_LT(d.handlerSlot, HANDLER_SLOT_COUNT);
        }
        // The handler bytes that the handler files register.
        EXPECT_LE(d.subKind, 101);
        EXPECT_LE(d.optionIndex, 31);
        EXPECT_TRUE(kBitMasks.count(d.bitMask)) << "bit mask " << int(d.bitMask);
    }
    EXPECT_EQ(sixFieldCommands, 1);
    std::set<std::pair<int, int>> expectedKinds = {{7, 1}, {23, 3}, {24, 4}, {9520, 7}, {9361, 15}, {169, 16}};
    EXPECT_EQ(kinds, expectedKinds);
}

TEST(CommandDescriptorTable, TranscribesSampleLayouts) {
    struct Case {
        unsigned number;
        uint8_t fieldCounts;
        std::vector<uint8_t> spec;
        uint8_t resume;
    };
    // In fieldCounts the high half is the number of addresses and the low half the number of data
    // fields: 0x12 is one address and two data fields. In a spec byte the high half is the minimum
    // and the low half the maximum, so 0x02 allows zero to two digits. A low half of 0 means 16.
    const Case cases[] = {
        {5, 0x01, {0x22}, 0},
        {80, 0x11, {0x11, 0x11}, 1},
        {89, 0x12, {0x22, 0x33, 0x00}, 1},  // last field up to 16 digits
        {699, 0x33, {0x22, 0x11, 0x11, 0x22, 0x02, 0x02}, 3},
        {23, 0x30, {0x11, 0x11, 0x44}, 3},
        {9210, 0x21, {0x11, 0x11, 0x10}, 2},
        {9539, 0x01, {0x11}, 0},
        {697, 0x00, {}, 0},
    };
    for (const Case& c : cases) {
        const CommandDescriptor& d = CommandDescriptorTable[LookupCommandNumber(c.number)];
        SCOPED_TRACE(c.number);
        EXPECT_EQ(d.fieldCounts, c.fieldCounts);
        EXPECT_EQ(std::vector<uint8_t>(d.fieldSpec, d.fieldSpec + c.spec.size()), c.spec);
        EXPECT_EQ(d.resumeField, c.resume);
    }
    EXPECT_EQ(CommandDescriptorTable[LookupCommandNumber(89)].FieldMaximum(3), 16);
}

TEST(CommandDescriptorLookup, MapsTextsToRows) {
    struct Case {
        const char* text;
        uint16_t row;
    };
    // A leading 9 asks for four digits and any other digit for three. So "921" is incomplete and
    // gives the sentinel, while "92191" is read as 9219. The numbers just before and after each
    // gap in the table are listed because a wrong row offset shows there first.
    const Case cases[] = {
        {"000", 0},
        {"099", 99},
        {"100", 101},
        {"191", 192},
        {"192", 917},
        {"200", 917},
        {"299", 917},
        {"300", 194},
        {"860", 549},
        {"861", 917},
        {"9100", 551},
        {"9219", 644},
        {"9220", 646},
        {"9258", 917},
        {"9298", 917},
        {"9450", 870},
        {"9451", 917},
        {"9460", 917},
        {"9475", 917},
        {"9480", 917},
        {"9490", 873},
        {"9491", 874},
        {"9539", 915},
        {"9540", 917},
        {"9000", 917},
        {"9600", 917},
        {"9999", 917},
        // Hostile texts.
        {"", 917},
        {"9", 917},
        {"12", 917},
        {"12a", 917},
        {"a12", 917},
        {"921", 917},
        {"92a0", 917},
        {"-10", 917},
        {"\xff"
         "00",
         917},
        // Characters after the number are not looked at.
        {"0051#", 5},
        {"92191", 644},
    };
    for (const Case& c : cases) EXPECT_EQ(LookupCommandDescriptorText(c.text), c.row) << c.text;
    EXPECT_EQ(LookupCommandDescriptorText(nullptr), SENTINEL_COMMAND_ROW);
}

TEST(CommandDescriptorLookup, LineTextAndNumberFormsAgreeForEveryNumber) {
    TerminalLine line{};
    int rows = 0;
    // Runs through 0 to 999 and then jumps to 9000, as four-digit commands start with 9. The
    // numbers 900 to 999 are included on purpose: their texts look like unfinished long commands
    // and have to give the sentinel in all three forms.
    for (unsigned n = 0; n <= 9999; n = n == 999 ? 9000 : n + 1) {
        char text[8];
        std::snprintf(text, sizeof text, "%03u", n);
        std::memset(line.text, ' ', sizeof line.text);
        std::memcpy(line.text, text, std::strlen(text));
        uint16_t row = LookupCommandDescriptor(line);
        ASSERT_EQ(row, LookupCommandDescriptorText(text)) << text;
        ASSERT_EQ(row, LookupCommandNumber(n)) << text;
        EXPECT_EQ(IsLongCommand(line), text[0] == '9' ? 1 : 0);
        if (row != SENTINEL_COMMAND_ROW) {
            ++rows;
            EXPECT_EQ(CommandNumberOfRow(row), static_cast<int>(n));
        }
    }
    // Each row found maps back to the number that led to it, so this count shows that every
    // command can be reached by its number.
    EXPECT_EQ(rows, COMMAND_COUNT);
}

TEST(CommandDescriptorLookup, FieldCountsAndWidths) {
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
        // The array starts with a value that is no width. The entry after the last expected width
        // must still hold -7, which shows that the function writes no more entries than it
        // reports.
        std::fill(std::begin(widths), std::end(widths), -7);
        EXPECT_EQ(GetDataFieldWidths(r.number, widths), r.widths.size());
        for (size_t i = 0; i < r.widths.size(); ++i) EXPECT_EQ(widths[i], r.widths[i]) << i;
        EXPECT_EQ(widths[r.widths.size()], -7);
    }
}

}  // namespace
