// Handler slots 160-169: the key assignment of command 030 (slot 160), the
// target port of one port (161), the flags, fields, dial codes, code or
// digit options and settings of the group records (162-166), a byte per
// port over a range of positions (167) and a bit per CO line (168). The
// dispatch fixes slot 169.
#include <array>
#include <iterator>

#include "engine/console.h"
#include "engine/executor.h"
#include "engine/handler_registry.h"
#include "engine/key_tables.h"
#include "engine/line_writer.h"
#include "handlers/co_line_fields.h"
#include "handlers/handler_frame.h"
#include "handlers/option_fields.h"
#include "handlers/port_values.h"
#include "handlers/range_forms.h"
#include "handlers/record_bytes.h"

namespace {

// ---- Slot 161: the target port of one port (command 711) --------------------------
//
// 711=PPP-QQQ: PortTable52 byte 13 of PPP's port becomes QQQ's port ("000"
// for none). A port is never its own target.

uint8_t* TargetByte(PortNumber p) { return PortRecordByte(records::PortTable52, p, 13); }

uint8_t SetPortTarget(TerminalLine& line) {
    FieldReader fields(line);
    const PositionIndex from = fields.Position(ParsePositionCodeChecked, 4);
    const PositionIndex to = fields.Position(ParsePositionCodeChecked, 8);
    if (fields.Refused() || from == 0 || from == to) return HANDLER_BAD_INPUT;
    uint8_t* byte = TargetByte(PositionIndexToPort(from));
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    *byte = PositionIndexToPort(to);
    return HANDLER_OK;
}

uint8_t ShowPortTarget(TerminalLine& line) {
    FieldReader fields(line);
    const PositionIndex from = fields.Position(ParsePositionCodeChecked, 4);
    if (fields.CharAt(7) != '-' || fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t* byte = TargetByte(PositionIndexToPort(from));
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Port(*byte);
    return HANDLER_OK;
}

// ==== Slots 160, 162-168: key assignment, group records, port bytes, CO-line bits ====

// ---- Slot 160: the key assignment of command 030 ------------------------------------
//
// 030=ppp,,kk-cc (one position) or 030=ppp,qqq,kk-ccc (a range): key kk of
// the telephones of the positions gets the key code. The set checks the code
// and the keys and leaves the assignment pending in the KeyInputBlock
// (keyStatus 6) for its caller to store; it stores nothing in the image but
// KeyAssignRangeFlag. A refused entry changes nothing.

constexpr RangeForm kKeyAssignForm{3, 2, ParsePositionCode12Short};
constexpr uint8_t KEY_ASSIGNMENT_PENDING = 6;  // keyStatus
constexpr uint8_t RANGE_NAMED = 0x01;          // KeyAssignRangeFlag bit 0
constexpr uint16_t CODE_WITH_TERMINAL_CHECK = 932;
constexpr uint8_t FIRST_HOST_KEY = 31, FIRST_ATTACHED_KEY = 33, LAST_KEY = 36;
constexpr size_t PORT_BITMAP_BYTES = 14;  // KeyInputBlock bytes 104-117, bit p-1 for port p

// A run of codes, first to last.
struct CodeRun {
    uint16_t first, last;
};

// The port's key table is that of the port it is attached to: bits 3-2 of
// PortTable52 byte 16 are 1 or 3.
bool IsAttachedPort(uint8_t fieldB) { return fieldB == 1 || fieldB == 3; }

uint8_t SetKeyAssignment(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kKeyAssignForm);
    const uint8_t key = fields.Digits(range.extraAt, 2, 1, LAST_KEY);
    const uint16_t code = fields.IsBlank(range.dataAt + 2) ? fields.Digits16(range.dataAt, 2, 0, 69)
                                                           : fields.Digits16(range.dataAt, 3, 700, 999);
    if (fields.Refused() || !IsAssignableKeyCode(code)) return HANDLER_BAD_INPUT;
    if (key >= FIRST_HOST_KEY && code == CODE_WITH_TERMINAL_CHECK) return HANDLER_BAD_INPUT;

    const bool isRange = range.first != range.last;

    // A range must leave at least one port; a single position is refused
    // where a range passes a port by.
    uint8_t marked[PORT_BITMAP_BYTES] = {};
    bool anyPort = false;
    for (unsigned i = range.first; i <= range.last; ++i) {
        const PositionIndex position = static_cast<PositionIndex>(i);
        if (ClassifyPositionIndex(position) == 0) continue;
        const PortNumber p = LowPositionIndexToPort(position);
        const uint8_t fieldB = GetPortFieldB(p);
        bool passed;
        if (!IsAttachedPort(fieldB)) {
            passed = ClassifyTerminalKey(p, key, 0) != 0;
        } else if (isRange) {
            passed = true;
        } else {
            passed = (key >= FIRST_ATTACHED_KEY && code != 0) || (fieldB == 1 && code == CODE_WITH_TERMINAL_CHECK);
        }
        if (passed) {
            if (!isRange) return HANDLER_BAD_INPUT;
            continue;
        }
        if (p < 1 || p > PORT_BITMAP_BYTES * 8) continue;
        SetBitmapBit(line, p - 1u, 1, marked);
        anyPort = true;
    }
    if (!anyPort) return HANDLER_BAD_INPUT;

    // Only an entry that is taken leaves its marks: the flag and the bitmap
    // name this entry alone.
    AreaByte(KeyAssignRangeFlag, 0) = isRange ? RANGE_NAMED : 0;
    uint8_t* bitmap = &KeyInputByte(KEY_INPUT_ASSIGN_BYTE104);
    for (size_t i = 0; i < PORT_BITMAP_BYTES; ++i) bitmap[i] = marked[i];
    SetAssignTerminal(LowPositionIndexToPort(range.first));
    KeyInputByte(KEY_INPUT_ASSIGN_BYTE61) = LowPositionIndexToPort(range.last);
    SetAssignKey(key);
    SetAssignCode(code);
    SetKeyStatus(KEY_ASSIGNMENT_PENDING);
    return HANDLER_OK;
}

constexpr uint16_t FIRST_MAIL_CODE = 0x920;

uint8_t ShowKeyAssignment(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadSingleItem(fields, kKeyAssignForm);
    const uint8_t key = fields.Digits(range.extraAt, 2, 1, LAST_KEY);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const PortNumber p = LowPositionIndexToPort(range.first);
    if (p == 0 || p == FIELD_INVALID8) return HANDLER_BAD_INPUT;

    TerminalLine& out = ShowWriter(line).Next();
    if (IsAttachedPort(GetPortFieldB(p)) && key >= FIRST_ATTACHED_KEY) {
        AppendLineChar(out, '0');
        AppendLineChar(out, '0');
        return HANDLER_OK;
    }
    const uint8_t type = GetTelephoneKeyType(p, key);
    const uint8_t byte = GetTelephoneKeyCode(p, key);
    // A function key shows its code, the hundreds from the high nibble of its
    // type; the functions of the 700s to 900s and the voice-mail keys with
    // three digits.
    uint16_t value = 0;
    if (type == KEY_TYPE_OUTSIDE_LINE || type == KEY_TYPE_MESSAGE || type == KEY_TYPE_FEATURE_8 ||
        type == KEY_TYPE_FEATURE_9)
        value = static_cast<uint16_t>((type >> 4) * 256 + byte);
    else if (type == KEY_TYPE_VOICE_MAIL)
        value = static_cast<uint16_t>(FIRST_MAIL_CODE + byte - 1);
    const bool threeDigits = type == KEY_TYPE_VOICE_MAIL || type == KEY_TYPE_MESSAGE || type == KEY_TYPE_FEATURE_8 ||
                             type == KEY_TYPE_FEATURE_9;
    for (int shift = threeDigits ? 8 : 4; shift >= 0; shift -= 4)
        AppendLineChar(out, static_cast<uint8_t>('0' + ((value >> shift) & 0x0F)));
    return HANDLER_OK;
}

// ---- Two-digit code sets ----------------------------------------------------------
//
// A two-digit code is taken only from a fixed set and stored as one
// DigitPairCode byte. A set is indexed by the value 0-64: the value itself
// for a member, NOT_IN_SET otherwise.

constexpr uint8_t CODE_SET_SIZE = 65;
constexpr uint8_t NOT_IN_SET = 0xFF;
using TwoDigitCodeSet = std::array<uint8_t, CODE_SET_SIZE>;

template <size_t N>
constexpr TwoDigitCodeSet CodeSetOf(const CodeRun (&runs)[N]) {
    TwoDigitCodeSet set{};
    for (uint8_t& v : set) v = NOT_IN_SET;
    for (const CodeRun& r : runs)
        for (unsigned v = r.first; v <= r.last; ++v) set[v] = static_cast<uint8_t>(v);
    return set;
}

// A set less the members first..last.
constexpr TwoDigitCodeSet Without(TwoDigitCodeSet set, uint8_t first, uint8_t last) {
    for (unsigned v = first; v <= last; ++v) set[v] = NOT_IN_SET;
    return set;
}

constexpr CodeRun kCodeRunsA[] = {{0, 0}, {9, 9}, {11, 14}, {21, 24}, {31, 34}, {41, 44}, {51, 54}, {61, 64}};
constexpr CodeRun kCodeRunsB[] = {{0, 0}, {7, 14}, {20, 24}, {30, 34}, {40, 44}, {50, 54}, {60, 64}};
constexpr TwoDigitCodeSet TwoDigitCodeSetA = CodeSetOf(kCodeRunsA);
constexpr TwoDigitCodeSet TwoDigitCodeSetB = CodeSetOf(kCodeRunsB);
constexpr TwoDigitCodeSet kCodesA_No09 = Without(TwoDigitCodeSetA, 9, 9);
constexpr TwoDigitCodeSet kCodesB_No07To09 = Without(TwoDigitCodeSetB, 7, 9);
constexpr TwoDigitCodeSet kCodesB_No00_07To09 = Without(kCodesB_No07To09, 0, 0);
constexpr TwoDigitCodeSet kCodesB_No07_08 = Without(TwoDigitCodeSetB, 7, 8);

// The two digits at p as a member of the set; refuses any other value.
void ReadSetCode(FieldReader& fields, unsigned p, const TwoDigitCodeSet& codes) {
    const uint8_t v = fields.Digits(p, 2, 0, CODE_SET_SIZE - 1);
    if (v != FIELD_INVALID8 && codes[v] == NOT_IN_SET) fields.Refuse();
}

// ---- Group values: one value of a numbered record ---------------------------------
//
// NNN=nn-v: one field of one byte of record nn (1-15 mostly) of a table,
// stored and read back; the show appends it.

enum class GroupValueKind : uint8_t {
    FIELD,        // a bit field: one digit, or two decimal digits
    DIGIT_PAIR,   // two digits of a code set, as one DigitPairCode byte
    FLAG,         // 1 sets, 0 clears the command's bitMask bit
    THREE_FLAGS,  // three digits 0-1 at p, p+2, p+4: bits 0, 1, 2 of the field
};

struct GroupValue {
    uint8_t kind;
    TypedField index;  // the record number
    RecordBytes bytes;
    GroupValueKind valueKind;
    TypedField value;  // FIELD and FLAG: the digits; DIGIT_PAIR: the position
    BitField field = WHOLE_BYTE;
    const TwoDigitCodeSet* codes = nullptr;
};

constexpr uint8_t GROUPS = 15;
constexpr TypedField GROUP_AT_4{4, 2, 1, GROUPS};

using option_rows::At;

// The kinds as rows write them.
constexpr GroupValue GroupField(uint8_t subKind, RecordBytes bytes, BitField field, uint8_t lo, uint8_t hi,
                                uint8_t digits = 1) {
    return {subKind, GROUP_AT_4, bytes, GroupValueKind::FIELD, At(7, digits, lo, hi), field};
}
constexpr GroupValue GroupCode(uint8_t subKind, RecordBytes bytes, const TwoDigitCodeSet& codes,
                               TypedField index = GROUP_AT_4, uint8_t at = 7) {
    return {subKind, index, bytes, GroupValueKind::DIGIT_PAIR, At(at, 2, 0, CODE_SET_SIZE - 1), WHOLE_BYTE, &codes};
}

// The byte of group n in tables whose record n stands at n times the
// record size (record 0 is not addressed) or at record n-1.
constexpr RecordBytes GroupRecordAtN(const RecordView& table, size_t byte) {
    return RecordBytesOf(table, byte, GROUPS, 1);
}
constexpr RecordBytes GroupRecordAtNMinus1(const RecordView& table, size_t byte) {
    return RecordBytesOf(table, byte, GROUPS, 0);
}

// The number of the record, then the byte of the value.
uint8_t* ReadGroupByte(FieldReader& fields, const GroupValue& row) {
    const uint8_t n = fields.Digits(row.index.at, row.index.digits, row.index.lo, row.index.hi);
    return fields.Refused() ? nullptr : row.bytes.Of(n);
}

uint8_t SetGroupValue(TerminalLine& line, const GroupValue& row) {
    FieldReader fields(line);
    uint8_t* byte = ReadGroupByte(fields, row);
    const TypedField& t = row.value;
    uint8_t v = 0;
    switch (row.valueKind) {
        case GroupValueKind::FIELD:
        case GroupValueKind::FLAG: v = fields.Digits(t.at, t.digits, t.lo, t.hi); break;
        case GroupValueKind::DIGIT_PAIR: ReadSetCode(fields, t.at, *row.codes); break;
        case GroupValueKind::THREE_FLAGS:
            for (unsigned bit = 0; bit < 3; ++bit)
                v = static_cast<uint8_t>(v | fields.Digits(t.at + 2 * bit, 1, 0, 1) << bit);
            break;
    }
    if (fields.Refused() || byte == nullptr) return HANDLER_BAD_INPUT;

    ReadBack check;
    switch (row.valueKind) {
        case GroupValueKind::FIELD:
        case GroupValueKind::THREE_FLAGS: check.Expect(StoreField(row.field, byte, v)); break;
        case GroupValueKind::FLAG: check.Expect(StoreMaskBits(byte, RunningCommand().bitMask, v == 1)); break;
        case GroupValueKind::DIGIT_PAIR:
            PackDigitPair(line, CommandTextPos(t.at), byte);
            check.Verified(VerifyDigitPair(line, CommandTextPos(t.at), byte));
            break;
    }
    return check.Result();
}

uint8_t ShowGroupValue(TerminalLine& line, const GroupValue& row) {
    FieldReader fields(line);
    const uint8_t* byte = ReadGroupByte(fields, row);
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    switch (row.valueKind) {
        case GroupValueKind::FIELD:
            if (row.value.digits == 1)
                out.Digit(row.field.get(byte));
            else
                out.Number(row.field.get(byte), row.value.digits, 10);
            break;
        case GroupValueKind::FLAG: out.Flag((*byte & RunningCommand().bitMask) != 0); break;
        case GroupValueKind::DIGIT_PAIR: AppendDigitPair(out.Next(), byte); break;
        case GroupValueKind::THREE_FLAGS:
            for (unsigned bit = 0; bit < 3; ++bit) out.Flag((row.field.get(byte) >> bit & 1) != 0);
            break;
    }
    return HANDLER_OK;
}

// A command's own set and show, for the rows that no table form fits.
struct OwnHalves {
    uint8_t kind;
    CommandHandler set;
    CommandHandler show;
};

// The halves of a slot: an own pair when the subKind has one, else the row
// of the group values.
template <const auto& Rows, const auto& Own>
uint8_t SetGroupSlot(TerminalLine& line) {
    if (const OwnHalves* own = RowOfKind(Own)) return own->set(line);
    return RunRowOfKind<Rows, SetGroupValue>(line);
}
template <const auto& Rows, const auto& Own>
uint8_t ShowGroupSlot(TerminalLine& line) {
    if (const OwnHalves* own = RowOfKind(Own)) return own->show(line);
    return RunRowOfKind<Rows, ShowGroupValue>(line);
}

uint8_t* DialListByte(unsigned n, size_t byte) { return NumberedRecordByte(records::DialListTable, n, byte); }

// ---- Slot 162: a flag of a group record (608, 627) --------------------------------
//
// 608 names the groups 1-15 or 99, whose flag is LooseOptionByteG.

constexpr uint8_t KIND_608 = 4;
constexpr uint8_t GROUP_ALL = 99;

constinit const GroupValue kGroupFlags[] = {
    {KIND_608, GROUP_AT_4, GroupRecordAtNMinus1(records::DialListTable, 16), GroupValueKind::FLAG, At(7, 1, 0, 1)},
    {2, GROUP_AT_4, GroupRecordAtN(records::NumberedTable4, 2), GroupValueKind::FLAG, At(7, 1, 0, 1)},  // 627
};
constinit const GroupValue kGroupFlagAll[] = {
    {KIND_608,
     {4, 2, GROUP_ALL, GROUP_ALL},
     RecordBytesOf(records::LooseOptionByteG, 0, 1, 0, GROUP_ALL),
     GroupValueKind::FLAG,
     At(7, 1, 0, 1)},
};

const GroupValue* GroupFlagRow(const TerminalLine& line) {
    FieldReader probe(line);
    const bool all = probe.CharAt(4) == '9' && probe.CharAt(5) == '9';
    return all ? RowOfKind(kGroupFlagAll) : RowOfKind(kGroupFlags);
}

uint8_t SetGroupFlagBit(TerminalLine& line) {
    const GroupValue* row = GroupFlagRow(line);
    return row != nullptr ? SetGroupValue(line, *row) : HANDLER_BAD_INPUT;
}
uint8_t ShowGroupFlagBit(TerminalLine& line) {
    const GroupValue* row = GroupFlagRow(line);
    return row != nullptr ? ShowGroupValue(line, *row) : HANDLER_BAD_INPUT;
}

// ---- Slot 163: a field of a group record ------------------------------------------

constinit const GroupValue kGroupFields[] = {
    GroupField(1, GroupRecordAtN(records::GroupRecordTable20, 4), BITS_32, 0, 3),        // 382
    GroupField(2, GroupRecordAtN(records::GroupRecordTable20, 5), BITS_54, 0, 3),        // 384
    GroupField(3, GroupRecordAtN(records::GroupRecordTable20, 1), BITS_32, 0, 3),        // 391
    GroupField(4, GroupRecordAtNMinus1(records::DialListTable, 16), HIGH_NIBBLE, 0, 9),  // 385
    GroupField(5, GroupRecordAtN(records::GroupRecordTable20, 9), BITS_54, 0, 3),        // 606
    GroupField(6, GroupRecordAtN(records::NumberedTable4, 2), BITS_10, 0, 3),            // 403
    GroupField(7, GroupRecordAtN(records::DialRecordTable180, 174), BITS_20, 1, 6),      // 686
    GroupField(8, GroupRecordAtN(records::DialRecordTable180, 176), BITS_20, 1, 6),      // 680
    GroupField(9, GroupRecordAtN(records::DialRecordTable180, 173), BITS_20, 1, 6),      // 394
    {10, GROUP_AT_4, GroupRecordAtNMinus1(records::DialListTable, 23), GroupValueKind::THREE_FLAGS, At(7, 1, 0, 1),
     BITS_20},                                                                               // 404
    GroupField(20, RecordBytesOf(records::LooseGroupBytesH, 0, GROUPS, 16), BITS_10, 0, 3),  // 604
};

// ---- Slot 164: a dial code of a group record (395, 687) -------------------------------
//
// NNN=nn,k-dd or NNN=nn,k-a0c: code k (1-6) of DialListTable record nn. Two
// digits are a member of the row's set, stored as a DigitPairCode; three
// digits a0c store a + 8 in the high nibble and c in the low nibble.

struct GroupDigitCode {
    uint8_t kind;
    uint8_t byteBeforeCode1;  // code k is byte byteBeforeCode1 + k
    const TwoDigitCodeSet& pairs;
    uint8_t highC;
};

constexpr uint8_t DIGIT_PAIR_HIGHEST = 0x64;
constexpr uint8_t THREE_DIGIT_LOWEST = 0x91;
constexpr uint8_t THREE_DIGIT_BIAS = 8;

constinit const GroupDigitCode kGroupDigitCodes[] = {
    {2, 1, TwoDigitCodeSetA, 3},  // 395
    {3, 16, kCodesA_No09, 9},     // 687
};

uint8_t* ReadGroupCodeByte(FieldReader& fields, const GroupDigitCode& row) {
    const uint8_t n = fields.Digits(4, 2, 1, GROUPS);
    const uint8_t k = fields.Digits(7, 1, 1, 6);
    return fields.Refused() ? nullptr : DialListByte(n, row.byteBeforeCode1 + k);
}

uint8_t SetGroupDigitCode(TerminalLine& line, const GroupDigitCode& row) {
    FieldReader fields(line);
    uint8_t* byte = ReadGroupCodeByte(fields, row);
    const uint8_t count = fields.DigitCount(9, 3);
    uint8_t value = 0;
    if (count == 2) {
        ReadSetCode(fields, 9, row.pairs);
    } else if (count == 3) {
        const uint8_t a = fields.Digits(9, 1, 1, 6);
        fields.Digits(10, 1, 0, 0);
        const uint8_t c = fields.Digits(11, 1, 1, row.highC);
        value = static_cast<uint8_t>((a + THREE_DIGIT_BIAS) << 4 | c);
    } else {
        fields.Refuse();
    }
    if (fields.Refused() || byte == nullptr) return HANDLER_BAD_INPUT;
    ReadBack check;
    if (count == 2) {
        PackDigitPair(line, CommandTextPos(9), byte);
        check.Verified(VerifyDigitPair(line, CommandTextPos(9), byte));
    } else {
        check.Expect(StoreField(WHOLE_BYTE, byte, value));
    }
    return check.Result();
}

uint8_t ShowGroupDigitCode(TerminalLine& line, const GroupDigitCode& row) {
    FieldReader fields(line);
    const uint8_t* byte = ReadGroupCodeByte(fields, row);
    if (byte == nullptr || (*byte > DIGIT_PAIR_HIGHEST && *byte < THREE_DIGIT_LOWEST)) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    if (*byte <= DIGIT_PAIR_HIGHEST)
        AppendDigitPair(out.Next(), byte);
    else
        out.Number(static_cast<uint16_t>((GetHighNibble(byte) - THREE_DIGIT_BIAS) * 100 + GetLowNibble(byte)), 3, 10);
    return HANDLER_OK;
}

// ---- Slot 165: a code or digit option of a group record ------------------------------

constexpr uint8_t KIND_430 = 8;

constinit const GroupValue kGroupDigitOptions[] = {
    GroupCode(1, GroupRecordAtN(records::GroupRecordTable20, 13), TwoDigitCodeSetA),                // 340
    GroupCode(3, GroupRecordAtN(records::GroupRecordTable20, 12), TwoDigitCodeSetA),                // 504
    GroupField(5, GroupRecordAtN(records::GroupRecordTable24, 17), BITS_20, 0, 6),                  // 393
    GroupField(6, GroupRecordAtNMinus1(records::DialListTable, 12), BITS_20, 1, 2),                 // 401
    GroupField(7, GroupRecordAtNMinus1(records::DialListTable, 24), BITS_20, 0, 6),                 // 389
    GroupField(KIND_430, GroupRecordAtNMinus1(records::DialListTable, 266), LOW_NIBBLE, 1, 15, 2),  // 430
};

// 430: a changed value first empties bytes 0-15 of the group's
// GroupRecordTable24 record.
constexpr size_t GROUP24_CLEARED = 16;

uint8_t Set430(TerminalLine& line) {
    const GroupValue* row = RowOfKind(kGroupDigitOptions);
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, GROUPS);
    const uint8_t v = fields.Digits(7, 2, 1, 15);
    if (fields.Refused() || row == nullptr) return HANDLER_BAD_INPUT;
    uint8_t* byte = row->bytes.Of(n);
    uint8_t* cleared = NumberedRecordByte(records::GroupRecordTable24, n, 0, 0);
    if (byte == nullptr || cleared == nullptr) return HANDLER_BAD_INPUT;
    ReadBack check;
    if (row->field.get(byte) != v) {
        for (size_t i = 0; i < GROUP24_CLEARED; ++i) {
            cleared[i] = 0;
            check.Expect(cleared[i] == 0);
        }
    }
    check.Expect(StoreField(row->field, byte, v));
    return check.Result();
}

