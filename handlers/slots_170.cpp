// Handler slots 170-179: small fields per line in PortFieldTable8 (slots
// 170-173, 175 and 9519 of slot 179), the value pair of 9500 and 9502 that
// must be unique among the lines, numbers, dial digits and a digit pair per
// port of the positions 301-378 in PortTable20 (slots 176-178, 9523 and 9443
// of slot 179), and two hexadecimal words (slot 174).
#include "engine/handler_registry.h"
#include "engine/line_writer.h"
#include "handlers/handler_frame.h"
#include "handlers/line_numbers.h"
#include "handlers/range_forms.h"
#include "platform/ascii.h"

// ---- Line numbers ------------------------------------------------------------------

namespace {

constexpr uint8_t LINE_COUNT = 104;  // lines 1-104: the ports of 101-156 and 201-248
constexpr uint8_t EXEMPT_MARKER = 99;

uint8_t* LineRecord(uint8_t n) { return records::PortFieldTable8[n - 1u]; }
bool LineExempt(uint8_t n) { return records::PortFieldTable8B[n - 1u][0] == EXEMPT_MARKER; }

// Bits 4-0 of a byte: the values of 9500 (byte 0) and 9502 (byte 1).
void SetBits40(uint8_t value, uint8_t* p) { *p = static_cast<uint8_t>((*p & 0xE0) | (value & 0x1F)); }
uint8_t GetBits40(const uint8_t* p) { return *p & 0x1F; }
constexpr BitField BITS_40{SetBits40, GetBits40};

}  // namespace

uint8_t ParseLineNumber(const TerminalLine& line, unsigned position) {
    int number = 0;
    for (unsigned i = 0; i < 3; ++i) {
        const uint8_t c = LineCharAt(line, position + i);
        if (!IsDigit(c)) return FIELD_INVALID8;
        number = number * 10 + (c - '0');
    }
    if (number == 0) return 0;
    const PositionIndex index = PositionNumberToIndex(number);
    switch (ClassifyPositionIndex(index)) {
        case 0: return 0;  // 157-160: positions without a line
        case 1: return MapLowPositionIndex(index);
        default: return FIELD_INVALID8;  // no position, or one of 301-378
    }
}

uint8_t ParseFirstLineOfFour(const TerminalLine& line, unsigned position) {
    const uint8_t n = ParseLineNumber(line, position);
    if (n == 0 || n == FIELD_INVALID8) return n;
    // Lines 1-56 and 57-104 both start a group of four at 1 + 4k.
    return (n - 1u) % 4u == 0 ? n : 0;
}

uint8_t RangePairUsedElsewhere(uint8_t j, uint8_t byte1, uint8_t v) {
    for (unsigned index = 1; index <= GetPortCount(); ++index) {
        const PortNumber f = MapLowPositionIndex(PositionIndex(index));
        if (f == 0 || f > LINE_COUNT || f == j || LineExempt(f)) continue;
        const uint8_t* rec = LineRecord(f);
        if (GetBits40(rec + 1) != (byte1 & 0x1F)) continue;
        if (f < j || GetBits40(rec) == v) return 1;
    }
    return 0;
}

namespace {

// One line or a range of lines: 'LLL,-v' or 'LLL,MMM-v'.
constexpr RangeForm kLineForm{3, 0, ParseLineNumber};
constexpr RangeForm kFirstLineForm{3, 0, ParseFirstLineOfFour};
constexpr RangeWalk kLineWalkStop{ItemMap::NUMBER, 0, false, false};
constexpr RangeWalk kLineWalkAll{ItemMap::NUMBER, 0, false, true};

// ---- Slot 170: the 9500 value of the pair (command 9500) ---------------------------

uint8_t SetLinePairValue(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kLineForm);
    const uint8_t v = fields.Digits(range.dataAt, 2, 0, 31);
    if (fields.Refused()) return HANDLER_BAD_INPUT;

