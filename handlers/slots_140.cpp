// Handler slots 140-149: a flag and a digit text per pair of CO lines
// (slots 141, 142), values of the numbered records 1-96 (slots 143-145), the
// attachment of one port to another (slot 147), and values per port over a
// range of positions (slots 148, 149). No command selects slots 140 and 146.
#include "engine/console.h"
#include "engine/handler_registry.h"
#include "engine/key_tables.h"
#include "engine/line_writer.h"
#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"
#include "handlers/port_values.h"
#include "handlers/record_bytes.h"

namespace {

// ---- Slots 141, 142: the odd CO lines 01-47, one record per pair of lines -----------

constexpr uint8_t CO_LINE_HIGH = 48;
constexpr unsigned CO_PAIR_COUNT = CO_LINE_HIGH / 2;

// The CO line at position 4; an even line names no pair and refuses.
uint8_t ReadOddCoLine(FieldReader& fields) {
    const uint8_t n = fields.Digits(4, 2, 1, CO_LINE_HIGH);
    if (n != FIELD_INVALID8 && n % 2 == 0) fields.Refuse();
    return n;
}

unsigned PairOf(uint8_t oddLine) { return (oddLine - 1u) / 2u; }

// 355=NN-v: CoLinePairTable16 byte 0 is exactly 0x80 (v = 1) or 0.
constexpr uint8_t PAIR_FLAG_ON = 0x80;

uint8_t SetCoLinePairFlag(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = ReadOddCoLine(fields);
    const uint8_t v = fields.Digits(7, 1, 0, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    uint8_t* byte = records::CoLinePairTable16[PairOf(n)];
    *byte = v == 1 ? PAIR_FLAG_ON : 0;
    ReadBack check;
    check.Expect((*byte != 0) == (v == 1));
    return check.Result();
}

uint8_t ShowCoLinePairFlag(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = ReadOddCoLine(fields);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Flag(*records::CoLinePairTable16[PairOf(n)] != 0);
    return HANDLER_OK;
}

// 356=NN,k-digits: up to 11 digit characters in record (NN-1)/2 of table k
// (1-3) of CoLinePairTextTable11, padded with bytes 0. "00000" empties the
// record, "99999" fills it with 0xFF (the mark that the show gives back).
constexpr unsigned PAIR_TEXT_SIZE = records::CoLinePairTextTable11.Size();
constexpr uint8_t PAIR_TEXT_TABLES = 3;
constexpr uint8_t PAIR_TEXT_MARK = 0xFF;
constexpr unsigned PAIR_TEXT_AT = 9;
constexpr unsigned PAIR_TEXT_MARK_DIGITS = 5;

uint8_t* PairText(uint8_t table, uint8_t oddLine) {
    return records::CoLinePairTextTable11[(table - 1u) * CO_PAIR_COUNT + PairOf(oddLine)];
}

// Exactly five `digit` characters.
bool IsMarkText(const FieldReader& fields, uint8_t count, uint8_t digit) {
    if (count != PAIR_TEXT_MARK_DIGITS) return false;
    for (unsigned i = 0; i < count; ++i)
        if (fields.CharAt(PAIR_TEXT_AT + i) != digit) return false;
    return true;
}

uint8_t SetCoLinePairDigits(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = ReadOddCoLine(fields);
    const uint8_t table = fields.Digits(7, 1, 1, PAIR_TEXT_TABLES);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t count = fields.DigitCount(PAIR_TEXT_AT, PAIR_TEXT_SIZE);

    uint8_t meant[PAIR_TEXT_SIZE] = {};
    if (IsMarkText(fields, count, '9')) {
        for (uint8_t& b : meant) b = PAIR_TEXT_MARK;
    } else if (!IsMarkText(fields, count, '0')) {
        for (unsigned i = 0; i < count; ++i) meant[i] = fields.CharAt(PAIR_TEXT_AT + i);
    }
    uint8_t* record = PairText(table, n);
    ReadBack check;
    for (unsigned i = 0; i < PAIR_TEXT_SIZE; ++i) {
        record[i] = meant[i];
        check.Expect(record[i] == meant[i]);
    }
    return check.Result();
}

uint8_t ShowCoLinePairDigits(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = ReadOddCoLine(fields);
    const uint8_t table = fields.Digits(7, 1, 1, PAIR_TEXT_TABLES);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t* record = PairText(table, n);
    TerminalLine& text = ShowWriter(line).Next();
    if (record[0] == 0 || record[0] == PAIR_TEXT_MARK) {
        const uint8_t digit = record[0] == 0 ? '0' : '9';
        for (unsigned i = 0; i < PAIR_TEXT_MARK_DIGITS; ++i) AppendLineChar(text, digit);
        return HANDLER_OK;
    }
    for (unsigned i = 0; i < PAIR_TEXT_SIZE && record[i] != 0; ++i) AppendLineChar(text, record[i]);
    return HANDLER_OK;
}

// ---- Slots 143-145: values of the numbered records 1-96 --------------------------
//
// NN,-vv or NN,MM-vv over the numbers 1-96; every record of the range is
// written and a read-back difference is reported at the end.

constexpr uint8_t NUMBERED_RECORDS = static_cast<uint8_t>(records::NumberedTable12.Count());
static_assert(records::NumberedTable4B.Count() == NUMBERED_RECORDS);
constexpr RangeForm kNumberForm{2, 0, nullptr, 1, NUMBERED_RECORDS};
constexpr RangeWalk kNumberWalk{ItemMap::NUMBER, 0, false, true};

// A two-digit value in one field of one byte of a numbered record.
struct NumberedValue {
    uint8_t kind;
    uint8_t* (*byte)(unsigned n);
    BitField field;
    uint8_t low, high;
};

uint8_t* Numbered12(unsigned n, size_t byte) { return NumberedRecordByte(records::NumberedTable12, n, byte); }
uint8_t* Numbered12Byte0(unsigned n) { return Numbered12(n, 0); }
uint8_t* Numbered12Byte6(unsigned n) { return Numbered12(n, 6); }
uint8_t* Numbered4BByte0(unsigned n) { return NumberedRecordByte(records::NumberedTable4B, n, 0); }

constexpr NumberedValue kNumberedNibbles[] = {
    {0, Numbered12Byte0, LOW_NIBBLE, 1, 15},  // 643
    {1, Numbered4BByte0, LOW_NIBBLE, 0, 15},  // 365
};
constexpr NumberedValue kNumberedValues[] = {
    {0, Numbered12Byte6, WHOLE_BYTE, 1, 48},  // 654
};

uint8_t SetNumberedValue(TerminalLine& line, const NumberedValue& row) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kNumberForm);
    const uint8_t v = fields.Digits(range.dataAt, 2, row.low, row.high);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    return WalkRange(range, kNumberWalk, [&](unsigned n) {
        uint8_t* byte = row.byte(n);
        return byte != nullptr && StoreField(row.field, byte, v);
    });
}

