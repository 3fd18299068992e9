/*
 * Gives each command number a row in one descriptor table and finds that row from typed text or
 * from a number. The table is assembled once, on first use: default rows first, then the layouts,
 * the special kinds and the handler bytes of the registered blocks, each step writing over the one
 * before. Faults in the lists do not stop the assembly but are collected as texts for
 * CommandDescriptorProblems. A lookup that fails answers the sentinel row, which exists in the
 * table, so its result can be used as an index unchecked.
 */
#include "engine/command_descriptors.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "engine/handler_registry.h"
#include "platform/ascii.h"

namespace {

// A run of consecutive command numbers on consecutive rows. The row after the last command is the
// closing row, which belongs to no command.
struct CommandGroup {
    uint16_t firstNumber;  // command number of the first row
    uint16_t count;        // commands in the group
    uint16_t firstRow;     // row of firstNumber
    uint16_t closingRow;   // firstRow + count
};

// The 19 groups: first command number and command count. The rows follow
// from them: each group starts right after the previous group's closing row.
constexpr std::array<std::array<uint16_t, 2>, COMMAND_GROUP_COUNT> kGroupNumbers{{
    {0, 100},   {100, 92},  {300, 97},  {400, 32},  {500, 27},  {600, 100}, {700, 34},
    {800, 61},  {9100, 73}, {9200, 20}, {9220, 20}, {9240, 18}, {9260, 20}, {9280, 18},
    {9300, 93}, {9400, 51}, {9480, 0},  {9490, 2},  {9500, 40},
}};

// Lays the groups end to end. Group 0 takes rows 0-99 and closing row 100, group 1 takes 101-192
// and closing row 193, so command 300 lands on row 194.
constexpr std::array<CommandGroup, COMMAND_GROUP_COUNT> MakeGroups() {
    std::array<CommandGroup, COMMAND_GROUP_COUNT> groups{};
    uint16_t row = 0;
    for (int g = 0; g < COMMAND_GROUP_COUNT; ++g) {
        groups[g] = {kGroupNumbers[g][0], kGroupNumbers[g][1], row, static_cast<uint16_t>(row + kGroupNumbers[g][1])};
        // The extra 1 steps over the closing row; a group without commands, such as 9480, still
        // takes up that one row.
        row = static_cast<uint16_t>(groups[g].closingRow + 1);
    }
    return groups;
}

constexpr std::array<CommandGroup, COMMAND_GROUP_COUNT> kGroups = MakeGroups();
// The counts add up to 898 commands and 19 closing rows, so the sentinel has to be row 917.
// Changing a count without the row constant stops the build here.
static_assert(kGroups[COMMAND_GROUP_COUNT - 1].closingRow + 1 == SENTINEL_COMMAND_ROW);

// The count check turns away numbers that have the right leading digits but lie past the end of
// their group: 197 is offset 97 in a group of 92 and gives the sentinel.
uint16_t RowInGroup(int group, int offset) {
    if (group < 0 || offset < 0 || offset >= kGroups[group].count) return SENTINEL_COMMAND_ROW;
    return static_cast<uint16_t>(kGroups[group].firstRow + offset);
}

// The one lookup core: the characters of a command number, `available` of
// them present, as many digits as CommandNumberDigits counts.
uint16_t LookupDigits(const uint8_t* d, size_t available) {
    if (available < 3 || !IsDigit(d[0]) || !IsDigit(d[1]) || !IsDigit(d[2])) return SENTINEL_COMMAND_ROW;
    if (CommandNumberDigits(static_cast<char>(d[0])) == 3) {
        // First digit 0, 1, 3..8 select groups 0..7; "2" has no group.
        static constexpr int8_t kThreeDigitGroup[9] = {0, 1, -1, 2, 3, 4, 5, 6, 7};
        // The array ends at "8", so this index relies on CommandNumberDigits not answering 3 for a
        // first digit "9".
        int group = kThreeDigitGroup[d[0] - '0'];
        if (group < 0) return SENTINEL_COMMAND_ROW;
        // Each three-digit group begins at a full hundred, so the last two digits are the offset.
        return RowInGroup(group, (d[1] - '0') * 10 + (d[2] - '0'));
    }
    if (available < 4 || !IsDigit(d[3])) return SENTINEL_COMMAND_ROW;
    int d1 = d[1] - '0';
    int d2 = d[2] - '0';
    int n = d2 * 10 + (d[3] - '0');
    switch (d1) {
        case 1: return RowInGroup(8, n);
        // The numbers from 9200 are split into groups of twenty. For 9257, d2 / 2 is 2, which
        // picks group 11 (from 9240) with offset 57 - 40 = 17, the last of its 18 commands; 9258
        // gives the sentinel.
        case 2: return RowInGroup(9 + d2 / 2, n - 20 * (d2 / 2));
        case 3: return RowInGroup(14, n);
        case 4:
            // This lets 9451-9459 through as well; RowInGroup refuses them because the group has
            // only 51 commands.
            if (d2 <= 5) return RowInGroup(15, n);
            if (d2 == 8) return RowInGroup(16, n - 80);
            if (d2 == 9) return RowInGroup(17, n - 90);
            return SENTINEL_COMMAND_ROW;
        case 5: return d2 <= 3 ? RowInGroup(18, n) : SENTINEL_COMMAND_ROW;
        default: return SENTINEL_COMMAND_ROW;
    }
}

// One field layout and the list of commands that share it, as numbers and runs separated by
// blanks.
struct LayoutRow {
    const char* addressFields;
    const char* dataFields;
    uint8_t resumeField;
    const char* commands;
};

// The list file is included twice with different macros. This pass keeps the layouts and drops the
// unsupported numbers; the next one does the reverse.
constexpr LayoutRow kLayouts[] = {
#define COMMAND_LAYOUT(address, data, resume, commands) {address, data, resume, commands},
#define UNSUPPORTED_COMMANDS(numbers)
#include "engine/command_layouts.inc"
#undef COMMAND_LAYOUT
#undef UNSUPPORTED_COMMANDS
};

// Adjacent string literals join as they stand, so the blank between the numbers of two entries has
// to be inside one of the literals.
constexpr const char* kUnsupported =
#define COMMAND_LAYOUT(address, data, resume, commands)
#define UNSUPPORTED_COMMANDS(numbers) numbers
#include "engine/command_layouts.inc"
#undef COMMAND_LAYOUT
#undef UNSUPPORTED_COMMANDS
    ;

// The commands whose kind is not 0.
constexpr std::array<std::array<uint16_t, 2>, 6> kKinds{{{7, KIND_CONFIRM},
                                                         {23, KIND_MEMORY_READ},
                                                         {24, KIND_MEMORY_WRITE},
                                                         {9520, KIND_HEX_DATA},
                                                         {9361, KIND_CHOICE},
                                                         {169, KIND_DIGIT_CONFIRM}}};

// 023 and 024 run the memory view and never reach the dispatch.
constexpr uint16_t kNoDispatchCommands[] = {23, 24};

// The finished rows, a flag for each row that got a layout, and the faults found on the way. Rows
// without a layout keep flag 0, and handler bytes for them are refused.
struct AssembledTable {
    std::array<CommandDescriptor, COMMAND_DESCRIPTOR_ROWS> rows{};
    std::array<uint8_t, COMMAND_DESCRIPTOR_ROWS> supported{};
    std::vector<std::string> problems;
};

// Reads a decimal number at p; advances p. -1 when no digit stands there.
int ReadNumber(const char*& p) {
    if (!IsDigit(static_cast<uint8_t>(*p))) return -1;
    int value = 0;
    while (IsDigit(static_cast<uint8_t>(*p))) value = value * 10 + (*p++ - '0');
    // Leaves p at the first character that is not a digit, where the callers look for "-" or a
    // separator.
    return value;
}

// Parses a field list such as "2,0-2" into spec bytes; the number of fields,
// or -1 for a malformed list.
int ParseFields(const char* text, uint8_t* spec, int room) {
    int count = 0;
    const char* p = text;
    while (*p) {
        int min = ReadNumber(p);
        int max = min;
        if (*p == '-') {
            ++p;
            max = ReadNumber(p);
        }
        // A missing number arrives as -1 and fails these tests too. The limits are what one spec
        // byte can hold: a minimum of 0-15 and a maximum of 1-16.
        if (min < 0 || max < 1 || max > 16 || min > max || min > 15 || count >= room) return -1;
        // The minimum goes into bits 7-4 and the maximum into bits 3-0, with 16 stored as 0: "2"
        // becomes 0x22, "0-2" becomes 0x02 and "0-16" becomes 0x00.
        spec[count++] = static_cast<uint8_t>(min << 4 | (max & 0x0F));
        if (*p == ',')
            ++p;
        else if (*p)
            return -1;
    }
    return count;
}

// Calls f(number) for each number or run "a-b" of a blank-separated list.
template <typename F>
bool ForEachNumber(const char* text, F f) {
    const char* p = text;
    while (*p) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        int first = ReadNumber(p);
        int last = first;
        if (*p == '-') {
            ++p;
            last = ReadNumber(p);
        }
        // On a malformed entry the numbers before it have already gone to f, so a false result
        // does not mean that nothing was done.
        if (first < 0 || last < first || (*p && *p != ' ')) return false;
        for (int n = first; n <= last; ++n) f(n);
    }
    return true;
}