    // No new collision of the pair among the lines that are not exempt.
    for (unsigned j = range.first; j <= range.last; ++j) {
        const uint8_t n = static_cast<uint8_t>(j);
        if (LineExempt(n)) continue;
        const uint8_t byte1 = LineRecord(n)[1];
        const uint8_t used = range.single ? PortPairUsedElsewhere(n, byte1, v) : RangePairUsedElsewhere(n, byte1, v);
        if (used != 0) return HANDLER_BAD_INPUT;
    }
    return WalkRange(range, kLineWalkStop, [&](uint8_t n) { return StoreField(BITS_40, LineRecord(n), v); });
}

uint8_t ShowLinePairValue(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t n = 0;
    if (!ReadShowTarget(fields, kLineForm, kLineWalkStop, n)) return HANDLER_BAD_INPUT;
    ShowWriter(line).Number(GetBits40(LineRecord(n)), 2, 10);
    return HANDLER_OK;
}

// ---- Slot 175: the 9502 value of the pair and the exemption (command 9502) ----------
//
// 9502=LLL-vv: 0-31 is the value, 99 exempts the line from the pair checks.

uint8_t SetLinePairKey(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Position(ParseLineNumber, 4);
    if (n == 0) fields.Refuse();
    uint8_t v = ParseDigitsField(line, static_cast<uint8_t>(CommandTextPos(8)), 2, 0, 31);
    if (v == FIELD_INVALID8) v = fields.Digits(8, 2, EXEMPT_MARKER, EXEMPT_MARKER);
    if (fields.Refused()) return HANDLER_BAD_INPUT;

    uint8_t* rec = LineRecord(n);
    uint8_t* marker = records::PortFieldTable8B[n - 1u];
    if (v == EXEMPT_MARKER) {
        *marker = EXEMPT_MARKER;
        SetBits40(0, rec + 1);
        return *marker == EXEMPT_MARKER ? HANDLER_OK : HANDLER_MISMATCH;
    }
    uint8_t byte1 = rec[1];
    SetBits40(v, &byte1);
    if (PortPairUsedElsewhere(n, byte1, GetBits40(rec)) != 0) return HANDLER_BAD_INPUT;
    rec[1] = byte1;
    *marker = 0;
    return GetBits40(rec + 1) == v ? HANDLER_OK : HANDLER_MISMATCH;
}

uint8_t ShowLinePairKey(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Position(ParseLineNumber, 4);
    if (fields.Refused() || n == 0) return HANDLER_BAD_INPUT;
    ShowWriter(line).Number(LineExempt(n) ? EXEMPT_MARKER : GetBits40(LineRecord(n) + 1), 2, 10);
    return HANDLER_OK;
}

// ---- Slots 171-173: one small field per line ----------------------------------------
//
// 9501 takes every line; 9510-9518 name lines by the first of a group of four
// and write every line from the first to the last.

struct LineField {
    uint8_t kind;
    const RangeForm* form;
    uint8_t byte;
    BitField field;
    uint8_t low, high;
};

constinit const LineField kLineField3[] = {
    {0, &kLineForm, 1, BITS_75, 0, 7},  // 9501
};

constinit const LineField kLineGroupNibbles[] = {
    {0, &kFirstLineForm, 2, HIGH_NIBBLE, 1, 3},  // 9510
    {1, &kFirstLineForm, 2, LOW_NIBBLE, 1, 3},   // 9511
    {2, &kFirstLineForm, 3, HIGH_NIBBLE, 1, 3},  // 9512
    {3, &kFirstLineForm, 3, LOW_NIBBLE, 1, 3},   // 9513
};

constinit const LineField kLineGroupFields[] = {
    {0, &kFirstLineForm, 4, HIGH_NIBBLE, 1, 2},  // 9514
    {1, &kFirstLineForm, 4, LOW_NIBBLE, 1, 2},   // 9515
    {2, &kFirstLineForm, 5, BITS_76, 1, 2},      // 9516
    {3, &kFirstLineForm, 5, BITS_54, 1, 2},      // 9517
    {4, &kFirstLineForm, 5, LOW_NIBBLE, 1, 2},   // 9518
};

uint8_t SetLineField(TerminalLine& line, const LineField& row) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, *row.form);
    const uint8_t v = fields.Digits(range.dataAt, 1, row.low, row.high);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    return WalkRange(range, kLineWalkAll,
                     [&](uint8_t n) { return StoreField(row.field, LineRecord(n) + row.byte, v); });
}