uint8_t ShowNumberedValue(TerminalLine& line, const NumberedValue& row) {
    FieldReader fields(line);
    const ItemRange range = ReadSingleItem(fields, kNumberForm);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Number(row.field.get(row.byte(range.first)), 2, 10);
    return HANDLER_OK;
}

// 334=NN,-ppp,qqq: NumberedTable12 bytes 8 and 9 get the ports of the two
// codes ("000" for none); a second code left out takes the first.
constexpr unsigned PORT_PAIR_BYTE = 8;

// The port of the PositionCode at p, read by `parser` and mapped by `map`;
// a code without a port refuses.
PortNumber ReadPortAt(FieldReader& fields, unsigned p, PositionIndex (*parser)(const TerminalLine&, unsigned),
                      PortNumber (*map)(PositionIndex)) {
    const PortNumber port = map(fields.Position(parser, p));
    if (port == FIELD_INVALID8) fields.Refuse();
    return port;
}

PortNumber ReadAnyPort(FieldReader& fields, unsigned p) {
    return ReadPortAt(fields, p, ParsePositionCodeChecked, PositionIndexToPort);
}

uint8_t SetNumberedPortPair(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kNumberForm);
    const PortNumber a = ReadAnyPort(fields, range.dataAt);
    const PortNumber b = fields.IsBlank(range.dataAt + 4) ? a : ReadAnyPort(fields, range.dataAt + 4);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    return WalkRange(range, kNumberWalk, [&](unsigned n) {
        uint8_t* pair = Numbered12(n, PORT_PAIR_BYTE);
        if (pair == nullptr) return false;
        pair[0] = a;
        pair[1] = b;
        return pair[0] == a && pair[1] == b;
    });
}

uint8_t ShowNumberedPortPair(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadSingleItem(fields, kNumberForm);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t* pair = Numbered12(range.first, PORT_PAIR_BYTE);
    ShowWriter out(line);
    out.Port(pair[0]);
    out.Port(pair[1]);
    return HANDLER_OK;
}

