// Handler slots 150-159: two flags of a CO line (slot 152), a level 0-5
// (153), a digit or a code per index 1-4 (154) and a value 0-7 of lines 3
// and 4 of each four (155). No command selects slots 150, 151 and 156-159.
#include "engine/handler_registry.h"
#include "handlers/co_line_fields.h"
#include "handlers/handler_frame.h"
#include "handlers/range_values.h"

namespace {

// ---- Slot 152: two flags of a CO line (commands 600, 331) ---------------------------
//
// The descriptor's bitMask in CoLineTable20 bytes 7 and 15 (600) or 5 and 13
// (331).

constexpr CoLinePair kBitPairs[] = {
    {1, 7, {}, true, 0, 1},
    {2, 5, {}, true, 0, 1},
};

// ==== Slots 153-155 ==================================================================

// ---- Slot 153: a level 0-5 (commands 048, 044, 033, 036, 037) ---------------------
//
// NNN=v. 044 and 048 keep it in bits 2-0 of their option byte (run 40 plus
// optionIndex), 048 as v + 2: its show turns 2-7 back into 0-5 and a stored 0
// or 1 into 6 or 7. 033, 036 and 037 are stored without a read-back.

struct SmallLevel {
    uint8_t kind;
    uint8_t* byte;  // nullptr: the command's option byte
    BitField field;
    uint8_t bias;  // added to the value in the 3-bit field, modulo 8
    bool readBack;
};

constexpr uint8_t LEVEL_BIAS_048 = 2;

constinit const SmallLevel kSmallLevels[] = {
    {0, nullptr, BITS_20, LEVEL_BIAS_048, true},                // 048
    {2, nullptr, BITS_20, 0, true},                             // 044
    {4, AreaAddress(OptionBlock105, 0), WHOLE_BYTE, 0, false},  // 033
    {5, AreaAddress(OptionArea036, 0), LOW_NIBBLE, 0, false},   // 036
    {6, AreaAddress(OptionArea036, 0), HIGH_NIBBLE, 0, false},  // 037
};

uint8_t* SmallLevelByte(const SmallLevel& row) {
    return row.byte != nullptr ? row.byte : OptionByte(OPTION_RUN_055 + RunningCommand().optionIndex);
}

uint8_t SetSmallLevel(TerminalLine& line) {
    const SmallLevel* row = RowOfKind(kSmallLevels);
    FieldReader fields(line);
    const uint8_t v = fields.Digits(4, 1, 0, 5);
    uint8_t* byte = row != nullptr ? SmallLevelByte(*row) : nullptr;
    if (byte == nullptr || fields.Refused()) return HANDLER_BAD_INPUT;
    const bool same = StoreField(row->field, byte, static_cast<uint8_t>(v + row->bias));
    return same || !row->readBack ? HANDLER_OK : HANDLER_MISMATCH;
}

uint8_t ShowSmallLevel(TerminalLine& line) {
    const SmallLevel* row = RowOfKind(kSmallLevels);
    const uint8_t* byte = row != nullptr ? SmallLevelByte(*row) : nullptr;
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    const uint8_t stored = row->field.get(byte);
    ShowWriter(line).Digit(row->bias != 0 ? static_cast<uint8_t>((stored + 8 - row->bias) % 8) : stored);
    return HANDLER_OK;
}

// ---- Slot 154: a digit or a code per index 1-4 (commands 9230, 9244, 9273) ---------
//
// 9230=a-v: nibble a of OptionBlock080 bytes 17-18 (odd a the low nibble),
//   0-9 but 6.
// 9244=a-v: bits 3-0 of byte 1 of OptionBlock007 record a, 0-9.
// 9273=a,b-cc: the code cc (10-14, 20-24, ..., 60-64) as a DigitPairCode in
//   byte 2 + b of OptionBlock007 record a.

constexpr uint8_t KIND_9273 = 4;
constexpr uint8_t NO_REFUSED_DIGIT = 0xFF;

struct IndexedNibble {
    uint8_t* byte;
    BitField field;
};

IndexedNibble Nibble9230(uint8_t a) {
    return {&AreaByte(OptionBlock080, 17u + (a - 1u) / 2u), a % 2 != 0 ? LOW_NIBBLE : HIGH_NIBBLE};
}
IndexedNibble Nibble9244(uint8_t a) { return {records::OptionBlock007[a - 1u] + 1, LOW_NIBBLE}; }

struct IndexedDigit {
    uint8_t kind;
    IndexedNibble (*nibble)(uint8_t a);
    uint8_t refused;  // a digit 0-9 that is no value
};

constexpr IndexedDigit kIndexedDigits[] = {
    {2, Nibble9230, 6},
    {3, Nibble9244, NO_REFUSED_DIGIT},
};

uint8_t* CodeByte9273(uint8_t a, uint8_t b) { return records::OptionBlock007[a - 1u] + 2 + b; }

// Tens 1-6, units 0-4.
bool CodeAccepted9273(uint8_t cc) { return cc / 10 >= 1 && cc / 10 <= 6 && cc % 10 <= 4; }

uint8_t SetIndexedDigitOption(TerminalLine& line) {
    const uint8_t kind = RunningCommand().subKind;
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 1, 1, 4);
    if (kind == KIND_9273) {
        const uint8_t b = fields.Digits(6, 1, 0, 1);
        const uint8_t cc = fields.Digits(8, 2, 10, 64);
        if (cc != FIELD_INVALID8 && !CodeAccepted9273(cc)) fields.Refuse();
        if (fields.Refused()) return HANDLER_BAD_INPUT;
        uint8_t* byte = CodeByte9273(a, b);
        PackDigitPair(line, CommandTextPos(8), byte);
        return VerifyDigitPair(line, CommandTextPos(8), byte);
    }
    const IndexedDigit* row = RowOfKind(kIndexedDigits);
    const uint8_t v = fields.Digits(6, 1, 0, 9);
    if (row == nullptr || v == row->refused || fields.Refused()) return HANDLER_BAD_INPUT;
    const IndexedNibble n = row->nibble(a);
    return StoreField(n.field, n.byte, v) ? HANDLER_OK : HANDLER_MISMATCH;
}