uint8_t ShowLineField(TerminalLine& line, const LineField& row) {
    FieldReader fields(line);
    uint8_t n = 0;
    if (!ReadShowTarget(fields, *row.form, kLineWalkAll, n)) return HANDLER_BAD_INPUT;
    ShowWriter(line).Digit(row.field.get(LineRecord(n) + row.byte));
    return HANDLER_OK;
}

// ---- Slot 174: two 32-bit words as hexadecimal digits (command 9520) ----------------

constexpr unsigned HEX_WORD_DIGITS = 8;

uint8_t* HexWord(uint8_t n) { return AreaAddress(OptionBlock078, 4u * (n - 1u)); }

uint8_t SetHexWord9520(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 1, 1, 2);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    PackHexDigits(line, HEX_WORD_DIGITS, CommandTextPos(6), HexWord(n));
    return VerifyHexDigits(line, HEX_WORD_DIGITS, CommandTextPos(6), HexWord(n));
}

uint8_t ShowHexWord9520(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 1, 1, 2);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    AppendHexDigits(ShowWriter(line).Next(), HEX_WORD_DIGITS, HexWord(n));
    return HANDLER_OK;
}

// ---- PortTable20: the ports of the positions 301-378 ---------------------------------

constexpr PortNumber FIRST_PORT20 = 129;
constexpr unsigned PORT20_RECORDS = records::PortTable20.Count();

uint8_t* Port20Record(unsigned record) { return records::PortTable20[record]; }

// The one position 'PPP-' of 9521 and 9522: its PortTable20 record, or
// nullptr (the reader refused) for "000", a bad code or a port below 129.
uint8_t* ReadPort20(FieldReader& fields, unsigned& record) {
    const PositionIndex index = fields.Position(ParsePositionCodeChecked, 4);
    const PortNumber port = PositionIndexToPort(index);
    uint8_t* rec =
        fields.Refused() || index == 0 ? nullptr : PortRecordByte(records::PortTable20, port, 0, FIRST_PORT20);
    if (rec == nullptr) {
        fields.Refuse();
        return nullptr;
    }
    record = port - FIRST_PORT20;
    return rec;
}

// A terminal of the ports 301-378 is marked when the first terminal of its
// group of four records is: bytes 0 and 1 of both lines hold 0xFF.
void MarkPortTerminal(unsigned record) {
    const TerminalLine* head = StoredTerminal(static_cast<uint8_t>(4 * (record / 4) + 1));
    TerminalLine* own = StoredTerminal(static_cast<uint8_t>(record + FIRST_PORT20));
    if (head == nullptr || own == nullptr) return;
    if (head->attributes[0] == 0xFF && head->attributes[1] == 0xFF) own->attributes[0] = own->attributes[1] = 0xFF;
}

// ---- Slot 176: a nine-digit number per port (command 9521) --------------------------

constexpr uint8_t NUMBER_DIGITS = 9;
constexpr uint32_t NUMBER_HIGHEST = 268435455;
constexpr uint8_t NUMBER_SET_BIT = 0x80;  // byte 13

uint8_t SetPortNumber32(TerminalLine& line) {
    FieldReader fields(line);
    unsigned record = 0;
    uint8_t* rec = ReadPort20(fields, record);
    const uint8_t digits = fields.DigitCount(8, NUMBER_DIGITS);
    const bool clear = digits == 1 && fields.CharAt(8) == '0';
    if (!clear && digits != NUMBER_DIGITS) fields.Refuse();
    const uint32_t number = clear ? 0 : fields.Digits32(8, NUMBER_DIGITS, 0, NUMBER_HIGHEST);
    if (fields.Refused()) return HANDLER_BAD_INPUT;

    // A number is held by one port only: any other holder gives it up first.
    if (!clear) {
        for (unsigned i = 0; i < PORT20_RECORDS; ++i) {
            uint8_t* other = Port20Record(i);
            if (LoadDword(other) != number || (other[13] & NUMBER_SET_BIT) == 0) continue;
            StoreDword(0, other);
            StoreMaskBits(other + 13, NUMBER_SET_BIT, false);
            MarkPortTerminal(i);
        }
    }
    StoreDword(number, rec);
    if (LoadDword(rec) != number) return HANDLER_MISMATCH;
    StoreMaskBits(rec + 13, NUMBER_SET_BIT, !clear);
    if (clear) MarkPortTerminal(record);
    return HANDLER_OK;
}

