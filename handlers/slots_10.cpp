// Handler slots 10-19: option levels, digits and nibbles, the five entries
// of OptionBlock040 and two small tables of ten entries. No command selects
// slot 15.
#include <span>

#include "engine/handler_registry.h"
#include "handlers/co_line_fields.h"
#include "handlers/handler_frame.h"

namespace {

// ---- Slots 10, 16 and 17: one digit in a field of one option byte -----------------
//
// NNN=d: the command's subKind names the byte (a fixed byte, or the option
// byte optionIndex + run) and the field; the digit's range is the slot's own,
// or a command's own where a row below gives one.

struct DigitLocation {
    uint8_t kind;
    uint8_t* byte;  // nullptr: option byte optionIndex + run
    uint8_t run;
    BitField field;
};

struct DigitRange {
    uint16_t command;
    uint8_t low, high;
};

struct DigitOption {
    std::span<const DigitLocation> locations;
    uint8_t low, high;
    std::span<const DigitRange> ranges;
};

constexpr uint8_t FIXED = 0;

// Slot 10: a level 0-4.
constexpr uint8_t LEVEL_KIND_HIGH_ONLY = 8;  // 413 takes only the levels 3 and 4

constinit const DigitLocation kLevelLocations[] = {
    {1, AreaAddress(OptionBlock020, 12), FIXED, BITS_20},
    {3, nullptr, OPTION_RUN_055, BITS_20},
    {4, nullptr, OPTION_RUN_055, BITS_64},
    {5, AreaAddress(LooseOptionByteC, 0), FIXED, BITS_20},
    {6, AreaAddress(LooseOptionBytesA, 2), FIXED, BITS_20},
    {7, AreaAddress(LooseOptionBytesA, 3), FIXED, BITS_20},
    {LEVEL_KIND_HIGH_ONLY, AreaAddress(OptionBlock132, 1), FIXED, BITS_20},
};
constexpr DigitRange kLevelRanges[] = {{413, 3, 4}};
constinit const DigitOption kLevels{kLevelLocations, 0, 4, kLevelRanges};

// Slot 16: a digit 0-7.
constinit const DigitLocation kDigitLocations[] = {
    {1, AreaAddress(OptionBlock020, 20), FIXED, BITS_20},
    {2, nullptr, OPTION_RUN_003, BITS_75},
    {3, nullptr, OPTION_RUN_003, BITS_20},
    {4, nullptr, OPTION_RUN_055, BITS_20},
    {5, nullptr, OPTION_RUN_055, BITS_64},
    {7, AreaAddress(OptionBlock078, 8), FIXED, BITS_64},
    {9, AreaAddress(OptionBlock080, 34), FIXED, BITS_64},
    {10, AreaAddress(OptionBlock080, 34), FIXED, BITS_20},
    {11, AreaAddress(OptionBlock080, 35), FIXED, LOW_NIBBLE},
    {12, nullptr, OPTION_RUN_003, LOW_NIBBLE},
    {13, AreaAddress(OptionBlock020, 34), FIXED, BITS_20},
    {14, AreaAddress(OptionBlock080, 482), FIXED, BITS_20},
};
constexpr DigitRange kDigitRanges[] = {{78, 0, 6}, {712, 1, 7}, {9218, 1, 7}, {9240, 0, 1}};
constinit const DigitOption kDigits{kDigitLocations, 0, 7, kDigitRanges};

// Slot 17: a digit 0-9 in a nibble.
constinit const DigitLocation kNibbleLocations[] = {
    {1, nullptr, OPTION_RUN_003, LOW_NIBBLE},
    {2, nullptr, OPTION_RUN_040, LOW_NIBBLE},
    {8, nullptr, OPTION_RUN_003, HIGH_NIBBLE},
    {9, nullptr, OPTION_RUN_040, HIGH_NIBBLE},
    {13, AreaAddress(LooseOptionBytesA, 1), FIXED, LOW_NIBBLE},
};
constexpr DigitRange kNibbleRanges[] = {{341, 0, 7}};
constinit const DigitOption kNibbles{kNibbleLocations, 0, 9, kNibbleRanges};

// The running command's field, or nullptr for a kind that no row names.
const DigitLocation* FindDigit(const DigitOption& option, uint8_t*& byte) {
    const DigitLocation* loc = RowOfKind(option.locations);
    if (loc == nullptr) return nullptr;
    byte = loc->byte != nullptr ? loc->byte : OptionByte(loc->run + RunningCommand().optionIndex);
    return byte != nullptr ? loc : nullptr;
}

uint8_t SetDigit(TerminalLine& line, const DigitOption& option) {
    uint8_t* byte = nullptr;
    const DigitLocation* loc = FindDigit(option, byte);
    DigitRange range{0, option.low, option.high};
    for (const DigitRange& r : option.ranges)
        if (r.command == RunningCommandNumber()) range = r;
    FieldReader fields(line);
    const uint8_t digit = fields.Digits(4, 1, range.low, range.high);
    if (fields.Refused() || loc == nullptr) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreField(loc->field, byte, digit));
    return check.Result();
}