uint8_t ShowIndexedDigitOption(TerminalLine& line) {
    const uint8_t kind = RunningCommand().subKind;
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 1, 1, 4);
    if (kind == KIND_9273) {
        const uint8_t b = fields.Digits(6, 1, 0, 1);
        if (fields.Refused()) return HANDLER_BAD_INPUT;
        AppendDigitPair(ShowWriter(line).Next(), CodeByte9273(a, b));
        return HANDLER_OK;
    }
    const IndexedDigit* row = RowOfKind(kIndexedDigits);
    if (row == nullptr || fields.Refused()) return HANDLER_BAD_INPUT;
    const IndexedNibble n = row->nibble(a);
    ShowWriter(line).Digit(n.field.get(n.byte));
    return HANDLER_OK;
}

// ---- Slot 155: a value 0-7 of lines 3 and 4 of each four (066, 067, 070, 071) ----
//
// NNN=NN,MM-v: both ends must be such lines, the others in between are
// passed over; every line is written before a difference is reported.

template <size_t Byte>
uint8_t* LineGroupByte(unsigned n) {
    return CoLineByte(records::CoLineTable16, n, Byte);
}

constinit const RangeValueRow kLineGroupFields[] = {
    {.kind = 2, .byte = LineGroupByte<11>, .field = BITS_20, .high = 7},  // 066
    {.kind = 3, .byte = LineGroupByte<11>, .field = BITS_64, .high = 7},  // 067
    {.kind = 4, .byte = LineGroupByte<12>, .field = BITS_20, .high = 7},  // 070
    {.kind = 5, .byte = LineGroupByte<12>, .field = BITS_64, .high = 7},  // 071
};
constinit const RangeValueSetting kLineGroupSetting =
    RangeValues(CO_LINE_FORM, {ItemMap::NUMBER, SKIP_LINES_1_2_OF_4, true, true}, kLineGroupFields);

// ==== End of slots 153-155 ===========================================================

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {152, SetCoLinePairOf<kBitPairs>, ShowCoLinePairOf<kBitPairs>},
    // slots 153-155
    {153, SetSmallLevel, ShowSmallLevel},
    {154, SetIndexedDigitOption, ShowIndexedDigitOption},
    {155, SetRangeValueOf<kLineGroupSetting>, ShowRangeValueOf<kLineGroupSetting>},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {600, 152, 1, 0, 0x01},
    {331, 152, 2, 0, 0x08},
    // slots 153-155
    {48, 153, 0, 15, 0},
    {44, 153, 2, 16, 0},
    {33, 153, 4, 0, 0},
    {36, 153, 5, 0, 0},
    {37, 153, 6, 0, 0},
    {9230, 154, 2, 0, 0},
    {9244, 154, 3, 0, 0},
    {9273, 154, KIND_9273, 0, 0},
    {66, 155, 2, 0, 0},
    {67, 155, 3, 0, 0},
    {70, 155, 4, 0, 0},
    {71, 155, 5, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots150Block, kSlots, kCommands);