constinit const OwnHalves kGroupDigitOptionHalves[] = {
    {KIND_430, Set430, RunRowOfKind<kGroupDigitOptions, ShowGroupValue>}};

// ---- Slot 166: group settings -------------------------------------------------------

constexpr uint8_t DIAL_RUNS = 4;  // OptionBlock080: four runs 44 bytes apart
constexpr uint8_t DIAL_RUN_SIZE = 44;
constexpr TypedField RUN_AT_4{4, 1, 1, DIAL_RUNS};
constexpr RecordBytes kDialEntryByte14 = RecordBytesOf(records::DialEntryTable20, 14, 64);  // entries 1-64

constinit const GroupValue kGroupSettings[] = {
    GroupCode(1, GroupRecordAtNMinus1(records::DialListTable, 1), TwoDigitCodeSetB),                         // 383
    GroupCode(2, GroupRecordAtNMinus1(records::DialListTable, 15), TwoDigitCodeSetB),                        // 605
    {3, {4, 2, 1, 64}, kDialEntryByte14, GroupValueKind::FIELD, At(7, 2, 0, 99)},                            // 9318
    GroupCode(7, GroupRecordAtNMinus1(records::DialListTable, 13), kCodesB_No00_07To09),                     // 402
    GroupCode(8, GroupRecordAtNMinus1(records::DialListTable, 0), kCodesB_No07_08),                          // 381
    GroupCode(11, RunBytesOf(OptionBlock080, DIAL_RUN_SIZE, 79, DIAL_RUNS), kCodesB_No07To09, RUN_AT_4, 6),  // 9243
    GroupField(19, GroupRecordAtN(records::GroupRecordTable4, 1), BITS_54, 0, 3),                            // 688
    GroupCode(20, RecordBytesOf(records::LooseGroupBytesH, 0, GROUPS), kCodesB_No07To09),                    // 603
};

