// Handler slots 40-49: indexed options (slot 40), the slot tables of the 15
// groups (slots 41 and 42; slot 104 is in slots_100.cpp), the member ports of
// the groups (slot 43), the code numbers (slot 44), digit-pair and two-digit
// options (slots 45 and 46) and the port pairing list (slot 49). No command
// selects slots 47 and 48.
#include "engine/handler_registry.h"
#include "engine/key_tables.h"
#include "handlers/group_slots.h"
#include "handlers/handler_frame.h"
#include "handlers/option_fields.h"
#include "handlers/range_forms.h"

namespace {

using namespace option_rows;

// ---- Digit-pair options (9235, 724) ------------------------------------------------
//
// Two typed characters kept as one DigitPairCode byte; only the pairs that a
// command names are accepted.

struct DigitPairOption {
    uint8_t kind;
    TypedField index;  // digits 0: no index
    ByteRun bytes;     // the byte of the lowest index, and the distance between indexes
    uint8_t pairAt;
    bool (*accepted)(uint8_t pair);
};

// A pair "xy" with x in 1..6 and y in lowY..4.
bool GroupedPair(uint8_t v, uint8_t lowY) { return v / 10 >= 1 && v / 10 <= 6 && v % 10 >= lowY && v % 10 <= 4; }
bool Accepted9235(uint8_t v) { return v == 9 || GroupedPair(v, 0); }
bool Accepted724(uint8_t v) { return v == 0 || (v >= 7 && v <= 9) || GroupedPair(v, 1); }

uint8_t* DigitPairByte(FieldReader& fields, const DigitPairOption& row) {
    if (row.index.digits == 0) return row.bytes.first;
    const uint8_t a = fields.Digits(row.index.at, row.index.digits, row.index.lo, row.index.hi);
    return fields.Refused() ? nullptr : row.bytes.first + size_t(a - row.index.lo) * row.bytes.stride;
}

uint8_t SetDigitPair(TerminalLine& line, const DigitPairOption& row) {
    FieldReader fields(line);
    uint8_t* byte = DigitPairByte(fields, row);
    const uint8_t v = fields.Digits(row.pairAt, 2, 0, 99);
    if (v != FIELD_INVALID8 && !row.accepted(v)) fields.Refuse();
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const unsigned at = CommandTextPos(row.pairAt);
    PackDigitPair(line, at, byte);
    ReadBack check;
    check.Verified(VerifyDigitPair(line, at, byte));
    return check.Result();
}

uint8_t ShowDigitPair(TerminalLine& line, const DigitPairOption& row) {
    FieldReader fields(line);
    const uint8_t* byte = DigitPairByte(fields, row);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    AppendDigitPair(ShowWriter(line).Next(), byte);
    return HANDLER_OK;
}

constexpr DigitPairOption kDigitPairs[] = {
    {2, At(4, 1, 1, 4), IndexedBytes(OptionBlock080, 74, 44, 4), 6, Accepted9235},  // 9235
    {1, {}, IndexedBytes(OptionBlock055, 13), 4, Accepted724},                      // 724
};

// A slot whose commands are digit pairs or option rows, told apart by kind.
template <const auto& pairs, const auto& rows>
uint8_t SetPairOrRow(TerminalLine& line) {
    if (const DigitPairOption* p = RowOfKind(pairs)) return SetDigitPair(line, *p);
    return RunRowOfKind<rows, SetOptionFields>(line);
}

template <const auto& pairs, const auto& rows>
uint8_t ShowPairOrRow(TerminalLine& line) {
    if (const DigitPairOption* p = RowOfKind(pairs)) return ShowDigitPair(line, *p);
    return RunRowOfKind<rows, ShowOptionFields>(line);
}

// ---- Slot 40: indexed options (9234, 9235) -------------------------------------------

constexpr DigitPairOption kIndexedPairs[] = {kDigitPairs[0]};

constinit const OptionFieldCommand kIndexedOptions[] = {
    {1, At(4, 1, 1, 4), nullptr, 1, {Field(At(6, 1, 0, 9), IndexedBytes(OptionBlock080, 42, 44, 4), LOW_NIBBLE)}},
};

// ---- Slot 45: pair options (724, 503) --------------------------------------------------

constexpr DigitPairOption kPlainPairs[] = {kDigitPairs[1]};

constinit const OptionFieldCommand kPairOptions[] = {
    {2, {}, nullptr, 1, {Field(At(4, 1, 1, 4), IndexedBytes(OptionBlock080, 36), BITS_20)}},  // 503
};

// ---- Slot 46: two-digit options (130, 9335, 625, 9164) -----------------------------------
//
// 9335 keeps its value times 120 as a 16-bit number.

constexpr uint8_t KIND_9335 = 2;
constexpr uint16_t WORD_9335_UNIT = 120;

constinit const OptionFieldCommand kTwoDigitOptions[] = {
    {1, {}, nullptr, 1, {Field(At(4, 2, 0, 99), IndexedBytes(OptionBlock003, 8), WHOLE_BYTE, 2)}},    // 130
    {5, {}, nullptr, 1, {Field(At(4, 2, 1, 15), IndexedBytes(OptionBlock080, 11), WHOLE_BYTE, 2)}},   // 625
    {6, {}, nullptr, 1, {Field(At(4, 2, 1, 15), IndexedBytes(OptionBlock080, 485), LOW_NIBBLE, 2)}},  // 9164
};

uint8_t SetTwoDigitOption(TerminalLine& line) {
    if (RunningCommand().subKind != KIND_9335) return RunRowOfKind<kTwoDigitOptions, SetOptionFields>(line);
    FieldReader fields(line);
    const uint8_t v = fields.Digits(4, 2, 0, 99);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    uint8_t* word = AreaAddress(OptionBlock020, 4);
    const uint16_t stored = static_cast<uint16_t>(v * WORD_9335_UNIT);
    StoreWord(stored, word);
    ReadBack check;
    check.Expect(LoadWord(word) == stored);
    return check.Result();
}

uint8_t ShowTwoDigitOption(TerminalLine& line) {
    if (RunningCommand().subKind != KIND_9335) return RunRowOfKind<kTwoDigitOptions, ShowOptionFields>(line);
    ShowWriter(line).Number(static_cast<uint16_t>(LoadWord(AreaAddress(OptionBlock020, 4)) / WORD_9335_UNIT), 2, 10);
    return HANDLER_OK;
}

// ---- Slots 41 and 42: the group slot list and the group members (655, 362) ---------------
//
// The fields and the shows are those of every slot table (group_slots.h).

// 655: entry s of the group's list holds slot number v; a slot stands in one
// entry only and in no other slot table.
uint8_t SetGroupSlotList(TerminalLine& line) {
    FieldReader fields(line);
    GroupSlotAddress at{};
    if (!ReadGroupSlot(fields, GROUP_LIST_ENTRIES, GROUP_SLOT_COUNT, at)) return HANDLER_BAD_INPUT;
    uint8_t* list = GroupSlotRecord(GroupSlotTable::LIST, at.g);
    if (at.s == 0) return ClearGroupRecord(list, GROUP_LIST_ENTRIES);
    if (at.v != 0) {
        TakeSlotOutOfGroupList(at.g, at.v);
        TakeSlotOutOfOtherTables(at.g, at.v, GroupSlotTable::LIST);
    }
    ReadBack check;
    check.Expect(StoreField(WHOLE_BYTE, list + at.s - 1, at.v));
    return check.Result();
}

uint8_t ShowGroupSlotList(TerminalLine& line) {
    return ShowGroupSlotByte(line, GroupSlotTable::LIST, GROUP_LIST_ENTRIES);
}

// 362: member number b in slot s. The member's mask in MemberMaskTable keeps
// bit g while it stands in any slot of group g.

constexpr uint8_t MEMBER_NUMBERS = records::MemberMaskTable.Count();

// Sets or clears bit g of member b's mask and tells whether it reads back;
// a member without a mask record has nothing to change.
bool StoreMemberGroupBit(uint8_t b, uint8_t g, bool on) {
    uint8_t* record = MemberMaskRecord(b);
    if (record == nullptr) return true;
    const uint16_t bit = static_cast<uint16_t>(1u << g);
    const uint16_t mask = LoadWord(record + 4);
    StoreWord(static_cast<uint16_t>(on ? mask | bit : mask & ~bit), record + 4);
    return ((LoadWord(record + 4) & bit) != 0) == on;
}

uint8_t SetGroupMember(TerminalLine& line) {
    FieldReader fields(line);
    GroupSlotAddress at{};
    if (!ReadGroupSlot(fields, GROUP_SLOT_COUNT, MEMBER_NUMBERS, at)) return HANDLER_BAD_INPUT;
    uint8_t* slots = GroupSlotRecord(GroupSlotTable::MEMBERS, at.g);

    if (at.s == 0) {
        for (unsigned k = 0; k < GROUP_SLOT_COUNT; ++k) {
            const uint8_t old = slots[k];
            if (!StoreField(WHOLE_BYTE, slots + k, 0)) return HANDLER_MISMATCH;
            if (old != 0 && !StoreMemberGroupBit(old, at.g, false)) return HANDLER_MISMATCH;
        }
        return HANDLER_OK;
    }
    uint8_t* slot = slots + at.s - 1;
    if (at.v != 0) TakeSlotOutOfOtherTables(at.g, at.s, GroupSlotTable::MEMBERS);
    // The old member loses the group when this was its last slot in it.
    const uint8_t old = *slot;
    if (old != 0 && MemberUniqueInGroup(at.g, at.s, old) == 1 && !StoreMemberGroupBit(old, at.g, false))
        return HANDLER_MISMATCH;
    if (!StoreField(WHOLE_BYTE, slot, at.v)) return HANDLER_MISMATCH;
    if (at.v != 0 && !StoreMemberGroupBit(at.v, at.g, true)) return HANDLER_MISMATCH;
    return HANDLER_OK;
}

uint8_t ShowGroupMember(TerminalLine& line) {
    return ShowGroupSlotByte(line, GroupSlotTable::MEMBERS, GROUP_SLOT_COUNT);
}

// ---- Slot 43: the member ports of the groups (084, 085) -----------------------------------
//
// gg,mm-PPP: member m (1-16) of group g (1-15). 084 keeps the members as
// bytes in GroupRecordTable24 and takes a port of the group's class only;
// 085 keeps them as 16-bit entries in GroupMemberWordTable, where 999 may
// stand as member 1, and takes a port of the group only. A port is a member
// of one list entry only.

constexpr uint8_t KIND_084 = 1;
constexpr uint8_t GROUP_PORT_MEMBERS = 16;
constexpr uint16_t MEMBER_ALL = 999;
constexpr unsigned MEMBER_PORT_AT = 10;

uint8_t* PortMemberList(uint8_t g) { return records::GroupRecordTable24[g]; }
uint8_t* WordMemberList(uint8_t g) { return records::GroupMemberWordTable[g - 1u]; }

// True when the port's class nibble is the one that group g requires.
bool PortHasGroupClass(PortNumber p, uint8_t g) {
    const uint8_t* portClass = PortRecordByte(records::PortTable52, p, 2);
    return portClass != nullptr && (*portClass & 0x0F) == (records::DialListTable[g - 1u][266] & 0x0F);
}

uint8_t SetPortMemberByte(FieldReader& fields, uint8_t g, uint8_t m) {
    const PositionIndex position = fields.Position(ParsePositionCodeChecked, MEMBER_PORT_AT);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const PortNumber port = PositionIndexToPort(position);
    if (port != 0) {
        if (!PortHasGroupClass(port, g)) return HANDLER_BAD_INPUT;
        for (uint8_t r = 0; r <= GROUP_COUNT; ++r) {
            uint8_t* list = PortMemberList(r);
            for (unsigned k = 0; k < GROUP_PORT_MEMBERS; ++k)
                if (list[k] == port) list[k] = 0;
        }
    }
    ReadBack check;
    check.Expect(StoreField(WHOLE_BYTE, PortMemberList(g) + m - 1, port));
    return check.Result();
}

uint8_t SetPortMemberWord(FieldReader& fields, uint8_t g, uint8_t m) {
    const uint16_t typed = fields.Digits16(MEMBER_PORT_AT, 3, 0, MEMBER_ALL);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    uint8_t* list = WordMemberList(g);
    uint16_t stored = MEMBER_ALL;
    if (typed == MEMBER_ALL) {
        if (m != 1) return HANDLER_BAD_INPUT;
    } else {
        const PositionIndex position = fields.Position(ParsePositionCode12Short, MEMBER_PORT_AT);
        if (fields.Refused()) return HANDLER_BAD_INPUT;
        const PortNumber port = LowPositionIndexToPort(position);
        if (port != 0 && GetPortClass(port) != g) return HANDLER_BAD_INPUT;
        if (port != 0)
            for (unsigned k = 0; k < GROUP_PORT_MEMBERS; ++k)
                if (LoadWord(list + 2 * k) == port) StoreWord(0, list + 2 * k);
        stored = port;
    }
    uint8_t* entry = list + 2 * (m - 1u);
    StoreWord(stored, entry);
    ReadBack check;
    check.Expect(LoadWord(entry) == stored);
    return check.Result();
}

uint8_t SetGroupPortMember(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t g = fields.Digits(4, 2, 1, GROUP_COUNT);
    const uint8_t m = fields.Digits(7, 2, 1, GROUP_PORT_MEMBERS);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    return RunningCommand().subKind == KIND_084 ? SetPortMemberByte(fields, g, m) : SetPortMemberWord(fields, g, m);
}

uint8_t ShowGroupPortMember(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t g = fields.Digits(4, 2, 1, GROUP_COUNT);
    const uint8_t m = fields.Digits(7, 2, 1, GROUP_PORT_MEMBERS);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    if (RunningCommand().subKind == KIND_084) {
        out.Port(PortMemberList(g)[m - 1]);
        return HANDLER_OK;
    }
    const uint16_t entry = LoadWord(WordMemberList(g) + 2 * (m - 1u));
    if (entry == MEMBER_ALL)
        out.Number(MEMBER_ALL, 3, 10);
    else
        out.Port(static_cast<PortNumber>(entry & 0xFF));
    return HANDLER_OK;
}

// ---- Slot 44: code numbers (081) ------------------------------------------------------------
//
// nn-dd: code number n (0-58, except 7 and 24-26) of one or two digits, as
// long as the numbering plan makes numbers that begin with its first digit;
// nn = 99 only takes the number out of every assignment.

constexpr unsigned CODE_NUMBER_AT = 7;
constexpr uint8_t CODE_NUMBER_LAST = 58;
constexpr uint8_t CODE_NUMBER_PURGE = 99;
constexpr uint8_t PURGE_CODE_TABLES = 1;
constexpr uint8_t PURGE_BEFORE_STORE = 3;

bool CodeNumberRefused(uint8_t n) { return n > CODE_NUMBER_LAST || n == 7 || (n >= 24 && n <= 26); }

uint8_t SetCodeNumber(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 0, 99);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t first = DialDigitValue(fields.CharAt(CODE_NUMBER_AT));
    const uint8_t code = static_cast<uint8_t>(first * 16 + DialDigitValue(fields.CharAt(CODE_NUMBER_AT + 1)));
    const uint8_t length = fields.DigitCount(CODE_NUMBER_AT, 2);
    if (n == CODE_NUMBER_PURGE) {
        PurgeNumberAssignments(code, 0, length, PURGE_CODE_TABLES);
        return HANDLER_OK;
    }
    if (CodeNumberRefused(n) || length == 0) return HANDLER_BAD_INPUT;
    // The first digit is "1"-"9" or "0" here: numbering plan bytes 1-10.
    if (length != GetBits10(&AreaByte(OptionBlock014, first)) + 1) return HANDLER_BAD_INPUT;