// ---- Slot 147: the attachment of one port to another (command 831) --------------------
//
// 831=aaa-bbb attaches port b to port a: PortTable52 byte 15 of b names a,
// and bits 3-0 of its byte 16 hold the kind 12 (bits 3-2 = 11, an attachment
// made here). "000" as b detaches whatever was attached to a. A host keeps
// a back link in byte 2 of its PortTable12 record; the first ports of
// PortList8 and bit 5 of the host terminal's line byte 2 follow the links.

constexpr unsigned ATTACHING_PORTS = 128;  // the ports that can be attached
constexpr uint8_t ATTACHED_BY_COMMAND = 12;
constexpr uint8_t KIND_LISTED = 1;    // bits 3-2 of byte 16: the port is in PortList8
constexpr uint8_t KIND_ATTACHED = 3;  // bits 3-2 of byte 16: attached by this command
constexpr uint8_t LINE_ATTACHED_BIT = 0x20;
constexpr uint8_t FIRST_RESET_KEY = 33, LAST_RESET_KEY = 36;

uint8_t* Port52(PortNumber p, size_t byte) { return PortRecordByte(records::PortTable52, p, byte); }
uint8_t* BackLink(PortNumber p) { return PortRecordByte(records::PortTable12, p, 2); }

// The port that p is attached to (0 for none, and for a port without a record).
uint8_t HostOf(PortNumber p) {
    const uint8_t* byte = Port52(p, 15);
    return byte != nullptr ? *byte : 0;
}
uint8_t KindOf(PortNumber p) {
    const uint8_t* byte = Port52(p, 16);
    return byte != nullptr ? GetBits32(byte) : 0;
}

// True when a port of 1-128 is attached to host.
bool HasAttachedPort(PortNumber host) {
    for (PortNumber i = 1; i <= ATTACHING_PORTS; ++i)
        if (HostOf(i) == host) return true;
    return false;
}

void ClearListedPort(PortNumber p, bool everyEntry) {
    for (uint8_t& entry : PortList8) {
        if (entry != p) continue;
        entry = 0;
        if (!everyEntry) return;
    }
}

// Drops the back link of host, and the line's bit when the link named
// another port than `keeps`.
void DropBackLink(PortNumber host, PortNumber keeps) {
    uint8_t* link = BackLink(host);
    if (link == nullptr) return;
    if (*link != keeps) {
        if (TerminalLine* terminal = StoredTerminal(host)) terminal->attributes[2] &= uint8_t(~LINE_ATTACHED_BIT);
    }
    *link = 0;
}

PortNumber ReadAttachPort(FieldReader& fields, unsigned p) {
    return ReadPortAt(fields, p, ParsePositionCode12Short, LowPositionIndexToPort);
}

uint8_t SetAttachedPort(TerminalLine& line) {
    FieldReader fields(line);
    const PortNumber a = ReadAttachPort(fields, 4);
    const PortNumber b = ReadAttachPort(fields, 8);
    if (fields.Refused() || a == 0 || a == b || b == GetCommandTerminal() || HostOf(a) != 0) return HANDLER_BAD_INPUT;
    if (b != 0 && HasAttachedPort(b)) return HANDLER_BAD_INPUT;

    // b leaves the host it was attached to.
    if (const PortNumber t = HostOf(b); b != 0 && t != 0) {
        if (KindOf(b) == KIND_LISTED) ClearListedPort(b, false);
        DropBackLink(t, b);
    }
    // Whatever was attached to a is detached.
    for (PortNumber i = 1; i <= ATTACHING_PORTS; ++i) {
        if (HostOf(i) != a) continue;
        if (KindOf(i) == KIND_LISTED) ClearListedPort(i, true);
        DropBackLink(a, b);
        *Port52(i, 15) = 0;
        SetLowNibble(0, Port52(i, 16));
    }
    if (b == 0) return HANDLER_OK;

    ReadBack check;
    uint8_t* host = Port52(b, 15);
    *host = a;
    check.Expect(*host == a);
    check.Expect(StoreField(LOW_NIBBLE, Port52(b, 16), ATTACHED_BY_COMMAND));
    for (uint8_t k = FIRST_RESET_KEY; k <= LAST_RESET_KEY; ++k) ClearKeyAssignment(b, k);
    return check.Result();
}