// Two-digit values in a byte that the command's own address fields name,
// shown as two digits.
struct AddressedValue {
    uint8_t kind;
    uint8_t* (*read)(FieldReader& fields);  // the byte; nullptr (and refused) when bad
    TypedField value;
    bool (*refused)(uint8_t value) = nullptr;
    // A step after the checks and before the store, with its read-back.
    void (*beforeStore)(uint8_t value, ReadBack& check) = nullptr;
};

uint8_t SetAddressedValue(TerminalLine& line, const AddressedValue& row) {
    FieldReader fields(line);
    uint8_t* byte = row.read(fields);
    const uint8_t v = fields.Digits(row.value.at, row.value.digits, row.value.lo, row.value.hi);
    if (v != FIELD_INVALID8 && row.refused != nullptr && row.refused(v)) fields.Refuse();
    if (fields.Refused() || byte == nullptr) return HANDLER_BAD_INPUT;
    ReadBack check;
    if (row.beforeStore != nullptr) row.beforeStore(v, check);
    check.Expect(StoreField(WHOLE_BYTE, byte, v));
    return check.Result();
}

uint8_t ShowAddressedValue(TerminalLine& line, const AddressedValue& row) {
    FieldReader fields(line);
    const uint8_t* byte = row.read(fields);
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Number(*byte, 2, 10);
    return HANDLER_OK;
}