    PurgeNumberAssignments(code, 0, length, PURGE_BEFORE_STORE);
    ReadBack check;
    DialDigitField{&AreaByte(CodeNumberTable, n), 2}.Store(fields, CODE_NUMBER_AT, check);
    return check.Result();
}

uint8_t ShowCodeNumber(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 0, CODE_NUMBER_LAST);
    if (fields.Refused() || CodeNumberRefused(n)) return HANDLER_BAD_INPUT;
    ShowWriter(line).DialDigits({&AreaByte(CodeNumberTable, n), 2});
    return HANDLER_OK;
}

// ---- Slot 49: the port pairing list (830) -----------------------------------------------------
//
// a-b,c,PPP,QQQ: entry a (1-8) of PortList8 pairs port e (PPP) with its
// partner f (QQQ). A port keeps its partner in byte 15 of its PortTable52
// record and b and c - 1 in bits 3-2 and 1-0 of byte 16. b = 0 (with c left
// empty, or 0 with both codes 000) empties the entry.

constexpr uint8_t PAIRING_ENTRIES = 8;
constexpr PortNumber PAIRED_PORTS_LAST = 128;
constexpr size_t PARTNER = 15;
constexpr size_t PAIR_BITS = 16;
// The pairing key: function 932, a key of type KEY_TYPE_FEATURE_9 with code 0x32.
constexpr uint8_t PAIR_KEY_CODE = 0x32;
constexpr size_t PAIR_KEY_FLAG = 351;