uint8_t ShowPortNumber32(TerminalLine& line) {
    FieldReader fields(line);
    unsigned record = 0;
    const uint8_t* rec = ReadPort20(fields, record);
    if (rec == nullptr) return HANDLER_BAD_INPUT;
    if ((rec[13] & NUMBER_SET_BIT) != 0) ShowWriter(line).Number32(LoadDword(rec), NUMBER_DIGITS, 10);
    return HANDLER_OK;
}

// ---- Slot 177: five dial digits per port (command 9522) ------------------------------

constexpr uint8_t PORT_DIGITS = 5;

DialDigitField PortDigits5(uint8_t* rec) { return {rec + 4, PORT_DIGITS}; }

uint8_t SetPortDigits5(TerminalLine& line) {
    FieldReader fields(line);
    unsigned record = 0;
    uint8_t* rec = ReadPort20(fields, record);
    const uint8_t digits = fields.DigitCount(8, PORT_DIGITS);
    if (digits == 0 || (digits > 1 && fields.CharAt(8) == '0')) fields.Refuse();
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const bool clear = fields.CharAt(8) == '0';
    const unsigned at = CommandTextPos(8);

    // Digits are held by one port only: the first other holder gives them up.
    for (unsigned i = 0; i < PORT20_RECORDS; ++i) {
        uint8_t* other = Port20Record(i);
        if (VerifyDialDigits(line, PORT_DIGITS, at, other + 4) != 0) continue;
        if (ClearPackedDigits(PORT_DIGITS, other + 4) != 0) return HANDLER_MISMATCH;
        MarkPortTerminal(i);
        break;
    }
    if (clear) {
        const uint8_t result = ClearPackedDigits(PORT_DIGITS, rec + 4);
        MarkPortTerminal(record);
        return result == 0 ? HANDLER_OK : HANDLER_MISMATCH;
    }
    ReadBack check;
    PortDigits5(rec).Store(fields, 8, check);
    return check.Result();
}

uint8_t ShowPortDigits5(TerminalLine& line) {
    FieldReader fields(line);
    unsigned record = 0;
    uint8_t* rec = ReadPort20(fields, record);
    if (rec == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).DialDigits(PortDigits5(rec));
    return HANDLER_OK;
}

// ---- Slots 178 and 179: fields of one position or a range ----------------------------

// 'PPP,-v' or 'PPP,QQQ-v' over the positions 301-378 only.
constexpr RangeForm kPort3xxForm{3, 0, ParsePositionCodeChecked};
constexpr RangeWalk kPort3xxWalkAll{ItemMap::FULL, SKIP_PORTS_TO_128, true, true};
constexpr RangeWalk kPort3xxWalkStop{ItemMap::FULL, SKIP_PORTS_TO_128, true, false};

uint8_t* Port20Byte(PortNumber port, size_t byte) {
    return PortRecordByte(records::PortTable20, port, byte, FIRST_PORT20);
}

// 9530: "00", or a first digit 1-6 with a second digit 1-4.
bool IsDigitPairValue(uint8_t first, uint8_t second) {
    if (first == '0' && second == '0') return true;
    return first >= '1' && first <= '6' && second >= '1' && second <= '4';
}

uint8_t SetPortDigitPair(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kPort3xxForm);
    if (!fields.Refused() && !RangeEndsAllowed(kPort3xxWalkAll, range)) fields.Refuse();
    if (!IsDigitPairValue(fields.CharAt(range.dataAt), fields.CharAt(range.dataAt + 1))) fields.Refuse();
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const unsigned at = CommandTextPos(range.dataAt);
    return WalkRange(range, kPort3xxWalkAll, [&](PortNumber port) {
        uint8_t* byte = Port20Byte(port, 15);
        PackDigitPair(line, at, byte);
        return VerifyDigitPair(line, at, byte) == 0;
    });
}