// 9303=n,m-vv: byte m-1 of record n (1-4) of OptionBlock091.
uint8_t* Read9303Byte(FieldReader& fields) {
    const uint8_t n = fields.Digits(4, 1, 1, 4);
    const uint8_t m = fields.Digits(6, 1, 1, 3);
    return fields.Refused() ? nullptr : NumberedRecordByte(records::OptionBlock091, n, m - 1u);
}

// 104=nn,m-vv: value m (1-2) of the entry of nn (11-17, 21-26) in
// DualValueTable13; vv is 0 or one more than a multiple of 4, up to 45, and
// a value is held by one entry at a time.
uint8_t* Read104Byte(FieldReader& fields) {
    const uint8_t nn = fields.Digits(4, 2, 11, 26);
    const uint8_t m = fields.Digits(7, 1, 1, 2);
    if (nn != FIELD_INVALID8 && nn > 17 && nn < 21) fields.Refuse();
    if (fields.Refused()) return nullptr;
    const unsigned entry = nn <= 17 ? nn - 11u : nn - 21u + 7u;
    return NumberedRecordByte(records::DualValueTable13, entry, m - 1u, 0);
}

bool Refuses104(uint8_t v) { return v != 0 && v % 4 != 1; }

// The value leaves every entry that holds it.
void Take104FromEveryEntry(uint8_t v, ReadBack& check) {
    for (size_t i = 0; i < sizeof DualValueTable13; ++i) {
        uint8_t& other = AreaByte(DualValueTable13, i);
        if (other != v) continue;
        other = 0;
        check.Expect(other == 0);
    }
}