uint8_t* PairByte(PortNumber p, size_t byte) { return PortRecordByte(records::PortTable52, p, byte); }

// Takes port x out of the pairing: no partner, bits 3-0 of byte 16 cleared.
void DetachPort(PortNumber x) {
    if (uint8_t* partner = PairByte(x, PARTNER)) *partner = 0;
    if (uint8_t* bits = PairByte(x, PAIR_BITS)) *bits &= 0xF0;
}

void DetachEntry(uint8_t* entry) {
    if (*entry == 0) return;
    DetachPort(*entry);
    *entry = 0;
}

bool IsPartnerOfAnyPort(PortNumber e) {
    for (PortNumber k = 1; k <= PAIRED_PORTS_LAST; ++k)
        if (*PairByte(k, PARTNER) == e) return true;
    return false;
}

// The pairing key of telephone e becomes an outside-line key without line.
void ClearPairingKey(PortNumber e) {
    uint8_t* record = TelephoneKeyRecordOf(e);
    if (record == nullptr) return;
    for (int k = 1; k <= TELEPHONE_KEY_COUNT; ++k) {
        if (GetTelephoneKeyType(e, k) != KEY_TYPE_FEATURE_9 || GetTelephoneKeyCode(e, k) != PAIR_KEY_CODE) continue;
        SetTelephoneKey(e, k, KEY_TYPE_OUTSIDE_LINE, 0);
        record[PAIR_KEY_FLAG] = 0;
        break;
    }
}

