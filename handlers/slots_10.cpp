// Handler slots 10-19: option levels, indexed option flags and small
// indexed tables.
#include "engine/handler_registry.h"
#include "handlers/co_line_fields.h"
#include "handlers/handler_frame.h"

namespace {

// ---- Slot 10: a level 0-4 in bits 2-0 or 6-4 of one option byte -------------------

constexpr uint8_t LEVEL_KIND_HIGH_ONLY = 8;  // takes only the levels 3 and 4

struct LevelLocation {
    uint8_t kind;
    uint8_t* byte;  // nullptr: option byte optionIndex + 40
    BitField field;
};

constinit const LevelLocation kLevelLocations[] = {
    {1, AreaAddress(OptionBlock020, 12), BITS_20},
    {3, nullptr, BITS_20},
    {4, nullptr, BITS_64},
    {5, AreaAddress(LooseOptionByteC, 0), BITS_20},
    {6, AreaAddress(LooseOptionBytesA, 2), BITS_20},
    {7, AreaAddress(LooseOptionBytesA, 3), BITS_20},
    {LEVEL_KIND_HIGH_ONLY, AreaAddress(OptionBlock132, 1), BITS_20},
};

const LevelLocation* FindLevel(const CommandDescriptor& d, uint8_t*& byte) {
    for (const LevelLocation& loc : kLevelLocations) {
        if (loc.kind != d.subKind) continue;
        byte = loc.byte != nullptr ? loc.byte : OptionByte(OPTION_RUN_055 + d.optionIndex);
        return byte != nullptr ? &loc : nullptr;
    }
    return nullptr;
}

uint8_t SetOptionLevel(TerminalLine& line) {
    const CommandDescriptor& d = RunningCommand();
    uint8_t* byte = nullptr;
    const LevelLocation* loc = FindLevel(d, byte);
    FieldReader fields(line);
    const uint8_t level = fields.Digits(4, 1, d.subKind == LEVEL_KIND_HIGH_ONLY ? 3 : 0, 4);
    if (fields.Refused() || loc == nullptr) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreField(loc->field, byte, level));
    return check.Result();
}

uint8_t ShowOptionLevel(TerminalLine& line) {
    uint8_t* byte = nullptr;
    const LevelLocation* loc = FindLevel(RunningCommand(), byte);
    if (loc == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Digit(loc->field.get(byte));
    return HANDLER_OK;
}

// ---- Slot 11: a flag of one of five entries (command 9223) ------------------------
//
// 9223=i-v: the flag byte is OptionBlock040 byte 10 for entry 0 and byte
// 9 + 4i for entries 1-4.

uint8_t* EntryFlagByte(FieldReader& fields) {
    const uint8_t i = fields.Digits(4, 1, 0, 4);
    if (i == FIELD_INVALID8) return nullptr;
    return &AreaByte(OptionBlock040, i == 0 ? 10u : 9u + 4u * i);
}

uint8_t SetIndexedOptionFlag(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t* byte = EntryFlagByte(fields);
    const uint8_t on = fields.Digits(6, 1, 0, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreMaskBits(byte, RunningCommand().bitMask, on == 1));
    return check.Result();
}

uint8_t ShowIndexedOptionFlag(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t* byte = EntryFlagByte(fields);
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
    // CO-line value pairs
    {13, SetCoLinePairOf<kField2Pairs>, ShowCoLinePairOf<kField2Pairs>},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {9333, 10, 1, 0, 0}, {64, 10, 3, 10, 0}, {322, 10, 3, 2, 0}, {65, 10, 4, 10, 0},
    {25, 10, 5, 0, 0},   {673, 10, 6, 0, 0}, {706, 10, 7, 0, 0}, {413, 10, LEVEL_KIND_HIGH_ONLY, 0, 0},
    {9223, 11, 0, 0, 0x01},
    {360, 12, 0, 0, 0},
    // CO-line value pairs
    {101, 13, 1, 0, 0}, {640, 13, 2, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots10Block, kSlots, kCommands);