std::string Numbered(const char* what, int number) { return std::string(what) + " " + std::to_string(number); }

AssembledTable Assemble() {
    AssembledTable t;
    // Shared by the layouts and the unsupported list, so a number that stands in both is reported
    // just like one listed twice in the same place.
    std::array<uint8_t, COMMAND_DESCRIPTOR_ROWS> seen{};

    for (const CommandGroup& g : kGroups) {
        // Command rows start out unsupported, so a number that no layout and no handler block
        // claims still leads to a defined slot.
        for (uint16_t row = g.firstRow; row < g.closingRow; ++row) t.rows[row].handlerSlot = UNSUPPORTED_SLOT;
        t.rows[g.closingRow].kind = GROUP_CLOSING_KIND;
        t.rows[g.closingRow].handlerSlot = NO_HANDLER_SLOT;
    }
    // Failed lookups end on this row, so it carries the same slot as an unsupported command.
    t.rows[SENTINEL_COMMAND_ROW].handlerSlot = UNSUPPORTED_SLOT;

    for (const LayoutRow& layout : kLayouts) {
        CommandDescriptor d{};
        int na = ParseFields(layout.addressFields, d.fieldSpec, 6);
        // Data fields follow the address fields in the same six bytes, so the room left for them
        // is 6 - na.
        int nd = na < 0 ? -1 : ParseFields(layout.dataFields, d.fieldSpec + na, 6 - na);
        if (na < 0 || nd < 0) {
            t.problems.push_back(std::string("malformed layout ") + layout.addressFields + " | " + layout.dataFields);
            continue;
        }
        // Two address fields and one data field give 0x21.
        d.fieldCounts = static_cast<uint8_t>(na << 4 | nd);
        d.resumeField = layout.resumeField;
        d.handlerSlot = UNSUPPORTED_SLOT;
        bool ok = ForEachNumber(layout.commands, [&](int number) {
            uint16_t row = LookupCommandNumber(number);
            if (row == SENTINEL_COMMAND_ROW || seen[row]) {
                t.problems.push_back(Numbered("layout of a number outside the table or listed twice:", number));
                return;
            }
            seen[row] = 1;
            t.supported[row] = 1;
            // Copies the whole row, so this has to come before the kinds and handler bytes are
            // set; done later, it would wipe them out.
            t.rows[row] = d;
        });
        if (!ok) t.problems.push_back(std::string("malformed command list ") + layout.commands);
    }

    bool ok = ForEachNumber(kUnsupported, [&](int number) {
        uint16_t row = LookupCommandNumber(number);
        if (row == SENTINEL_COMMAND_ROW || seen[row]) {
            t.problems.push_back(Numbered("unsupported number outside the table or listed twice:", number));
            return;
        }
        // The row itself stays at its default; marking it only satisfies the completeness check
        // below.
        seen[row] = 1;
    });
    if (!ok) t.problems.push_back("malformed list of unsupported numbers");

    // Each command number must be in a layout or in the unsupported list, so widening a group
    // without listing its new numbers shows up here.
    for (const CommandGroup& g : kGroups)
        for (uint16_t row = g.firstRow; row < g.closingRow; ++row)
            if (!seen[row]) t.problems.push_back(Numbered("command without a row:", g.firstNumber + row - g.firstRow));

    // These lookups are not checked, so both lists may hold only numbers that have a row; any
    // other would change the sentinel row.
    for (const auto& [number, kind] : kKinds) t.rows[LookupCommandNumber(number)].kind = static_cast<uint8_t>(kind);
    // Must precede the binding loop, which recognises these commands by NO_HANDLER_SLOT and
    // refuses handler bytes for them.
    for (uint16_t number : kNoDispatchCommands) t.rows[LookupCommandNumber(number)].handlerSlot = NO_HANDLER_SLOT;

    // The handler bytes of every registered handler file.
    std::array<uint8_t, COMMAND_DESCRIPTOR_ROWS> bound{};
    for (const HandlerBlock* block : RegisteredHandlerBlocks()) {
        // Entries that fail a check are reported and skipped, so of two bindings for one command
        // the first stays. A supported command that no block binds keeps UNSUPPORTED_SLOT.
        for (const CommandHandlerBytes& c : block->commands) {
            uint16_t row = LookupCommandNumber(c.command);
            if (row == SENTINEL_COMMAND_ROW || !t.supported[row]) {
                t.problems.push_back(Numbered("handler bytes for an unsupported command:", c.command));
                continue;
            }
            if (t.rows[row].handlerSlot == NO_HANDLER_SLOT) {
                t.problems.push_back(
                    Numbered("handler bytes for a command that never reaches the dispatch:", c.command));
                continue;
            }
            if (c.handlerSlot >= HANDLER_SLOT_COUNT) {
                t.problems.push_back(Numbered("handler slot out of range for command", c.command));
                continue;
            }
            if (bound[row]) {
                t.problems.push_back(Numbered("command bound twice:", c.command));
                continue;
            }
            bound[row] = 1;
            CommandDescriptor& d = t.rows[row];
            // Only the handler bytes change here; the field layout and the kind set above stay.
            d.handlerSlot = c.handlerSlot;
            d.subKind = c.subKind;
            d.optionIndex = c.optionIndex;
            d.bitMask = c.bitMask;
        }
    }
    return t;
}