uint8_t SetPortPairing(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 1, 1, PAIRING_ENTRIES);
    const uint8_t b = fields.Digits(6, 1, 0, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    uint8_t* entry = &AreaByte(PortList8, a - 1u);

    const bool cBlank = fields.IsBlank(8);
    if (b == 0) {
        bool clear = cBlank;
        if (!clear && fields.CharAt(8) == '0') {
            const PositionIndex pe = fields.Position(ParsePositionCode12Short, 10);
            const PositionIndex pf = fields.Position(ParsePositionCode12Short, 14);
            clear = !fields.Refused() && pe == 0 && pf == 0;
        }
        if (!clear) return HANDLER_BAD_INPUT;
        DetachEntry(entry);
        return HANDLER_OK;
    }

    const uint8_t c = fields.Digits(8, 1, 1, 4);
    const PortNumber e = LowPositionIndexToPort(fields.Position(ParsePositionCode12Short, 10));
    const PortNumber f = LowPositionIndexToPort(fields.Position(ParsePositionCode12Short, 14));
    if (fields.Refused() || e == 0 || f == 0 || e == f) return HANDLER_BAD_INPUT;
    // A port that is somebody's partner, and a partner that has one, are refused.
    if (IsPartnerOfAnyPort(e) || *PairByte(f, PARTNER) != 0) return HANDLER_BAD_INPUT;

    DetachEntry(entry);
    for (uint8_t i = 0; i < PAIRING_ENTRIES; ++i) {
        uint8_t* other = &AreaByte(PortList8, i);
        const PortNumber x = *other;
        if (x == 0) continue;
        const uint8_t* partner = PairByte(x, PARTNER);
        const uint8_t* bits = PairByte(x, PAIR_BITS);
        const bool samePair = partner != nullptr && *partner == f && GetBits32(bits) == 1 && GetBits10(bits) == c - 1;
        if (x == e || samePair) DetachEntry(other);
    }
    for (PortNumber k = 1; k <= PAIRED_PORTS_LAST; ++k) {
        if (*PairByte(k, PARTNER) != f || GetBits32(PairByte(k, PAIR_BITS)) == 1) continue;
        *PortRecordByte(records::PortTable12, f, 2) = 0;
        if (TerminalLine* terminal = StoredTerminal(f)) terminal->attributes[2] &= static_cast<uint8_t>(~0x20);
        DetachPort(k);
    }
    ClearPairingKey(e);
    for (int k = 33; k <= 36; ++k) ClearKeyAssignment(e, k);

    uint8_t* bits = PairByte(e, PAIR_BITS);
    ReadBack check;
    check.Expect(StoreField(WHOLE_BYTE, entry, e));
    check.Expect(StoreField(WHOLE_BYTE, PairByte(e, PARTNER), f));
    check.Expect(StoreField(BITS_32, bits, b));
    check.Expect(StoreField(BITS_10, bits, static_cast<uint8_t>(c - 1)));
    return check.Result();
}