uint8_t ShowDigit(TerminalLine& line, const DigitOption& option) {
    uint8_t* byte = nullptr;
    const DigitLocation* loc = FindDigit(option, byte);
    if (loc == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Digit(loc->field.get(byte));
    return HANDLER_OK;
}

uint8_t SetOptionLevel(TerminalLine& line) { return SetDigit(line, kLevels); }
uint8_t ShowOptionLevel(TerminalLine& line) { return ShowDigit(line, kLevels); }
uint8_t SetOptionDigit(TerminalLine& line) { return SetDigit(line, kDigits); }
uint8_t ShowOptionDigit(TerminalLine& line) { return ShowDigit(line, kDigits); }
uint8_t SetOptionNibble(TerminalLine& line) { return SetDigit(line, kNibbles); }
uint8_t ShowOptionNibble(TerminalLine& line) { return ShowDigit(line, kNibbles); }

// ---- Slots 11 and 14: five entries of OptionBlock040 (commands 9223, 9222) --------
//
// Entry 0 keeps its port in byte 9 and its flags in byte 10; entry i (1-4) is
// the record at bytes 8 + 4i to 11 + 4i, port in its byte 0, flags in byte 1.

constexpr unsigned ENTRY_PORT = 0;
constexpr unsigned ENTRY_FLAGS = 1;

// Byte `which` of the entry whose index (0-4) is at position 4.
uint8_t* EntryByte(FieldReader& fields, unsigned which) {
    const uint8_t i = fields.Digits(4, 1, 0, 4);
    if (i == FIELD_INVALID8) return nullptr;
    return &AreaByte(OptionBlock040, i == 0 ? 9u + which : 8u + 4u * i + which);
}

// Slot 11, 9223=i-v: v sets or clears the bitMask bits of the entry's flags.

uint8_t SetIndexedOptionFlag(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t* byte = EntryByte(fields, ENTRY_FLAGS);
    const uint8_t on = fields.Digits(6, 1, 0, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreMaskBits(byte, RunningCommand().bitMask, on == 1));
    return check.Result();
}

uint8_t ShowIndexedOptionFlag(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t* byte = EntryByte(fields, ENTRY_FLAGS);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Flag((*byte & RunningCommand().bitMask) != 0);
    return HANDLER_OK;
}

// ---- Slot 12: two flags (command 360) ----------------------------------------------
//
// 360=a,b: bits 3 and 2 of OptionBlock040 byte 0; b left out takes a.

constexpr uint8_t TWO_FLAG_A = 1u << 3;
constexpr uint8_t TWO_FLAG_B = 1u << 2;

uint8_t SetTwoFlags(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 1, 0, 1);
    const uint8_t b = fields.IsBlank(6) ? a : fields.Digits(6, 1, 0, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    uint8_t* byte = &AreaByte(OptionBlock040, 0);
    ReadBack check;
    check.Expect(StoreMaskBits(byte, TWO_FLAG_A, a == 1));
    check.Expect(StoreMaskBits(byte, TWO_FLAG_B, b == 1));
    return check.Result();
}

uint8_t ShowTwoFlags(TerminalLine& line) {
    const uint8_t byte = AreaByte(OptionBlock040, 0);
    ShowWriter out(line);
    out.Flag((byte & TWO_FLAG_A) != 0);
    out.Flag((byte & TWO_FLAG_B) != 0);
    return HANDLER_OK;
}

// Slot 14, 9222=i-ppp: ppp ("000", 101-160, 201-248) is stored as the
// entry's PortNumber.

uint8_t SetIndexedPort(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t* byte = EntryByte(fields, ENTRY_PORT);
    const PositionIndex position = fields.Position(ParsePositionCode12, 6);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreField(WHOLE_BYTE, byte, LowPositionIndexToPort(position)));
    return check.Result();
}

