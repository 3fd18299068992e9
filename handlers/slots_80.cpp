// Handler slots 80-89: settings of the CO lines, for one line or a range of
// lines. No command selects slots 80-82, 84, 85, 87 and 88.
#include "engine/handler_registry.h"
#include "handlers/co_line_fields.h"
#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"

namespace {

// ---- Slot 83: one option bit of a CO line --------------------------------------------
//
// NNN=NN,MM-d: the descriptor's bitMask set (1) or cleared (0) in the byte
// that subKind names.

constexpr uint8_t CO_BIT_BOTH_HALVES = 3;  // 320: CoLineTable20 bytes 5 and 13

// A row tells only where the byte is. The bit comes from the bitMask of the command, so commands
// such as 145 and 9302 can share one row.
struct CoLineBit {
    uint8_t kind;
    uint8_t* (*byte)(unsigned line);
    bool pairsOnly;  // only lines 3 and 4 of each four
};

uint8_t* Bit012(unsigned n) { return CoLineByte(records::CoLineTable12, n, 0); }
uint8_t* Bit020(unsigned n) { return CoLineByte(records::CoLineTable20, n, 0); }
// This is the first half; the second lies 8 bytes further on. Command 300 keeps its values in bits
// 2-0 of the same two bytes, beside the mask 0x10 of 320.
uint8_t* Bit020Half(unsigned n) { return CoLineByte(records::CoLineTable20, n, 5); }
uint8_t* Bit016At0(unsigned n) { return CoLineByte(records::CoLineTable16, n, 0); }
// Command 040 keeps its value in bits 1-0 of this byte, so the masks 0x04 and 0x08 of 041 and 9261
// must stay clear of them.
uint8_t* Bit016At9(unsigned n) { return CoLineByte(records::CoLineTable16, n, 9); }
uint8_t* Bit016At11(unsigned n) { return CoLineByte(records::CoLineTable16, n, 11); }
uint8_t* Bit016At12(unsigned n) { return CoLineByte(records::CoLineTable16, n, 12); }
uint8_t* Bit004B(unsigned n) { return CoLineByte(records::CoLineTable4B, n, 0); }
uint8_t* Bit004(unsigned n) { return CoLineByte(records::CoLineTable4, n, 3); }
uint8_t* Bit001(unsigned n) { return CoLineByte(records::CoLineTable1, n, 0); }

// Kinds 4 and 9, 6 and 14, and 11 and 12 lead to the same byte and are told apart only by the
// masks in kCommands.
constexpr CoLineBit kCoLineBits[] = {
    {1, Bit012, false},     {2, Bit020, false},    {CO_BIT_BOTH_HALVES, Bit020Half, false},
    {4, Bit016At11, true},  {9, Bit016At11, true}, {6, Bit016At0, false},
    {14, Bit016At0, false}, {7, Bit016At9, false}, {8, Bit016At12, true},
    {10, Bit004B, false},   {11, Bit004, false},   {12, Bit004, false},
    {13, Bit001, false},
};

// The position of the byte comes from the row and the bit from the descriptor. The digit is stored
// as given, 1 to set and 0 to clear, and the other bits of the byte are kept.
uint8_t SetRangeOptionBit(TerminalLine& line) {
    const CommandDescriptor& d = RunningCommand();
    const CoLineBit* bit = RowOfKind(kCoLineBits);
    if (bit == nullptr) return HANDLER_BAD_INPUT;
    const RangeWalk& walk = bit->pairsOnly ? CO_LINE_PAIRS_WALK : CO_LINE_WALK;
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, CO_LINE_FORM);
    const uint8_t on = fields.Digits(range.dataAt, 1, 0, 1);
    // For the rows with pairsOnly, this is where a range whose ends the pairs walk does not allow
    // is refused, before anything is written.
    if (fields.Refused() || !RangeEndsAllowed(walk, range)) return HANDLER_BAD_INPUT;
    return WalkRange(range, walk, [&](unsigned n) {
        uint8_t* byte = bit->byte(n);
        // The result is kept and not returned at once, so that 320 still writes its second byte, 5
        // + 8 = 13, after a difference in the first.
        const bool same = StoreMaskBits(byte, d.bitMask, on == 1);
        // 320 keeps the bit in both halves of the record.
        return d.subKind == CO_BIT_BOTH_HALVES ? StoreMaskBits(byte + 8, d.bitMask, on == 1) && same : same;
    });
}