uint8_t ShowPortPairing(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 1, 1, PAIRING_ENTRIES);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const PortNumber e = AreaByte(PortList8, a - 1u);
    ShowWriter out(line);
    const uint8_t* partner = PairByte(e, PARTNER);
    const uint8_t* bits = PairByte(e, PAIR_BITS);
    if (partner == nullptr) {
        out.Digit(0);
        out.Digit(0);
        out.Port(0);
        out.Port(0);
        return HANDLER_OK;
    }
    out.Digit(GetBits32(bits));
    out.Digit(static_cast<uint8_t>(GetBits10(bits) + (*partner != 0 ? 1 : 0)));
    out.Port(e);
    out.Port(*partner);
    return HANDLER_OK;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {40, SetPairOrRow<kIndexedPairs, kIndexedOptions>, ShowPairOrRow<kIndexedPairs, kIndexedOptions>},
    {41, SetGroupSlotList, ShowGroupSlotList},
    {42, SetGroupMember, ShowGroupMember},
    {43, SetGroupPortMember, ShowGroupPortMember},
    {44, SetCodeNumber, ShowCodeNumber},
    {45, SetPairOrRow<kPlainPairs, kPairOptions>, ShowPairOrRow<kPlainPairs, kPairOptions>},
    {46, SetTwoDigitOption, ShowTwoDigitOption},
    {49, SetPortPairing, ShowPortPairing},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {9234, 40, 1, 0, 0},         {9235, 40, 2, 0, 0}, {655, 41, 1, 0, 0},  {362, 42, 1, 0, 0}, {84, 43, KIND_084, 0, 0},
    {85, 43, 2, 0, 0},           {81, 44, 0, 0, 0},   {724, 45, 1, 0, 0},  {503, 45, 2, 0, 0}, {130, 46, 1, 0, 0},
    {9335, 46, KIND_9335, 0, 0}, {625, 46, 5, 0, 0},  {9164, 46, 6, 0, 0}, {830, 49, 0, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots40Block, kSlots, kCommands);