uint8_t ShowAttachedPort(TerminalLine& line) {
    FieldReader fields(line);
    const PortNumber a = ReadAttachPort(fields, 4);
    if (fields.Refused() || a == 0) return HANDLER_BAD_INPUT;
    PortNumber attached = 0;
    for (PortNumber i = 1; i <= ATTACHING_PORTS && attached == 0; ++i)
        if (HostOf(i) == a && KindOf(i) == KIND_ATTACHED) attached = i;
    ShowWriter(line).Port(attached);
    return HANDLER_OK;
}

// ---- Slots 148, 149: a value per port over a range of positions ------------------------
//
// PPP,-v or PPP,QQQ-v, as handlers/port_values.h reads and writes them.

constexpr uint8_t BIT0 = 0x01;

// Bit 0 alone, as the one-bit field of 315.
void SetBit0(uint8_t value, uint8_t* p) { StoreMaskBits(p, BIT0, value == 1); }
uint8_t GetBit0(const uint8_t* p) { return *p & BIT0; }
constexpr BitField BIT_0{SetBit0, GetBit0};
constexpr BitField BITS_21{SetBits21, GetBits21};

constinit const PortValue kPortRangeValues[] = {
    {0, NOT_8_CODE, PortByteOf(records::PortTable12, 7), WHOLE_BYTE, 15, 2},  // 9301
};

constinit const PortValue kPortRecordOptions[] = {
    {1, SHORT_CODE, PortByteOf(records::PortTable12B, 2), BITS_76, 1},       // 829
    {2, LOW_CODE, PortByteOf(records::PortTable12, 0), BITS_32, 3},          // 9287
    {3, LOW_CODE, PortByteOf(records::PortTable52, 3), BITS_76, 2},          // 303
    {4, SHORT_CODE, PortByteOf(records::PortTable12, 11), BIT_0, 1},         // 315
    {5, ANY_CODE, PortByteOf(records::PortTable52, 44), BITS_32, 2},         // 387
    {6, SHORT_CODE, PortByteOf(records::PortTable126, 0), BITS_21, 2},       // 183
    {8, SHORT_CODE, PortByteOf(records::PortTable52, 45), BITS_20, 7},       // 818
    {9, ANY_CODE, PortByteOf(records::PortTable12B, 2), BITS_54, 3},         // 722
    {10, SHORT_CODE, PortByteOf(records::PortTable52, 46), LOW_NIBBLE, 8},   // 805
    {11, SHORT_CODE, PortByteOf(records::PortTable52, 46), HIGH_NIBBLE, 8},  // 806
    {12, LOW_CODE, PortByteOf(records::PortTable52, 47), BITS_76, 2},        // 421
    {13, ANY_CODE, PortByteOf(records::PortTable12B, 6), BITS_32, 2},        // 9144
};

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {141, SetCoLinePairFlag, ShowCoLinePairFlag},
    {142, SetCoLinePairDigits, ShowCoLinePairDigits},
    {143, RunRowOfKind<kNumberedNibbles, SetNumberedValue>, RunRowOfKind<kNumberedNibbles, ShowNumberedValue>},
    {144, RunRowOfKind<kNumberedValues, SetNumberedValue>, RunRowOfKind<kNumberedValues, ShowNumberedValue>},
    {145, SetNumberedPortPair, ShowNumberedPortPair},
    {147, SetAttachedPort, ShowAttachedPort},
    {148, RunRowOfKind<kPortRangeValues, SetPortValue>, RunRowOfKind<kPortRangeValues, ShowPortValue>},
    {149, RunRowOfKind<kPortRecordOptions, SetPortValue>, RunRowOfKind<kPortRecordOptions, ShowPortValue>},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {355, 141, 0, 0, 0}, {356, 142, 0, 0, 0},  {365, 143, 1, 0, 0},  {643, 143, 0, 0, 0},  {654, 144, 0, 0, 0},
    {334, 145, 0, 0, 0}, {831, 147, 2, 0, 0},  {9301, 148, 0, 0, 0}, {829, 149, 1, 0, 0},  {9287, 149, 2, 0, 0},
    {303, 149, 3, 0, 0}, {315, 149, 4, 0, 0},  {387, 149, 5, 0, 0},  {183, 149, 6, 0, 0},  {818, 149, 8, 0, 0},
    {722, 149, 9, 0, 0}, {805, 149, 10, 0, 0}, {806, 149, 11, 0, 0}, {421, 149, 12, 0, 0}, {9144, 149, 13, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots140Block, kSlots, kCommands);
