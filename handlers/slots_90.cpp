// Handler slots 90-99: settings of one CO line or a range of them (slots 90,
// 91, 92 and 95), the numbered flags of 016 (slot 97), the extension numbers
// of 082 (slot 94), the card-type query 011 (slot 96) and the terminal flags
// 017 and 018 (slots 99 and 98). No command selects slot 93.
#include "engine/extension_index.h"
#include "engine/handler_registry.h"
#include "engine/line_writer.h"
#include "engine/slot_queries.h"
#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"

namespace {

constexpr uint8_t CO_LINES = 48;
constexpr RangeForm kLineForm{2, 0, nullptr, 1, CO_LINES};
constexpr RangeWalk kLineWalk{ItemMap::NUMBER};
constexpr RangeWalk kLineWalkToEnd{ItemMap::NUMBER, 0, false, true};

uint8_t* CoLine20(uint8_t i) { return records::CoLineTable20[i - 1u]; }
uint8_t* CoLine16(uint8_t i) { return records::CoLineTable16[i - 1u]; }

// ---- Slot 90: the item bits of a CO line (110, 117) ------------------------------
//
// NN,,k-v or NN,MM,k-v: bit k+1 of byte 4 and of byte 12 (110) or of byte 12
// only (117) set to v; k = 0 names the items 1-6 together.

constexpr RangeForm kLineItemForm{2, 1, nullptr, 1, CO_LINES};
constexpr uint8_t LINE_ITEMS = 6;
constexpr uint8_t KIND_110 = 1;

uint8_t SetLineBitmapBit(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kLineItemForm);
    const uint8_t k = fields.Digits(range.extraAt, 1, 0, LINE_ITEMS);
    const uint8_t v = fields.Digits(range.dataAt, 1, 0, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const bool both = RunningCommand().subKind == KIND_110;
    const uint8_t firstItem = k == 0 ? 1 : k;
    const uint8_t lastItem = k == 0 ? LINE_ITEMS : k;
    return WalkRange(range, kLineWalk, [&](uint8_t i) {
        uint8_t* rec = CoLine20(i);
        for (unsigned j = firstItem; j <= lastItem; ++j)
            for (uint8_t* byte : {both ? rec + 4 : nullptr, rec + 12}) {
                if (byte == nullptr) continue;
                SetBitmapBit(line, j + 1, v, byte);
                if (VerifyBitmapBit(j + 1, v, byte) != 0) return false;
            }
        return true;
    });
}

uint8_t ShowLineBitmapBit(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadSingleItem(fields, kLineItemForm);
    const uint8_t k = fields.Digits(range.extraAt, 1, 1, LINE_ITEMS);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t* rec = CoLine20(range.first);
    AppendBitmapBit(ShowWriter(line).Next(), k + 1, rec + (RunningCommand().subKind == KIND_110 ? 4 : 12));
    return HANDLER_OK;
}

// ---- Slots 91 and 92: a field of a CO line's record (112, 641, 651) ----------------
//
// NN,-v or NN,MM-v. 112 stores c - 1 and shows it plus 1; 641 and 651 write
// every line of the range and report a difference at the end.

struct LineField {
    uint8_t kind;
    uint8_t digits, low, high;
    uint8_t* (*record)(uint8_t line);
    uint8_t byte;
    BitField field;
    uint8_t shownWidth;  // 1: one digit
    uint8_t bias;        // stored = typed - bias
    const RangeWalk* walk;
};

constexpr LineField kLineFields[] = {
    {0, 1, 1, 8, CoLine20, 2, BITS_20, 1, 1, &kLineWalk},            // 112
    {1, 2, 1, 15, CoLine20, 2, HIGH_NIBBLE, 2, 0, &kLineWalkToEnd},  // 641
    {2, 2, 0, 15, CoLine16, 13, LOW_NIBBLE, 2, 0, &kLineWalkToEnd},  // 651
};

uint8_t SetLineField(TerminalLine& line) {
    const LineField* row = RowOfKind(kLineFields);
    if (row == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kLineForm);
    const uint8_t v = fields.Digits(range.dataAt, row->digits, row->low, row->high);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t stored = static_cast<uint8_t>(v - row->bias);
    return WalkRange(range, *row->walk,
                     [&](uint8_t i) { return StoreField(row->field, row->record(i) + row->byte, stored); });
}

uint8_t ShowLineField(TerminalLine& line) {
    const LineField* row = RowOfKind(kLineFields);
    if (row == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    uint8_t i = 0;
    if (!ReadShowTarget(fields, kLineForm, kLineWalk, i)) return HANDLER_BAD_INPUT;
    const uint8_t value = static_cast<uint8_t>(row->field.get(row->record(i) + row->byte) + row->bias);
    ShowWriter(line).Number(value, row->shownWidth, 10);
    return HANDLER_OK;
}

// ---- Slot 95: the two ports of a CO line (333, 323) --------------------------------
//
// NN,-PPP,QQQ or NN,MM-PPP,QQQ; QQQ left empty is PPP. 323 takes only ports
// that belong to the line's group (the high nibble of byte 2), when it has
// one.

constexpr uint8_t KIND_323 = 2;

struct LinePorts {
    PortNumber first, second;
};

// The port of a code: "000" is none (0); a code past the ports refuses.
PortNumber ReadLinePort(FieldReader& fields, unsigned p) {
    const PositionIndex position = fields.Position(ParsePositionCodeChecked, p);
    if (fields.Refused()) return 0;
    const PortNumber port = PositionIndexToPort(position);
    if (position != 0 && !StoredPort(port)) fields.Refuse();
    return port;
}

// True when the port is none, or its membership map has bit g.
bool PortInLineGroup(PortNumber port, uint8_t g) {
    if (port == 0) return true;
    const uint8_t* map = PortRecordByte(records::PortTable52, port, 5 + g / 8u);
    return map != nullptr && (*map >> (g % 8u) & 1u) != 0;
}

uint8_t SetLinePortPair(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kLineForm);
    LinePorts ports{};
    ports.first = ReadLinePort(fields, range.dataAt);
    ports.second = fields.IsBlank(range.dataAt + 4) ? ports.first : ReadLinePort(fields, range.dataAt + 4);
    if (fields.Refused()) return HANDLER_BAD_INPUT;

    const bool is323 = RunningCommand().subKind == KIND_323;
    if (is323)
        for (unsigned i = range.first; i <= range.last; ++i) {
            const uint8_t g = GetHighNibble(CoLine20(static_cast<uint8_t>(i)) + 2);
            if (g != 0 && (!PortInLineGroup(ports.first, g) || !PortInLineGroup(ports.second, g)))
                return HANDLER_BAD_INPUT;
        }
    const unsigned byte = is323 ? 8 : 9;
    return WalkRange(range, kLineWalk, [&](uint8_t i) {
        uint8_t* rec = CoLine20(i);
        const bool first = StoreField(WHOLE_BYTE, rec + byte, ports.first);
        return StoreField(WHOLE_BYTE, rec + byte + 8, ports.second) && first;
    });
}

uint8_t ShowLinePortPair(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t i = 0;
    if (!ReadShowTarget(fields, kLineForm, kLineWalk, i)) return HANDLER_BAD_INPUT;
    const unsigned byte = RunningCommand().subKind == KIND_323 ? 8 : 9;
    ShowWriter out(line);
    out.Port(CoLine20(i)[byte]);
    out.Port(CoLine20(i)[byte + 8]);
    return HANDLER_OK;
}

// ---- Slot 97: the flag of a numbered record (016) ------------------------------------

constexpr RangeForm kNumberedForm{2, 0, nullptr, 1, 32};

uint8_t* Numbered52(uint8_t i) { return records::NumberedTable52[i - 1u]; }

uint8_t SetNumberedFlag(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kNumberedForm);
    const uint8_t v = fields.Digits(range.dataAt, 1, 0, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t mask = RunningCommand().bitMask;
    return WalkRange(range, kLineWalk, [&](uint8_t i) { return StoreMaskBits(Numbered52(i), mask, v == 1); });
}

uint8_t ShowNumberedFlag(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t i = 0;
    if (!ReadShowTarget(fields, kNumberedForm, kLineWalk, i)) return HANDLER_BAD_INPUT;
    ShowWriter(line).Flag((*Numbered52(i) & 0x80) != 0);
    return HANDLER_OK;
}

// ---- Slot 94: extension numbers (082) --------------------------------------------------
//
// 082=PPP-NNNN. The position picks the table: 7vv a short number, 6vv a pair
// number, 8vv a special number, 999 no table (the number is only purged
// everywhere), any other position the extension number of its port. The
// number's length must be the one that the numbering plan gives its first
// digit. A stored number first takes the same number out of every other
// assignment.

constexpr unsigned EXTENSION_AT = 8;
constexpr uint8_t EXTENSION_DIGITS = 4;
constexpr uint8_t PURGE_EVERYWHERE = 2;
constexpr uint8_t PURGE_BEFORE_STORE = 3;

enum class NumberPlace : uint8_t { REFUSED, SHORT, PAIR, SPECIAL, PURGE_ONLY, EXTENSION };

struct NumberTarget {
    NumberPlace place = NumberPlace::REFUSED;
    uint8_t v = 0;
    PortNumber port = 0;
};

bool ShortNumberRefused(uint8_t v) { return (v >= 26 && v <= 38) || (v >= 65 && v <= 80); }

// The table that position PPP names. `shortCount` tells whether the number
// has at most two digits (a show, which types no number, passes true).
NumberTarget ExtensionTarget(FieldReader& fields, bool shortCount, bool set) {
    NumberTarget t;
    const uint8_t c = fields.CharAt(4);
    const uint8_t v = fields.Digits(5, 2, 0, 99);
    if (fields.Refused()) return t;
    t.v = v;
    if (c == '7' && shortCount) {
        t.place = ShortNumberRefused(v) ? NumberPlace::REFUSED : NumberPlace::SHORT;
    } else if (c == '6') {
        t.place = v >= 1 && v <= 16 ? NumberPlace::PAIR : NumberPlace::REFUSED;
    } else if (c == '8' && shortCount) {
        t.place = v == 0 || v == 21 ? NumberPlace::SPECIAL : NumberPlace::REFUSED;
    } else if (c == '9' && v == 99 && set) {
        t.place = NumberPlace::PURGE_ONLY;
    } else {
        const PortNumber p = PositionIndexToPort(ParsePositionCode(fields.Line(), CommandTextPos(4)));
        if (StoredPort(p)) {
            t.place = NumberPlace::EXTENSION;
            t.port = p;
        }
    }
    return t;
}

uint8_t* PairNumber(uint8_t v) { return records::PairNumberTable[v - 1u]; }
uint8_t* ExtensionNumberOf(PortNumber p) { return records::ExtensionNumberTable[p - 1u]; }

uint8_t SetExtensionNumber(TerminalLine& line) {
    FieldReader fields(line);
    auto value = [&](unsigned p) { return DialDigitValue(fields.CharAt(p)); };
    const uint8_t n = fields.DigitCount(EXTENSION_AT, EXTENSION_DIGITS);
    const uint8_t hi = static_cast<uint8_t>(value(EXTENSION_AT) * 16 + value(EXTENSION_AT + 1));
    const uint8_t lo = static_cast<uint8_t>(value(EXTENSION_AT + 2) * 16 + value(EXTENSION_AT + 3));
    if (n == 0) return HANDLER_BAD_INPUT;
    // The first digit is "1"-"9" or "0" here: numbering plan bytes 1-10.
    const uint8_t required = static_cast<uint8_t>(GetBits10(&AreaByte(OptionBlock014, value(EXTENSION_AT))) + 1);
    if (n != required) return HANDLER_BAD_INPUT;
    const NumberTarget t = ExtensionTarget(fields, required <= 2, true);
    if (t.place == NumberPlace::REFUSED) return HANDLER_BAD_INPUT;

    PurgeNumberAssignments(hi, lo, n, t.place == NumberPlace::PURGE_ONLY ? PURGE_EVERYWHERE : PURGE_BEFORE_STORE);
    ReadBack check;
    switch (t.place) {
        case NumberPlace::SHORT: check.Expect(StoreField(WHOLE_BYTE, &AreaByte(ShortNumberTable, t.v), hi)); break;
        case NumberPlace::PAIR: DialDigitField{PairNumber(t.v), 4}.Store(fields, EXTENSION_AT, check); break;
        case NumberPlace::SPECIAL:
            DialDigitField{&AreaByte(SpecialNumberTable, t.v), 4}.Store(fields, EXTENSION_AT, check);
            break;
        case NumberPlace::EXTENSION: {
            const unsigned at = CommandTextPos(EXTENSION_AT);
            PackDialDigits(line, EXTENSION_DIGITS, at, ExtensionNumberOf(t.port));
            UpdateExtensionNumberIndex(t.port);
            UpdateExtensionNameIndex(t.port);
            if (VerifyDialDigits(line, EXTENSION_DIGITS, at, ExtensionNumberOf(t.port)) != 0) return HANDLER_MISMATCH;
            // The second copy, in the loose number records.
            DialDigitField{records::NumberRecordTable[t.port - 1u], 4}.Store(fields, EXTENSION_AT, check);
            break;
        }
        case NumberPlace::PURGE_ONLY:
        case NumberPlace::REFUSED: break;
    }
    return check.Result();
}

uint8_t ShowExtensionNumber(TerminalLine& line) {
    FieldReader fields(line);
    const NumberTarget t = ExtensionTarget(fields, true, false);
    ShowWriter out(line);
    switch (t.place) {
        case NumberPlace::SHORT: out.DialDigits({&AreaByte(ShortNumberTable, t.v), 2}); return HANDLER_OK;
        case NumberPlace::PAIR: out.DialDigits({PairNumber(t.v), 4}); return HANDLER_OK;
        case NumberPlace::SPECIAL: out.DialDigits({&AreaByte(SpecialNumberTable, t.v), 2}); return HANDLER_OK;
        case NumberPlace::EXTENSION: out.DialDigits({ExtensionNumberOf(t.port), 4}); return HANDLER_OK;
        case NumberPlace::PURGE_ONLY:
        case NumberPlace::REFUSED: break;
    }
    return HANDLER_BAD_INPUT;
}

// ---- Slot 96: the card type of an item (011) -------------------------------------------
//
// Items 07, 74 and 75 answer from the unit's presence bytes; any other item
// names a card slot, and a card of type 209 answers with its four port types.

constexpr uint8_t ABSENT = 255;
constexpr uint8_t PORT_TYPE_CARD = 209;

uint8_t PresenceItem(uint8_t item) {
    const auto present = [](size_t b) { return AreaByte(UnitStatusBytes, b) != 0; };
    switch (item) {
        case 7: return present(7) ? 3 : ABSENT;
        case 74:
            if (present(9) && present(10)) return 14;
            return present(9) ? 13 : ABSENT;
        case 75: return present(11) ? 128 : ABSENT;
        default: return 0;
    }
}

uint8_t ShowSlotCardType(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t item = fields.Digits(4, 2, 3, 75);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    if (item == 7 || item == 74 || item == 75) {
        out.Number(PresenceItem(item), 3, 10);
        return HANDLER_OK;
    }
    const uint8_t slot = MapItemToSlot(item);
    if (slot >= NO_SLOT) return HANDLER_BAD_INPUT;
    const uint8_t type = GetSlotCardType2(slot);
    if (type != PORT_TYPE_CARD) {
        out.Number(type, 3, 10);
        return HANDLER_OK;
    }
    for (uint8_t port = 0; port < PORTS_PER_SLOT; ++port) out.Number(GetSlotPortType(slot, port), 3, 10);
    return HANDLER_OK;
}

// ---- Slots 98 and 99: terminal flags (018, 017) -----------------------------------------
//
// aa = 0 names the status byte of index 0; aa = 1-10 the attribute byte 2 of
// the terminal that TerminalIndexTable entry aa names (none: refused).

constexpr uint8_t TERMINAL_FLAG_ENTRIES = 10;
constexpr uint8_t TERMINAL_FLAG_BIT = 0x80;

uint8_t* TerminalFlagByte(FieldReader& fields, uint8_t& a) {
    a = fields.Digits(4, 2, 0, TERMINAL_FLAG_ENTRIES);
    if (fields.Refused()) return nullptr;
    if (a == 0) return AreaAddress(TerminalZeroStatus, 0);
    TerminalLine* terminal = StoredTerminal(AreaByte(TerminalIndexTable, a - 1u));
    if (terminal == nullptr) fields.Refuse();
    return terminal != nullptr ? &terminal->attributes[2] : nullptr;
}

uint8_t SetTerminalFlag(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t a = 0;
    uint8_t* byte = TerminalFlagByte(fields, a);
    const uint8_t on = fields.Digits(7, 1, 0, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreMaskBits(byte, TERMINAL_FLAG_BIT, on == 1));
    return check.Result();
}

uint8_t ShowTerminalFlag(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t a = 0;
    const uint8_t* byte = TerminalFlagByte(fields, a);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Flag((*byte & TERMINAL_FLAG_BIT) != 0);
    return HANDLER_OK;
}

// 018: bit 1 (for index 0 only) and bit 0, as two characters.
uint8_t ShowTerminalFlags(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t a = 0;
    const uint8_t* byte = TerminalFlagByte(fields, a);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    TerminalLine& shown = ShowWriter(line).Next();
    AppendLineChar(shown, a == 0 && (*byte & 0x02) != 0 ? '1' : '0');
    AppendLineChar(shown, (*byte & 0x01) != 0 ? '1' : '0');
    return HANDLER_OK;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {90, SetLineBitmapBit, ShowLineBitmapBit}, {91, SetLineField, ShowLineField},
    {92, SetLineField, ShowLineField},         {94, SetExtensionNumber, ShowExtensionNumber},
    {95, SetLinePortPair, ShowLinePortPair},   {96, nullptr, ShowSlotCardType},
    {97, SetNumberedFlag, ShowNumberedFlag},   {98, nullptr, ShowTerminalFlags},
    {99, SetTerminalFlag, ShowTerminalFlag},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {110, 90, KIND_110, 0, 0}, {117, 90, 2, 0, 0},   {112, 91, 0, 0, 0}, {641, 92, 1, 0, 0},
    {651, 92, 2, 0, 0},        {82, 94, 0, 0, 0},    {333, 95, 1, 0, 0}, {323, 95, KIND_323, 0, 0},
    {11, 96, 0, 0, 0},         {16, 97, 0, 0, 0x80}, {18, 98, 0, 0, 0},  {17, 99, 0, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots90Block, kSlots, kCommands);