uint8_t ShowIndexedPort(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t* byte = EntryByte(fields, ENTRY_PORT);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Port(*byte);
    return HANDLER_OK;
}

// ---- Slots 18 and 19: ten entries chosen by one digit -----------------------------
//
// The entry digit at position 4 names entries 1-9 by "1"-"9" and entry 10 by
// "0"; the value follows at position 6.

constexpr unsigned ENTRY_COUNT = 10;

// The index (0-9) of the entry digit; FIELD_INVALID8 when bad.
uint8_t EntryDigitIndex(FieldReader& fields) {
    const uint8_t digit = fields.Digits(4, 1, 0, 9);
    if (digit == FIELD_INVALID8) return FIELD_INVALID8;
    return digit == 0 ? ENTRY_COUNT - 1 : digit - 1;
}

// Slot 18, commands 150-153: a value 0-8 kept as a one-hot byte of ten in
// OneHotChoiceTable. 152 and 153 refuse the lowest values but 0.

struct OneHotTable {
    uint8_t kind;
    uint8_t first;   // first byte in OneHotChoiceTable
    uint8_t lowest;  // lowest value taken above 0
};

constexpr OneHotTable kOneHotTables[] = {{1, 10, 1}, {2, 0, 1}, {3, 30, 4}, {4, 20, 3}};

// The byte of the entry at position 4, or nullptr (the field refused).
uint8_t* OneHotByte(FieldReader& fields, const OneHotTable*& table) {
    table = RowOfKind(kOneHotTables);
    const uint8_t i = EntryDigitIndex(fields);
    if (table == nullptr) fields.Refuse();
    if (fields.Refused()) return nullptr;
    return &AreaByte(OneHotChoiceTable, table->first + i);
}

uint8_t SetOneHotChoice(TerminalLine& line) {
    FieldReader fields(line);
    const OneHotTable* table = nullptr;
    uint8_t* byte = OneHotByte(fields, table);
    const uint8_t value = fields.Digits(6, 1, 0, 8);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    if (value != 0 && value < table->lowest) return HANDLER_BAD_INPUT;
    SetOneHot(value, byte);
    ReadBack check;
    check.Expect(HighestSetBit(byte) == value);
    return check.Result();
}

uint8_t ShowOneHotChoice(TerminalLine& line) {
    FieldReader fields(line);
    const OneHotTable* table = nullptr;
    const uint8_t* byte = OneHotByte(fields, table);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Digit(HighestSetBit(byte));
    return HANDLER_OK;
}

// Slot 19, 080=e-v: a value 1-4, kept as v - 1 in bits 1-0 of OptionBlock014
// byte 1 + i; entries 1-7 keep a second copy in LooseOptionBytesB byte 17 + i.

constexpr unsigned LEVEL_COPIES = 7;