// The walk is chosen as in the set, so a line that a command can't set is judged by the same rule
// here. For 320 only byte 5 is read, as the set writes both halves alike.
uint8_t ShowRangeOptionBit(TerminalLine& line) {
    const CommandDescriptor& d = RunningCommand();
    const CoLineBit* bit = RowOfKind(kCoLineBits);
    if (bit == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    uint8_t n = 0;
    if (!ReadShowTarget(fields, CO_LINE_FORM, bit->pairsOnly ? CO_LINE_PAIRS_WALK : CO_LINE_WALK, n))
        return HANDLER_BAD_INPUT;
    ShowWriter(line).Flag((*bit->byte(n) & d.bitMask) != 0);
    return HANDLER_OK;
}

// ---- Slot 86: a value 0-2 of a CO line (commands 100, 040) ------------------------
//
// 100: bits 1-0 of CoLineTable20 byte 0. 040: bits 1-0 of CoLineTable16 byte
// 9, and the value + 2 in both nibbles of byte 10.

constexpr uint8_t CO_FIELD_100 = 1;
constexpr uint8_t CO_FIELD_040 = 2;

// Null means that the kind is not one of the two commands of this slot. Both handlers rely on that
// to refuse it.
uint8_t* CoField2Byte(uint8_t kind, unsigned n) {
    if (kind == CO_FIELD_100) return CoLineByte(records::CoLineTable20, n, 0);
    if (kind == CO_FIELD_040) return CoLineByte(records::CoLineTable16, n, 9);
    return nullptr;
}

uint8_t SetCoLineField2(TerminalLine& line) {
    const uint8_t kind = RunningCommand().subKind;
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, CO_LINE_FORM);
    const uint8_t value = fields.Digits(range.dataAt, 1, 0, 2);
    if (fields.Refused() || CoField2Byte(kind, 1) == nullptr) return HANDLER_BAD_INPUT;
    return WalkRange(range, CO_LINE_WALK, [&](unsigned n) {
        uint8_t* byte = CoField2Byte(kind, n);
        bool same = StoreField(BITS_10, byte, value);
        if (kind == CO_FIELD_040) {
            // Value 0 gives 2 and value 2 gives 4, so byte 10 ends up as 0x22 or 0x44, with the
            // same number in both nibbles.
            const uint8_t twice = static_cast<uint8_t>(value + 2);
            // byte is byte 9 for this command, so byte + 1 is byte 10. The stores stand before &&
            // so that each is done even after an earlier difference.
            same = StoreField(LOW_NIBBLE, byte + 1, twice) && same;
            same = StoreField(HIGH_NIBBLE, byte + 1, twice) && same;
        }
        return same;
    });
}

// Only bits 1-0 are shown. For 040 the nibbles of byte 10 are not read, as they are derived from
// the same value.
uint8_t ShowCoLineField2(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t n = 0;
    const uint8_t* byte =
        ReadShowTarget(fields, CO_LINE_FORM, CO_LINE_WALK, n) ? CoField2Byte(RunningCommand().subKind, n) : nullptr;
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Digit(GetBits10(byte));
    return HANDLER_OK;
}

// ---- Slot 89: two values 0-5 but 4 (command 300) --------------------------------------
//
// Bits 2-0 of CoLineTable20 bytes 5 and 13.

constexpr CoLinePair kField3Pairs[] = {
    {0, 5, BITS_20, false, 0, 5, 4},
};

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {83, SetRangeOptionBit, ShowRangeOptionBit},
    {86, SetCoLineField2, ShowCoLineField2},
    {89, SetCoLinePairOf<kField3Pairs>, ShowCoLinePairOf<kField3Pairs>},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {13, 83, 1, 0, 0x80},
    {145, 83, 2, 0, 0x10},
    {9302, 83, 2, 0, 0x08},
    {320, 83, CO_BIT_BOTH_HALVES, 0, 0x10},
    {68, 83, 4, 0, 0x80},
    {102, 83, 6, 0, 0x01},
    {9362, 83, 6, 0, 0x04},
    {41, 83, 7, 0, 0x04},
    {9261, 83, 7, 0, 0x08},
    {72, 83, 8, 0, 0x80},
    {69, 83, 9, 0, 0x08},
    {410, 83, 10, 0, 0x01},
    {327, 83, 11, 0, 0x10},
    {9142, 83, 12, 0, 0x40},
    {191, 83, 13, 0, 0x01},
    {9295, 83, 14, 0, 0x10},
    {100, 86, CO_FIELD_100, 0, 0},
    {40, 86, CO_FIELD_040, 0, 0},
    {300, 89, 0, 0, 0},
};

}  // namespace

// Slot 89 has no functions of its own here: kSlots builds its two handlers from the shared pair
// templates with the row in kField3Pairs. Command numbers such as 013 and 040 stand without their
// leading zero, which would make them octal.
DEFINE_HANDLER_BLOCK(HandlerSlots80Block, kSlots, kCommands);
