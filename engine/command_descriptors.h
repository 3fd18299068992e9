// The command descriptor table: one constant 13-byte row per programming
// command number, and the lookup of a typed number.
//
// 898 commands in 19 groups; each group lists its numbers in rising order
// without gaps and ends with a closing row (kind 0xFF, handlerSlot 0xFF).
// Row 917, after the last closing row, is SENTINEL_COMMAND_ROW: the row of
// every number that the table does not hold. Its handlers refuse the command.
//
// The table is assembled once, on first use, from the field layout data
// (engine/command_layouts.inc) and the handler bytes that each handler file
// registers (engine/handler_registry.h). Read it as
// CommandDescriptorTable[row].
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/terminal_line.h"

constexpr uint16_t COMMAND_DESCRIPTOR_ROWS = 918;
constexpr uint16_t SENTINEL_COMMAND_ROW = 917;
constexpr int COMMAND_GROUP_COUNT = 19;
constexpr int COMMAND_COUNT = 898;
constexpr int SUPPORTED_COMMAND_COUNT = 623;
constexpr int UNSUPPORTED_COMMAND_COUNT = 275;

constexpr uint8_t HANDLER_SLOT_COUNT = 216;
constexpr uint8_t UNSUPPORTED_SLOT = 60;
constexpr uint8_t NO_HANDLER_SLOT = 0xFF;  // closing rows, 023 and 024
constexpr uint8_t GROUP_CLOSING_KIND = 0xFF;

// CommandDescriptor::kind: the console state after the number.
constexpr uint8_t KIND_ORDINARY = 0;
constexpr uint8_t KIND_CONFIRM = 1;         // 007
constexpr uint8_t KIND_MEMORY_READ = 3;     // 023
constexpr uint8_t KIND_MEMORY_WRITE = 4;    // 024
constexpr uint8_t KIND_HEX_DATA = 7;        // 9520: data fields take "A"-"F"
constexpr uint8_t KIND_CHOICE = 15;         // 9361
constexpr uint8_t KIND_DIGIT_CONFIRM = 16;  // 169

// One row; every field is a byte at its fixed offset.
struct CommandDescriptor {
    uint8_t kind;          // 0
    uint8_t fieldCounts;   // 1: high nibble address fields, low nibble data fields
    uint8_t fieldSpec[6];  // 2..7: per field min digits (high) / max (low, 0 = 16)
    uint8_t resumeField;   // 8: field where typing resumes, 0 = none
    uint8_t handlerSlot;   // 9: slot of the CommandHandlerTable
    uint8_t subKind;       // 10
    uint8_t optionIndex;   // 11
    uint8_t bitMask;       // 12

    uint8_t AddressFieldCount() const { return fieldCounts >> 4; }
    uint8_t DataFieldCount() const { return fieldCounts & 0x0F; }
    // Field k, 1-based, address fields first; fields outside 1..6 read as
    // an unused field (minimum 0, maximum 16).
    uint8_t FieldMinimum(unsigned k) const { return k >= 1 && k <= 6 ? fieldSpec[k - 1] >> 4 : 0; }
    uint8_t FieldMaximum(unsigned k) const {
        uint8_t max = k >= 1 && k <= 6 ? fieldSpec[k - 1] & 0x0F : 0;
        return max == 0 ? 16 : max;
    }
};

static_assert(sizeof(CommandDescriptor) == 13);
static_assert(offsetof(CommandDescriptor, fieldSpec) == 2);
static_assert(offsetof(CommandDescriptor, resumeField) == 8);
static_assert(offsetof(CommandDescriptor, handlerSlot) == 9);
static_assert(offsetof(CommandDescriptor, bitMask) == 12);

// The assembled table. A row index past the table reads as the sentinel row.
// Inline: every key and every handler looks its row up, and the rows, once
// assembled, stay where they are.
class CommandDescriptorTableView {
public:
    const CommandDescriptor& operator[](size_t row) const {
        return begin()[row < COMMAND_DESCRIPTOR_ROWS ? row : SENTINEL_COMMAND_ROW];
    }
    static constexpr size_t size() { return COMMAND_DESCRIPTOR_ROWS; }
    const CommandDescriptor* begin() const {
        static const CommandDescriptor* const rows = AssembledRows();
        return rows;
    }
    const CommandDescriptor* end() const { return begin() + size(); }

private:
    static const CommandDescriptor* AssembledRows();
};
inline constexpr CommandDescriptorTableView CommandDescriptorTable{};

// The digits of a command number whose first digit is `first`: four when it
// is "9", else three. Whoever reads, types or makes a command number counts
// its digits by this.
constexpr size_t COMMAND_NUMBER_TEXT_SIZE = 4;
constexpr size_t CommandNumberDigits(char first) { return first == '9' ? COMMAND_NUMBER_TEXT_SIZE : 3; }

// The row of the command number on a line: text positions 0..2, or 0..3
// when position 0 holds "9". SENTINEL_COMMAND_ROW for a number the table
// does not hold. It reads no more than the first COMMAND_NUMBER_TEXT_SIZE
// characters of the text.
uint16_t LookupCommandDescriptor(const TerminalLine& line);

// 1 when the number on the line has four digits, else 0.
inline uint8_t IsLongCommand(const TerminalLine& line) {
    return CommandNumberDigits(static_cast<char>(line.text[0])) == 4 ? 1 : 0;
}

// The row of a command number given as text: three digits, or four when the
// first is "9"; characters after the number are not looked at. A text that is
// null, too short or has a non-digit in the number gives the sentinel.
uint16_t LookupCommandDescriptorText(const char* text);

// The row of a command number given as a decimal value (22 for 022, 9205
// for 9205); the sentinel for any number the table does not hold.
uint16_t LookupCommandNumber(unsigned number);

// The command number of a row, or -1 for a closing row, the sentinel or a
// row past the table.
int CommandNumberOfRow(uint16_t row);

// 1 when the command has a field layout of its own (one of the 623
// supported numbers), 0 for the unsupported numbers and any other row.
uint8_t IsSupportedCommandRow(uint16_t row);

// Problems met while the handler bytes of the registered handler blocks were
// put into the table; empty when all were well formed.
const std::vector<std::string>& CommandDescriptorProblems();

// ---- Field counts and widths by command number ------------------------------

// The number of address fields of command n (000-999, 9000-9999); 0 for a
// number the table does not hold and for any other n.
uint8_t GetAddressFieldCount(int n);
// k = the number of data fields of command n; writes the maximum digits
// (0 standing for 16) of the first k fields of its layout into widths[0..k-1]
// and answers k. The first k fields are taken as they stand, so a command
// with address fields reports those first.
uint8_t GetDataFieldWidths(int n, int32_t* widths);