constinit const AddressedValue kAddressedValues[] = {
    {5, Read9303Byte, At(8, 2, 0, 99)},
    {12, Read104Byte, At(9, 2, 0, 45), Refuses104, Take104FromEveryEntry},
};

// 9237=n,m-d or 9237=n,m-dd: dial digit m (1-3) of run n, the two typed
// characters packed into byte 74 + m of the run.
constexpr RecordBytes kRunDialDigits = RunBytesOf(OptionBlock080, DIAL_RUN_SIZE, 75, DIAL_RUNS);

uint8_t* Read9237Byte(FieldReader& fields) {
    const uint8_t n = fields.Digits(4, 1, 1, DIAL_RUNS);
    const uint8_t m = fields.Digits(6, 1, 1, 3);
    if (fields.Refused()) return nullptr;
    uint8_t* run = kRunDialDigits.Of(n);
    return run != nullptr ? run + (m - 1u) : nullptr;
}

uint8_t Set9237(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t* byte = Read9237Byte(fields);
    if (fields.DigitCount(8, 2) == 0) fields.Refuse();
    if (fields.Refused() || byte == nullptr) return HANDLER_BAD_INPUT;
    ReadBack check;
    DialDigitField{byte, 2}.Store(fields, 8, check);
    return check.Result();
}