uint8_t ShowPortDigitPair(TerminalLine& line) {
    FieldReader fields(line);
    PortNumber port = 0;
    if (!ReadShowTarget(fields, kPort3xxForm, kPort3xxWalkAll, port)) return HANDLER_BAD_INPUT;
    AppendDigitPair(ShowWriter(line).Next(), Port20Byte(port, 15));
    return HANDLER_OK;
}

// Slot 179: four dial digits per item; the single digit 0 clears them.
struct LineDigits {
    uint8_t kind;
    const RangeForm* form;
    const RangeWalk* walk;
    uint8_t* (*bytes)(uint8_t target);
};

constexpr uint8_t ITEM_DIGITS = 4;

constinit const LineDigits kLineDigits[] = {
    {0, &kFirstLineForm, &kLineWalkStop, [](uint8_t n) { return LineRecord(n) + 6; }},         // 9519
    {1, &kPort3xxForm, &kPort3xxWalkStop, [](uint8_t port) { return Port20Byte(port, 11); }},  // 9523
    {2, &kPort3xxForm, &kPort3xxWalkStop, [](uint8_t port) { return Port20Byte(port, 16); }},  // 9443
};

uint8_t SetLineDigits4(TerminalLine& line, const LineDigits& row) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, *row.form);
    if (!fields.Refused() && !RangeEndsAllowed(*row.walk, range)) fields.Refuse();
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const bool clear = fields.ZeroRun(range.dataAt, 1);
    return WalkRange(range, *row.walk, [&](uint8_t target) {
        ReadBack check;
        const DialDigitField digits{row.bytes(target), ITEM_DIGITS};
        if (clear)
            digits.Clear(check);
        else
            digits.Store(fields, range.dataAt, check);
        return !check.Failed();
    });
}

uint8_t ShowLineDigits4(TerminalLine& line, const LineDigits& row) {
    FieldReader fields(line);
    uint8_t target = 0;
    if (!ReadShowTarget(fields, *row.form, *row.walk, target)) return HANDLER_BAD_INPUT;
    ShowWriter(line).DialDigits({row.bytes(target), ITEM_DIGITS});
    return HANDLER_OK;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {170, SetLinePairValue, ShowLinePairValue},
    {171, RunRowOfKind<kLineField3, SetLineField>, RunRowOfKind<kLineField3, ShowLineField>},
    {172, RunRowOfKind<kLineGroupNibbles, SetLineField>, RunRowOfKind<kLineGroupNibbles, ShowLineField>},
    {173, RunRowOfKind<kLineGroupFields, SetLineField>, RunRowOfKind<kLineGroupFields, ShowLineField>},
    {174, SetHexWord9520, ShowHexWord9520},
    {175, SetLinePairKey, ShowLinePairKey},
    {176, SetPortNumber32, ShowPortNumber32},
    {177, SetPortDigits5, ShowPortDigits5},
    {178, SetPortDigitPair, ShowPortDigitPair},
    {179, RunRowOfKind<kLineDigits, SetLineDigits4>, RunRowOfKind<kLineDigits, ShowLineDigits4>},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {9500, 170, 0, 0, 0}, {9501, 171, 0, 0, 0}, {9510, 172, 0, 0, 0}, {9511, 172, 1, 0, 0}, {9512, 172, 2, 0, 0},
    {9513, 172, 3, 0, 0}, {9514, 173, 0, 0, 0}, {9515, 173, 1, 0, 0}, {9516, 173, 2, 0, 0}, {9517, 173, 3, 0, 0},
    {9518, 173, 4, 0, 0}, {9520, 174, 0, 0, 0}, {9502, 175, 0, 0, 0}, {9521, 176, 0, 0, 0}, {9522, 177, 0, 0, 0},
    {9530, 178, 0, 0, 0}, {9519, 179, 0, 0, 0}, {9523, 179, 1, 0, 0}, {9443, 179, 2, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots170Block, kSlots, kCommands);