// The first call assembles the table and later calls return the same object. Handler blocks must
// therefore be registered before that call, since one added afterwards is not picked up.
const AssembledTable& Table() {
    static const AssembledTable table = Assemble();
    return table;
}

}  // namespace

const CommandDescriptor* CommandDescriptorTableView::AssembledRows() { return Table().rows.data(); }

// The number is taken from the very start of the line text; at most four characters are looked at,
// and for a three-digit command the fourth is ignored.
uint16_t LookupCommandDescriptor(const TerminalLine& line) { return LookupDigits(line.text, COMMAND_NUMBER_TEXT_SIZE); }

// Copies at most four characters and stops at the NUL, so a short text is never read past its end.
// What follows a complete number is ignored: "0071" finds command 007.
uint16_t LookupCommandDescriptorText(const char* text) {
    if (text == nullptr) return SENTINEL_COMMAND_ROW;
    uint8_t digits[4] = {};
    size_t available = 0;
    while (available < 4 && text[available] != '\0') {
        digits[available] = static_cast<uint8_t>(text[available]);
        ++available;
    }
    return LookupDigits(digits, available);
}

// Writes the number out as digits so that text and numbers go through the same lookup: 7 becomes
// "007" and finds row 7. Numbers from 1000 to 8999 and above 9999 have no row.
uint16_t LookupCommandNumber(unsigned number) {
    uint8_t digits[4];
    if (number <= 999) {
        digits[0] = static_cast<uint8_t>('0' + number / 100);
        digits[1] = static_cast<uint8_t>('0' + number / 10 % 10);
        digits[2] = static_cast<uint8_t>('0' + number % 10);
        // A three-digit number whose first digit begins a four-digit one is
        // not a command.
        if (CommandNumberDigits(static_cast<char>(digits[0])) != 3) return SENTINEL_COMMAND_ROW;
        return LookupDigits(digits, 3);
    }
    if (number < 9000 || number > 9999) return SENTINEL_COMMAND_ROW;
    digits[0] = '9';
    digits[1] = static_cast<uint8_t>('0' + number / 100 % 10);
    digits[2] = static_cast<uint8_t>('0' + number / 10 % 10);
    digits[3] = static_cast<uint8_t>('0' + number % 10);
    return LookupDigits(digits, 4);
}