uint8_t Show9237(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t* byte = Read9237Byte(fields);
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).DialDigits({byte, 2});
    return HANDLER_OK;
}

// 376=nn-v: bit nn of the bit array at LooseOptionBytesF bytes 0-1 (bit 0 is
// not addressed).
uint8_t Set376(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, GROUPS);
    const uint8_t v = fields.Digits(7, 1, 0, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    SetBitmapBit(line, n, v, AreaAddress(LooseOptionBytesF, 0));
    ReadBack check;
    check.Verified(VerifyBitmapBit(n, v, AreaAddress(LooseOptionBytesF, 0)));
    return check.Result();
}

uint8_t Show376(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, GROUPS);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    AppendBitmapBit(ShowWriter(line).Next(), n, AreaAddress(LooseOptionBytesF, 0));
    return HANDLER_OK;
}

// 9203=a-bb,c: in the record of a (1-3) of OptionBlock061, bits 7-4 of
// byte 1 hold bb - 1 (bb 2-16) and c sets or clears the bitMask bit of
// byte 0.
uint8_t* Read9203Record(FieldReader& fields) {
    const uint8_t a = fields.Digits(4, 1, 1, 3);
    return fields.Refused() ? nullptr : NumberedRecordByte(records::OptionBlock061, a, 0);
}