uint8_t SetIndexedLevel(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t i = EntryDigitIndex(fields);
    const uint8_t value = fields.Digits(6, 1, 1, 4);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreField(BITS_10, &AreaByte(OptionBlock014, 1u + i), value - 1u));
    if (i < LEVEL_COPIES) check.Expect(StoreField(BITS_10, &AreaByte(LooseOptionBytesB, 17u + i), value - 1u));
    return check.Result();
}

uint8_t ShowIndexedLevel(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t i = EntryDigitIndex(fields);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Digit(GetBits10(&AreaByte(OptionBlock014, 1u + i)) + 1u);
    return HANDLER_OK;
}

// ---- Slot 13: two values 0-3 of a CO line (commands 101, 640) ----------------------
//
// Bits 1-0 of CoLineTable20 bytes 4 and 12 (101) or 6 and 14 (640).

constexpr CoLinePair kField2Pairs[] = {
    {1, 4, BITS_10, false, 0, 3},
    {2, 6, BITS_10, false, 0, 3},
};

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {10, SetOptionLevel, ShowOptionLevel},
    {11, SetIndexedOptionFlag, ShowIndexedOptionFlag},
    {12, SetTwoFlags, ShowTwoFlags},
    {14, SetIndexedPort, ShowIndexedPort},
    {16, SetOptionDigit, ShowOptionDigit},
    {17, SetOptionNibble, ShowOptionNibble},
    {18, SetOneHotChoice, ShowOneHotChoice},
    {19, SetIndexedLevel, ShowIndexedLevel},
    // CO-line value pairs
    {13, SetCoLinePairOf<kField2Pairs>, ShowCoLinePairOf<kField2Pairs>},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {9333, 10, 1, 0, 0},
    {64, 10, 3, 10, 0},
    {322, 10, 3, 2, 0},
    {65, 10, 4, 10, 0},
    {25, 10, 5, 0, 0},
    {673, 10, 6, 0, 0},
    {706, 10, 7, 0, 0},
    {413, 10, LEVEL_KIND_HIGH_ONLY, 0, 0},
    {9223, 11, 0, 0, 0x01},
    {360, 12, 0, 0, 0},
    {9222, 14, 0, 0, 0},
    // Slot 16: subKinds 2-3 take option byte optionIndex, 4-5 optionIndex + 40.
    {9312, 16, 1, 0, 0},
    {157, 16, 2, 3, 0},
    {158, 16, 2, 4, 0},
    {712, 16, 2, 27, 0},
    {78, 16, 3, 30, 0},
    {602, 16, 3, 14, 0},
    {670, 16, 3, 1, 0},
    {9218, 16, 3, 22, 0},
    {53, 16, 4, 11, 0},
    {55, 16, 4, 14, 0},
    {56, 16, 4, 12, 0},
    {57, 16, 4, 13, 0},
    {62, 16, 4, 8, 0},
    {49, 16, 5, 15, 0},
    {54, 16, 5, 12, 0},
    {63, 16, 5, 8, 0},
    {848, 16, 5, 17, 0},
    {9533, 16, 7, 0, 0},
    {58, 16, 9, 0, 0},
    {59, 16, 10, 0, 0},
    {77, 16, 11, 0, 0},
    {38, 16, 12, 17, 0},
    {9240, 16, 13, 0, 0},
    {512, 16, 14, 0, 0},
    // Slot 17: subKinds 1 and 8 take option byte optionIndex, 2 and 9 optionIndex + 32.
    {156, 17, 1, 5, 0},
    {341, 17, 1, 19, 0},
    {343, 17, 1, 20, 0},
    {354, 17, 1, 21, 0},
    {27, 17, 2, 6, 0},
    {345, 17, 8, 19, 0},
    {372, 17, 9, 4, 0},
    {318, 17, 13, 0, 0},
    {150, 18, 1, 0, 0},
    {151, 18, 2, 0, 0},
    {152, 18, 3, 0, 0},
    {153, 18, 4, 0, 0},
    {80, 19, 0, 0, 0},
    // CO-line value pairs
    {101, 13, 1, 0, 0},
    {640, 13, 2, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots10Block, kSlots, kCommands);