// The reverse of LookupCommandNumber: row 101 gives 100. Closing rows and the sentinel lie in no
// group's range and give -1.
int CommandNumberOfRow(uint16_t row) {
    for (const CommandGroup& g : kGroups)
        if (row >= g.firstRow && row < g.closingRow) return g.firstNumber + (row - g.firstRow);
    return -1;
}

uint8_t IsSupportedCommandRow(uint16_t row) { return row < COMMAND_DESCRIPTOR_ROWS ? Table().supported[row] : 0; }

const std::vector<std::string>& CommandDescriptorProblems() { return Table().problems; }

// ---- Field counts and widths by command number ------------------------------

namespace {

// The descriptor row of command n; the sentinel for a number outside
// 000-999 and 9000-9999.
const CommandDescriptor& DescriptorOf(int n) {
    if (!((n >= 0 && n <= 999) || (n >= 9000 && n <= 9999))) return CommandDescriptorTable[SENTINEL_COMMAND_ROW];
    char text[8];
    // The padding to three digits matters: 7 must become "007", as a text of fewer than three
    // characters finds only the sentinel.
    std::snprintf(text, sizeof text, "%03d", n);
    return CommandDescriptorTable[LookupCommandDescriptorText(text)];
}

}  // namespace

uint8_t GetAddressFieldCount(int n) { return DescriptorOf(n).AddressFieldCount(); }

uint8_t GetDataFieldWidths(int n, int32_t* widths) {
    const CommandDescriptor& d = DescriptorOf(n);
    const uint8_t k = d.DataFieldCount();
    // A row has six field bytes; a count beyond them reports no further widths.
    for (unsigned i = 0; i < k && i < sizeof d.fieldSpec; ++i) widths[i] = d.fieldSpec[i] & 0x0F;
    return k;
}