uint8_t Set9203(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t* record = Read9203Record(fields);
    const uint8_t bb = fields.Digits(6, 2, 2, 16);
    const uint8_t c = fields.Digits(9, 1, 0, 1);
    if (fields.Refused() || record == nullptr) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreField(HIGH_NIBBLE, record + 1, static_cast<uint8_t>(bb - 1)));
    check.Expect(StoreMaskBits(record, RunningCommand().bitMask, c == 1));
    return check.Result();
}

uint8_t Show9203(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t* record = Read9203Record(fields);
    if (record == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    out.Number(static_cast<uint16_t>(GetHighNibble(record + 1) + 1), 2, 10);
    out.Flag((record[0] & RunningCommand().bitMask) != 0);
    return HANDLER_OK;
}

constinit const OwnHalves kGroupSettingHalves[] = {
    {5, RunRowOfKind<kAddressedValues, SetAddressedValue>, RunRowOfKind<kAddressedValues, ShowAddressedValue>},
    {10, Set9237, Show9237},
    {12, RunRowOfKind<kAddressedValues, SetAddressedValue>, RunRowOfKind<kAddressedValues, ShowAddressedValue>},
    {21, Set376, Show376},
    {22, Set9203, Show9203},
};

// ---- Slot 167: a byte per port over a range of positions (364) -------------------------
//
// 364=ppp,-vv or 364=ppp,qqq-vv: PortTable4B byte 0 of each port gets vv
// (0-96).

constinit const PortValue kPortRangeBytes[] = {
    {1, ANY_CODE, PortByteOf(records::PortTable4B, 0), WHOLE_BYTE, 96, 2},
};

// ---- Slot 168: a bit per CO line (9290) ----------------------------------------------
//
// 9290=NN,-v or 9290=NN,MM-v: bit n-1 of CoLineBitmap8 for the lines; the
// first read-back difference ends the command.

uint8_t SetCoLineBit(TerminalLine& line) { return SetRangeBitmapBit(line, CO_LINE_FORM, CO_LINE_WALK, CoLineBitmap8); }

uint8_t ShowCoLineBit(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadSingleItem(fields, CO_LINE_FORM);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const unsigned bit = range.first - 1u;
    ShowWriter(line).Digit(static_cast<uint8_t>(AreaByte(CoLineBitmap8, bit / 8) >> (bit % 8) & 1));
    return HANDLER_OK;
}

// ==== Slots 160, 162-168 (end) ====

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {161, SetPortTarget, ShowPortTarget},
    // ---- slots 160, 162-168
    {160, SetKeyAssignment, ShowKeyAssignment},
    {162, SetGroupFlagBit, ShowGroupFlagBit},
    {163, RunRowOfKind<kGroupFields, SetGroupValue>, RunRowOfKind<kGroupFields, ShowGroupValue>},
    {164, RunRowOfKind<kGroupDigitCodes, SetGroupDigitCode>, RunRowOfKind<kGroupDigitCodes, ShowGroupDigitCode>},
    {165, SetGroupSlot<kGroupDigitOptions, kGroupDigitOptionHalves>,
     ShowGroupSlot<kGroupDigitOptions, kGroupDigitOptionHalves>},
    {166, SetGroupSlot<kGroupSettings, kGroupSettingHalves>, ShowGroupSlot<kGroupSettings, kGroupSettingHalves>},
    {167, RunRowOfKind<kPortRangeBytes, SetPortValue>, RunRowOfKind<kPortRangeBytes, ShowPortValue>},
    {168, SetCoLineBit, ShowCoLineBit},
    // ---- end of slots 160, 162-168
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {711, 161, 0, 0, 0},
    // ---- slots 160, 162-168
    {30, 160, 0, 0, 0},
    {608, 162, KIND_608, 0, 0x01},
    {627, 162, 2, 0, 0x04},
    {382, 163, 1, 0, 0},
    {384, 163, 2, 0, 0},
    {391, 163, 3, 0, 0},
    {385, 163, 4, 0, 0},
    {606, 163, 5, 0, 0},
    {403, 163, 6, 0, 0},
    {686, 163, 7, 0, 0},
    {680, 163, 8, 0, 0},
    {394, 163, 9, 0, 0},
    {404, 163, 10, 0, 0},
    {604, 163, 20, 0, 0},
    {395, 164, 2, 0, 0},
    {687, 164, 3, 0, 0},
    {340, 165, 1, 0, 0},
    {504, 165, 3, 0, 0},
    {393, 165, 5, 0, 0},
    {401, 165, 6, 0, 0},
    {389, 165, 7, 0, 0},
    {430, 165, KIND_430, 0, 0},
    {383, 166, 1, 0, 0},
    {605, 166, 2, 0, 0},
    {9318, 166, 3, 0, 0},
    {9303, 166, 5, 0, 0},
    {402, 166, 7, 0, 0},
    {381, 166, 8, 0, 0},
    {9237, 166, 10, 0, 0},
    {9243, 166, 11, 0, 0},
    {104, 166, 12, 0, 0},
    {688, 166, 19, 0, 0},
    {603, 166, 20, 0, 0},
    {376, 166, 21, 0, 0},
    {9203, 166, 22, 0, 0x04},
    {364, 167, 1, 0, 0},
    {9290, 168, 0, 0, 0},
    // ---- end of slots 160, 162-168
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots160Block, kSlots, kCommands);
