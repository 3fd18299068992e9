// Handler slots 130-139: value pairs (131), numbers of small indexed tables
// (132), a value with a dial number (133), CO-line nibbles and ports (135,
// 136), flags of the numbered records (137) and the multi-setting slot 138,
// whose sub-handler the command's subKind chooses. No command selects slots
// 134 and 139; the dispatch fixes slot 130.
#include <cstddef>

#include "engine/handler_registry.h"
#include "handlers/co_line_fields.h"
#include "handlers/dial_digit_lists.h"
#include "handlers/handler_frame.h"
#include "handlers/option_fields.h"
#include "handlers/range_forms.h"
#include "handlers/range_values.h"

namespace {

using namespace option_rows;

// ---- Slot 131: a pair of limits 1-180, the first not below the second -------------
//
// NNNN=aaa,bbb: byte 1 of the pair holds a, byte 0 holds b.

constexpr TypedField LIMIT_A{4, 3, 1, 180, true};
constexpr TypedField LIMIT_B{8, 3, 1, 180, true};

constexpr OptionFieldCommand LimitPair(uint8_t subKind, uint8_t (&pair)[2]) {
    return {.kind = subKind,
            .valueCount = 2,
            .values = {Field(LIMIT_A, IndexedBytes(pair, 1), WHOLE_BYTE, 3),
                       Field(LIMIT_B, IndexedBytes(pair, 0), WHOLE_BYTE, 3)}};
}

constinit const OptionFieldCommand kLimitPairs[] = {
    LimitPair(1, LooseValuePairD),  // 9146
    LimitPair(2, LooseValuePairE),  // 9170
};

uint8_t SetLimitPair(TerminalLine& line) {
    FieldReader fields(line);
    const uint16_t a = fields.Digits16(LIMIT_A.at, LIMIT_A.digits, LIMIT_A.lo, LIMIT_A.hi);
    const uint16_t b = fields.Digits16(LIMIT_B.at, LIMIT_B.digits, LIMIT_B.lo, LIMIT_B.hi);
    if (!fields.Refused() && a < b) return HANDLER_BAD_INPUT;
    return RunRowOfKind<kLimitPairs, SetOptionFields>(line);
}

// ---- Slot 132: numbers of small tables named by two or three fields -------------
//
// 9317=bb,c-vvv: word c of DialEntryTable20 entry bb; bb 00 with 000 clears
//   word c of all 64 entries.
// 9315=a,bb,c-vvv: word c of slot bb of group a of WordTable032.
// 9328=b,c-vvv,www: row b, column c of the two grids of LooseByteGridF.

constexpr size_t ADDRESS_MAX = 3;
constexpr size_t NUMBERS_MAX = 2;

// Three decimal digits at `at`, in lo..hi.
struct NumberField {
    uint8_t at;
    uint16_t lo, hi;
};

struct IndexedNumbers {
    uint8_t kind;
    uint8_t addressCount;
    TypedField address[ADDRESS_MAX];
    uint8_t valueCount;
    NumberField value[NUMBERS_MAX];
    bool word;  // 16-bit numbers, else bytes
    // The first byte of number k of the item that the checked addresses name.
    uint8_t* (*place)(const uint8_t* address, unsigned k);
    bool (*refused)(uint16_t v) = nullptr;
    // The first address 0 with every value 0 sets the number of the items
    // 1..clearAll to 0; the show takes items from 1. 0: no such form.
    uint8_t clearAll = 0;
};

uint8_t* EntryWord(const uint8_t* a, unsigned) { return records::DialEntryTable20[a[0] - 1u] + 6 + 2 * a[1]; }
// A group of WordTable032 is 16 slot records; a grid of LooseByteGridF is
// four row records.
uint8_t* GroupWord(const uint8_t* a, unsigned) {
    return records::WordTable032[16u * (a[0] - 1u) + a[1]] + 2u * (a[2] - 1u);
}
uint8_t* GridByte(const uint8_t* a, unsigned k) { return records::LooseByteGridF[4u * k + (a[0] - 1u)] + (a[1] - 1u); }

// 9317 takes 0 and 2-998.
bool Refuses9317(uint16_t v) { return v == 1 || v == 999; }

constinit const IndexedNumbers kIndexedNumbers[] = {
    {1, 2, {At(4, 2, 0, 64), At(7, 1, 1, 3)}, 1, {{9, 0, 999}}, true, EntryWord, Refuses9317, 64},
    {2, 3, {At(4, 1, 1, 4), At(6, 2, 1, 13), At(9, 1, 1, 3)}, 1, {{11, 2, 998}}, true, GroupWord},
    {3, 2, {At(4, 1, 1, 4), At(6, 1, 1, 3)}, 2, {{8, 1, 255}, {12, 1, 255}}, false, GridByte},
};

// Reads the addresses; `show` takes the first from 1 where 0 is the clear form.
void ReadAddresses(FieldReader& fields, const IndexedNumbers& row, bool show, uint8_t (&a)[ADDRESS_MAX]) {
    for (size_t i = 0; i < row.addressCount; ++i) {
        const TypedField& t = row.address[i];
        const uint8_t lo = show && i == 0 && row.clearAll != 0 ? 1 : t.lo;
        a[i] = fields.Digits(t.at, t.digits, lo, t.hi);
    }
}

bool StoreNumber(const IndexedNumbers& row, uint8_t* p, uint16_t v) {
    if (!row.word) return StoreField(WHOLE_BYTE, p, static_cast<uint8_t>(v));
    StoreWord(v, p);
    return LoadWord(p) == v;
}

uint8_t SetIndexedNumber(TerminalLine& line) {
    const IndexedNumbers* row = RowOfKind(kIndexedNumbers);
    if (row == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    uint8_t a[ADDRESS_MAX] = {};
    ReadAddresses(fields, *row, false, a);
    uint16_t v[NUMBERS_MAX] = {};
    bool allZero = true;
    for (size_t k = 0; k < row->valueCount; ++k) {
        const NumberField& t = row->value[k];
        v[k] = fields.Digits16(t.at, 3, t.lo, t.hi);
        if (v[k] != FIELD_INVALID16 && row->refused != nullptr && row->refused(v[k])) fields.Refuse();
        allZero = allZero && v[k] == 0;
    }
    const bool clearAll = row->clearAll != 0 && a[0] == 0;
    if (clearAll && !allZero) fields.Refuse();
    if (fields.Refused()) return HANDLER_BAD_INPUT;

    ReadBack check;
    const unsigned first = clearAll ? 1 : a[0];
    const unsigned last = clearAll ? row->clearAll : a[0];
    for (unsigned item = first; item <= last; ++item) {
        a[0] = static_cast<uint8_t>(item);
        for (size_t k = 0; k < row->valueCount; ++k) check.Expect(StoreNumber(*row, row->place(a, k), v[k]));
    }
    return check.Result();
}

uint8_t ShowIndexedNumber(TerminalLine& line) {
    const IndexedNumbers* row = RowOfKind(kIndexedNumbers);
    if (row == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    uint8_t a[ADDRESS_MAX] = {};
    ReadAddresses(fields, *row, true, a);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    for (size_t k = 0; k < row->valueCount; ++k) {
        const uint8_t* p = row->place(a, k);
        out.Number(row->word ? LoadWord(p) : *p, 3, 10);
    }
    return HANDLER_OK;
}

// ---- Slot 133: a value and a dial number per entry (command 9316) ------------------
//
// 9316=nn-vvv,d...: byte 0 of the DialEntryTable20 record holds v, bytes 1-6
// twelve dial digits. With nothing typed after v, v = 000 clears entry nn
// (bytes 0-6), or every entry for nn = 00.

constexpr unsigned DIAL_ENTRY_DIGITS_AT = 11;

constinit const DialDigitList kDialEntryDigits =
    DialListOf(records::DialEntryTable20, 1,
               {.digits = 12, .clearBytes = 6, .clearOne = CLEAR_WHEN_EMPTY, .clearAll = CLEAR_WHEN_EMPTY});

uint8_t* DialEntryValue(uint8_t e) { return kDialEntryDigits.Entry(e) - 1; }

uint8_t ClearDialEntries(uint8_t e) {
    ReadBack check;
    const unsigned first = e == 0 ? 1 : e;
    const unsigned last = e == 0 ? kDialEntryDigits.layout.entries : e;
    for (unsigned n = first; n <= last; ++n) check.Expect(StoreField(WHOLE_BYTE, DialEntryValue(uint8_t(n)), 0));
    check.Verified(kDialEntryDigits.Clear(e));
    return check.Result();
}

uint8_t SetValueDialEntry(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t e = fields.Digits(4, 2, 0, kDialEntryDigits.layout.entries);
    const uint16_t v = fields.Digits16(7, 3, 0, 255);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const DialListStep step = kDialEntryDigits.Decide(fields, e, DIAL_ENTRY_DIGITS_AT);
    if (step == DialListStep::REFUSE) return HANDLER_BAD_INPUT;
    if (step != DialListStep::STORE) return v == 0 ? ClearDialEntries(e) : HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreField(WHOLE_BYTE, DialEntryValue(e), static_cast<uint8_t>(v)));
    kDialEntryDigits.DigitsOf(e).Store(fields, DIAL_ENTRY_DIGITS_AT, check);
    return check.Result();
}

uint8_t ShowValueDialEntry(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t e = fields.Digits(4, 2, 1, kDialEntryDigits.layout.entries);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    out.Number(*DialEntryValue(e), 3, 10);
    kDialEntryDigits.Show(out, e);
    return HANDLER_OK;
}

// ---- Slot 135: a nibble 0-8 of a CO line (commands 042, 043, 678) ----------------

template <size_t Byte>
uint8_t* CoLine16At(unsigned n) {
    return CoLineByte(records::CoLineTable16, n, Byte);
}

constinit const RangeValueRow kCoLineNibbles[] = {
    {.kind = 1, .byte = CoLine16At<10>, .field = LOW_NIBBLE, .high = 8},   // 042
    {.kind = 2, .byte = CoLine16At<10>, .field = HIGH_NIBBLE, .high = 8},  // 043
    {.kind = 3, .byte = CoLine16At<9>, .field = HIGH_NIBBLE, .high = 8},   // 678
};
constinit const RangeValueSetting kCoLineNibbleSetting = RangeValues(CO_LINE_FORM, CO_LINE_WALK, kCoLineNibbles);

// ---- Slot 136: the port of a CO line (command 090) ---------------------------------
//
// 090=nn-ppp: byte 1 of the line's CoLineTable16 record. A port is held by
// one line at most; 00-000 clears every line.

uint8_t* CoLinePort(unsigned n) { return CoLineByte(records::CoLineTable16, n, 1); }

uint8_t SetCoLinePort(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 0, CO_LINE_COUNT);
    const PositionIndex code = fields.Position(ParsePositionCode12Short, 7);
    if (!fields.Refused() && n == 0 && code != 0) fields.Refuse();
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ReadBack check;
    const PortNumber p = LowPositionIndexToPort(code);
    for (unsigned co = 1; co <= CO_LINE_COUNT; ++co)
        if (n == 0 || *CoLinePort(co) == p) check.Expect(StoreField(WHOLE_BYTE, CoLinePort(co), 0));
    if (n != 0) check.Expect(StoreField(WHOLE_BYTE, CoLinePort(n), p));
    return check.Result();
}

uint8_t ShowCoLinePort(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, CO_LINE_COUNT);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Port(*CoLinePort(n));
    return HANDLER_OK;
}

// ---- Slot 137: a flag of the numbered records (321, 359, 662, 9291) -----------------
//
// The descriptor's bitMask in byte 7 (subKind 1) or 11 (subKind 2) of the
// NumberedTable12 record of numbers NN..MM.

constexpr uint8_t NUMBERED_COUNT = records::NumberedTable12.Count();

template <size_t Byte>
uint8_t* Numbered12At(unsigned n) {
    return NumberedRecordByte(records::NumberedTable12, n, Byte);
}

constinit const RangeValueRow kNumberedBits[] = {
    {.kind = 1, .byte = Numbered12At<7>, .flag = true},
    {.kind = 2, .byte = Numbered12At<11>, .flag = true},
};
constinit const RangeValueSetting kNumberedBitSetting =
    RangeValues({2, 0, nullptr, 1, NUMBERED_COUNT}, {ItemMap::NUMBER}, kNumberedBits);

// ---- Slot 138: fourteen settings chosen by subKind -------------------------------------

constexpr uint8_t PORTS_3XX_FIRST = 129;  // the port of position 301

// The positions of the 3xx class: one position or a range, each end refused
// when it is of another class.
constexpr RangeForm POSITIONS_FORM{3, 0, ParsePositionCodeChecked};
constexpr RangeWalk PORTS_3XX_WALK{ItemMap::FULL, SKIP_PORTS_TO_128, true};

// Sub-kind 2, 9524=ppp,qqq-dd,e,f: dd in OptionBlock130 byte 25 + k, and e,
// f as bits 4 and 5 of byte 151 + k, k = port - 128. Not read back.

uint8_t* Code3xx(PortNumber p) { return &AreaByte(OptionBlock130, 25u + (p - 128u)); }
uint8_t* Flags3xx(PortNumber p) { return &AreaByte(OptionBlock130, 151u + (p - 128u)); }

constexpr uint8_t FLAG_E = 0x10;
constexpr uint8_t FLAG_F = 0x20;

// dd: 00-05, 10, 11, 30 or 99.
bool CodeAccepted(uint8_t dd) { return dd <= 5 || dd == 10 || dd == 11 || dd == 30 || dd == 99; }

uint8_t SetPortCodeFlags(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, POSITIONS_FORM);
    const uint8_t dd = fields.Digits(range.dataAt, 2, 0, 99);
    const uint8_t e = fields.Digits(range.dataAt + 3, 1, 0, 1);
    const uint8_t f = fields.Digits(range.dataAt + 5, 1, 0, 1);
    if (dd != FIELD_INVALID8 && !CodeAccepted(dd)) fields.Refuse();
    if (fields.Refused() || !RangeEndsAllowed(PORTS_3XX_WALK, range)) return HANDLER_BAD_INPUT;
    WalkRange(range, PORTS_3XX_WALK, [&](PortNumber p) {
        *Code3xx(p) = dd;
        *Flags3xx(p) = static_cast<uint8_t>((e != 0 ? FLAG_E : 0) | (f != 0 ? FLAG_F : 0));
        return true;
    });
    return HANDLER_OK;
}

uint8_t ShowPortCodeFlags(TerminalLine& line) {
    FieldReader fields(line);
    PortNumber p = 0;
    if (!ReadShowTarget(fields, POSITIONS_FORM, PORTS_3XX_WALK, p) || !fields.IsBlank(9)) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    out.Number(*Code3xx(p), 2, 10);
    out.Flag((*Flags3xx(p) & FLAG_E) != 0);
    out.Flag((*Flags3xx(p) & FLAG_F) != 0);
    return HANDLER_OK;
}

// GroupRecordTable16: records 1-15 addressed.
constexpr uint8_t GROUP_RECORDS = records::GroupRecordTable16.Count();
constexpr uint8_t GROUP_MEMBERS = 12;
uint8_t* GroupRecord(unsigned r) { return records::GroupRecordTable16[r]; }

// Sub-kind 3, 9525=nn-vv,w: the pair (vv, w) in byte 12 and bits 3-0 of byte
// 13. A pair is held by one record at most; (31, 7) marks a free record. Not
// read back.
constexpr uint8_t FREE_PAIR_V = 31;
constexpr uint8_t FREE_PAIR_W = 7;

uint8_t SetGroupPair(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, GROUP_RECORDS - 1);
    const uint8_t v = fields.Digits(7, 2, 0, 31);
    const uint8_t w = fields.Digits(10, 1, 0, 7);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    for (unsigned r = 0; r < GROUP_RECORDS; ++r) {
        uint8_t* rec = GroupRecord(r);
        if (rec[12] == v && GetLowNibble(rec + 13) == w) {
            rec[12] = FREE_PAIR_V;
            SetLowNibble(FREE_PAIR_W, rec + 13);
        }
    }
    GroupRecord(n)[12] = v;
    SetLowNibble(w, GroupRecord(n) + 13);
    return HANDLER_OK;
}

uint8_t ShowGroupPair(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, GROUP_RECORDS - 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    out.Number(GroupRecord(n)[12], 2, 10);
    out.Digit(GetLowNibble(GroupRecord(n) + 13));
    return HANDLER_OK;
}

// Sub-kind 4, 9526=nn,mm-vv: member mm (byte mm-1) of record nn; a nonzero
// member is held once in a record; 00-00 clears every member. Not read back.
uint8_t SetGroupMember(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, GROUP_RECORDS - 1);
    const uint8_t m = fields.Digits(7, 2, 0, GROUP_MEMBERS);
    const uint8_t v = fields.Digits(10, 2, 0, 48);
    if (!fields.Refused() && m == 0 && v != 0) fields.Refuse();
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    uint8_t* members = GroupRecord(n);
    for (unsigned i = 0; i < GROUP_MEMBERS; ++i)
        if (m == 0 || (v != 0 && members[i] == v)) members[i] = 0;
    if (m != 0) members[m - 1] = v;
    return HANDLER_OK;
}

uint8_t ShowGroupMember(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, GROUP_RECORDS - 1);
    const uint8_t m = fields.Digits(7, 2, 1, GROUP_MEMBERS);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Number(GroupRecord(n)[m - 1], 2, 10);
    return HANDLER_OK;
}

// Sub-kind 5, 9527=nn-vvv: number nn (1-12) at OptionBlock130 byte 2nn, one
// of the listed values; a nonzero value is held by one number at most. Not
// read back.
constexpr uint8_t NUMBER_COUNT = 12;
constexpr uint16_t kNumberValues[] = {0,   700, 861, 862, 863, 864, 865, 866, 867, 868, 869, 870, 871, 872, 873, 874,
                                      875, 877, 878, 879, 880, 965, 969, 972, 980, 984, 990, 992, 994, 996, 998};

uint8_t* ListedNumber(unsigned j) { return &AreaByte(OptionBlock130, 2u * j); }

bool NumberListed(uint16_t v) {
    for (uint16_t listed : kNumberValues)
        if (listed == v) return true;
    return false;
}

uint8_t SetListedNumber(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, NUMBER_COUNT);
    const uint16_t v = fields.Digits16(7, 3, 0, 999);
    if (v != FIELD_INVALID16 && !NumberListed(v)) fields.Refuse();
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    for (unsigned j = 1; j <= NUMBER_COUNT; ++j)
        if (v != 0 && LoadWord(ListedNumber(j)) == v) StoreWord(0, ListedNumber(j));
    StoreWord(v, ListedNumber(n));
    return HANDLER_OK;
}

uint8_t ShowListedNumber(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, NUMBER_COUNT);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Number(LoadWord(ListedNumber(n)), 3, 10);
    return HANDLER_OK;
}

// Sub-kind 6, 9528=NN,MM-vv: byte 14 of records NN..MM, 1-15. Not read back.
uint8_t* GroupLevel(unsigned r) { return NumberedRecordByte(records::GroupRecordTable16, r, 14, 0); }

constinit const RangeValueRow kGroupLevels[] = {
    {.kind = 6, .byte = GroupLevel, .digits = 2, .low = 1, .high = 15, .readBack = false},
};
constinit const RangeValueSetting kGroupLevelSetting =
    RangeValues({2, 0, nullptr, 1, GROUP_RECORDS - 1}, {ItemMap::NUMBER}, kGroupLevels);

// Sub-kinds 7 and 8, 9538=d and 9539=d: bit 0 and bit 1 of OptionBlock130
// byte 147. Not read back.
struct OptionBit {
    uint8_t kind;
    uint8_t mask;
};
constexpr OptionBit kOptionBits130[] = {{7, 0x01}, {8, 0x02}};
uint8_t* OptionBits130() { return &AreaByte(OptionBlock130, 147); }

uint8_t SetOptionBit130(TerminalLine& line) {
    const OptionBit* bit = RowOfKind(kOptionBits130);
    FieldReader fields(line);
    const uint8_t d = fields.Digits(4, 1, 0, 1);
    if (bit == nullptr || fields.Refused()) return HANDLER_BAD_INPUT;
    StoreMaskBits(OptionBits130(), bit->mask, d == 1);
    return HANDLER_OK;
}

uint8_t ShowOptionBit130(TerminalLine& line) {
    const OptionBit* bit = RowOfKind(kOptionBits130);
    if (bit == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Flag((*OptionBits130() & bit->mask) != 0);
    return HANDLER_OK;
}

// Sub-kinds 9 and 11, 9529 and 9442: bit 0 or bit 2 of PortTable20 byte 13
// for the 3xx positions ppp..qqq; every position is written before a
// difference is reported.
uint8_t* Port20Flags(unsigned p) {
    return PortRecordByte(records::PortTable20, static_cast<PortNumber>(p), 13, PORTS_3XX_FIRST);
}

constinit const RangeValueRow kPort20Flags[] = {
    {.kind = 9, .byte = Port20Flags, .flag = true, .mask = 0x01},
    {.kind = 11, .byte = Port20Flags, .flag = true, .mask = 0x04},
};
constinit const RangeValueSetting kPort20FlagSetting =
    RangeValues(POSITIONS_FORM, {ItemMap::FULL, SKIP_PORTS_TO_128, true, true}, kPort20Flags);

// Sub-kind 10, 9534=n-ppp: entry n (1-4) at OptionBlock130 byte 147 + n, a
// port of the 3xx class or none. Not read back.
uint8_t* PortEntry130(unsigned n) { return &AreaByte(OptionBlock130, 147u + n); }

uint8_t SetPortEntry130(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 1, 1, 4);
    const PositionIndex code = fields.Position(ParsePositionCodeChecked, 6);
    if (!fields.Refused() && code != 0 && ClassifyPositionIndex(code) != 3) fields.Refuse();
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    *PortEntry130(n) = PositionIndexToPort(code);
    return HANDLER_OK;
}

uint8_t ShowPortEntry130(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 1, 1, 4);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Port(*PortEntry130(n));
    return HANDLER_OK;
}

// Sub-kind 12, 9417=f,hhmm: bit 3 of OptionBlock080 byte 482, and the time
// as dial digits in bytes 486 (hh) and 487 (mm).
constexpr unsigned TIME_FLAG_BIT = 3;
uint8_t* TimeFlags() { return &AreaByte(OptionBlock080, 482); }
uint8_t* TimeHours() { return &AreaByte(OptionBlock080, 486); }
uint8_t* TimeMinutes() { return &AreaByte(OptionBlock080, 487); }

uint8_t SetFlagAndTime(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t f = fields.Digits(4, 1, 0, 1);
    fields.Digits(6, 2, 0, 23);
    fields.Digits(8, 2, 0, 59);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ReadBack check;
    SetBitmapBit(line, TIME_FLAG_BIT, f, TimeFlags());
    check.Verified(VerifyBitmapBit(TIME_FLAG_BIT, f, TimeFlags()));
    DialDigitField{TimeHours(), 2}.Store(fields, 6, check);
    DialDigitField{TimeMinutes(), 2}.Store(fields, 8, check);
    return check.Result();
}

uint8_t ShowFlagAndTime(TerminalLine& line) {
    ShowWriter out(line);
    AppendBitmapBit(out.Next(), TIME_FLAG_BIT, TimeFlags());
    out.DialDigits({TimeHours(), 2});
    AppendDialDigits(line, 2, TimeMinutes());  // hhmm as one value
    return HANDLER_OK;
}

// Sub-kind 14, 419=ppp,qqq-v,f: bits 2-1 of PortTable52 byte 47 hold v-1,
// the bitMask bit f. How far v goes depends on bits 7-6 of OptionBlock080
// byte 482. Positions 157-160 are passed over.
constexpr RangeForm LOW_POSITIONS_FORM{3, 0, ParsePositionCode12Short};
constexpr RangeWalk LOW_PORTS_WALK{ItemMap::LOW, SKIP_POSITIONS_157_160};

constexpr BitField BITS_21{SetBits21, GetBits21};

uint8_t* Port52Byte47(PortNumber p) { return PortRecordByte(records::PortTable52, p, 47); }

uint8_t HighestLevel() {
    const uint8_t m = GetBits76(&AreaByte(OptionBlock080, 482));
    return m == 0 ? 2 : m == 1 ? 3 : 4;
}

uint8_t SetPortLevelFlag(TerminalLine& line) {
    const uint8_t mask = RunningCommand().bitMask;
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, LOW_POSITIONS_FORM);
    const uint8_t v = fields.Digits(range.dataAt, 1, 1, HighestLevel());
    const uint8_t f = fields.Digits(range.dataAt + 2, 1, 0, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    return WalkRange(range, LOW_PORTS_WALK, [&](PortNumber p) {
        uint8_t* byte = Port52Byte47(p);
        if (byte == nullptr) return true;
        const bool level = StoreField(BITS_21, byte, static_cast<uint8_t>(v - 1));
        return StoreMaskBits(byte, mask, f == 1) && level;
    });
}

uint8_t ShowPortLevelFlag(TerminalLine& line) {
    FieldReader fields(line);
    PortNumber p = 0;
    const uint8_t* byte = ReadShowTarget(fields, LOW_POSITIONS_FORM, LOW_PORTS_WALK, p) ? Port52Byte47(p) : nullptr;
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    out.Digit(static_cast<uint8_t>(GetBits21(byte) + 1));
    out.Flag((*byte & RunningCommand().bitMask) != 0);
    return HANDLER_OK;
}

// Sub-kind 15, 726=ppp-d...: sixteen dial digits in PortTable22 bytes 0-7 of
// the port; a lone 0 clears them, and 000-0 clears those of every port.
constexpr unsigned PORT_DIGITS_AT = 8;
constexpr uint8_t PORT_DIGITS = 16;
constexpr ItemRange EVERY_POSITION_INDEX{1, 248};
constexpr RangeWalk EVERY_PORT_WALK{ItemMap::FULL};

DialDigitField PortDigits(PortNumber p) { return {PortRecordByte(records::PortTable22, p, 0), PORT_DIGITS}; }

// The port of a PositionCode; 0 for "000" and for a code without a port.
PortNumber PortOfCode(PositionIndex code) {
    const PortNumber p = code == 0 ? 0 : PositionIndexToPort(code);
    return StoredPort(p) ? p : 0;
}

uint8_t SetPortDigits(TerminalLine& line) {
    FieldReader fields(line);
    const PositionIndex code = fields.Position(ParsePositionCodeChecked, 4);
    const bool loneZero = fields.ZeroRun(PORT_DIGITS_AT, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    if (code == 0) {
        if (!loneZero) return HANDLER_BAD_INPUT;
        return WalkRange(EVERY_POSITION_INDEX, EVERY_PORT_WALK, [](PortNumber q) {
            ReadBack check;
            PortDigits(q).Clear(check);
            return !check.Failed();
        });
    }
    const PortNumber p = PortOfCode(code);
    if (p == 0) return HANDLER_BAD_INPUT;
    ReadBack check;
    if (loneZero)
        PortDigits(p).Clear(check);
    else
        PortDigits(p).Store(fields, PORT_DIGITS_AT, check);
    return check.Result();
}

uint8_t ShowPortDigits(TerminalLine& line) {
    FieldReader fields(line);
    const PositionIndex code = fields.Position(ParsePositionCodeChecked, 4);
    const PortNumber p = fields.Refused() ? 0 : PortOfCode(code);
    if (p == 0) return HANDLER_BAD_INPUT;
    ShowWriter(line).DialDigits(PortDigits(p));
    return HANDLER_OK;
}

// Sub-kind 16, 836=ppp-0: the five-byte identifier of a port 1-104 in
// PortTable8 bytes 0-4, all 0xFF for none. A set only clears: one port, or
// every port for 000.
constexpr uint8_t ID_PORTS = records::PortTable8.Count();
constexpr uint8_t ID_BYTES = 5;
constexpr uint8_t NO_ID = 0xFF;

uint8_t* PortId(PortNumber p) { return PortRecordByte(records::PortTable8, p, 0); }

uint8_t SetPortIdCleared(TerminalLine& line) {
    FieldReader fields(line);
    const PortNumber p = fields.Position(ParsePositionCodeToPort, 4);
    fields.Digits(8, 1, 0, 0);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ReadBack check;
    const unsigned first = p == 0 ? 1 : p;
    const unsigned last = p == 0 ? ID_PORTS : p;
    for (unsigned q = first; q <= last; ++q) {
        uint8_t* id = PortId(static_cast<PortNumber>(q));
        for (unsigned i = 0; i < ID_BYTES; ++i) check.Expect(StoreField(WHOLE_BYTE, id + i, NO_ID));
    }
    return check.Result();
}

uint8_t ShowPortId(TerminalLine& line) {
    FieldReader fields(line);
    const PortNumber p = fields.Position(ParsePositionCodeToPort, 4);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    if (p == 0) {
        unsigned count = 0;
        PortNumber firstPort = 0;
        for (unsigned q = 1; q <= ID_PORTS; ++q) {
            if (*PortId(static_cast<PortNumber>(q)) == NO_ID) continue;
            if (count++ == 0) firstPort = static_cast<PortNumber>(q);
        }
        out.Number(static_cast<uint16_t>(count), 3, 10);
        out.Port(firstPort);
        return HANDLER_OK;
    }
    // A port without an identifier shows the separator alone.
    const uint8_t* id = PortId(p);
    const bool none = id[0] == NO_ID;
    TerminalLine& first = out.Next();
    if (!none) AppendHexDigits(first, 6, id);
    TerminalLine& rest = out.Next();
    if (!none) AppendHexDigits(rest, 4, id + 3);
    return HANDLER_OK;
}

struct MultiSetting {
    uint8_t kind;
    CommandHandler set;
    CommandHandler show;
};

constexpr MultiSetting kMultiSettings[] = {
    {2, SetPortCodeFlags, ShowPortCodeFlags},
    {3, SetGroupPair, ShowGroupPair},
    {4, SetGroupMember, ShowGroupMember},
    {5, SetListedNumber, ShowListedNumber},
    {6, SetRangeValueOf<kGroupLevelSetting>, ShowRangeValueOf<kGroupLevelSetting>},
    {7, SetOptionBit130, ShowOptionBit130},
    {8, SetOptionBit130, ShowOptionBit130},
    {9, SetRangeValueOf<kPort20FlagSetting>, ShowRangeValueOf<kPort20FlagSetting>},
    {10, SetPortEntry130, ShowPortEntry130},
    {11, SetRangeValueOf<kPort20FlagSetting>, ShowRangeValueOf<kPort20FlagSetting>},
    {12, SetFlagAndTime, ShowFlagAndTime},
    {14, SetPortLevelFlag, ShowPortLevelFlag},
    {15, SetPortDigits, ShowPortDigits},
    {16, SetPortIdCleared, ShowPortId},
};

uint8_t SetMultiSetting(TerminalLine& line) {
    const MultiSetting* s = RowOfKind(kMultiSettings);
    return s != nullptr ? s->set(line) : HANDLER_BAD_INPUT;
}

uint8_t ShowMultiSetting(TerminalLine& line) {
    const MultiSetting* s = RowOfKind(kMultiSettings);
    return s != nullptr ? s->show(line) : HANDLER_BAD_INPUT;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {131, SetLimitPair, RunRowOfKind<kLimitPairs, ShowOptionFields>},
    {132, SetIndexedNumber, ShowIndexedNumber},
    {133, SetValueDialEntry, ShowValueDialEntry},
    {135, SetRangeValueOf<kCoLineNibbleSetting>, ShowRangeValueOf<kCoLineNibbleSetting>},
    {136, SetCoLinePort, ShowCoLinePort},
    {137, SetRangeValueOf<kNumberedBitSetting>, ShowRangeValueOf<kNumberedBitSetting>},
    {138, SetMultiSetting, ShowMultiSetting},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {9146, 131, 1, 0, 0},   {9170, 131, 2, 0, 0},    {9317, 132, 1, 0, 0},   {9315, 132, 2, 0, 0},
    {9328, 132, 3, 0, 0},   {9316, 133, 0, 0, 0},    {42, 135, 1, 0, 0},     {43, 135, 2, 0, 0},
    {678, 135, 3, 0, 0},    {90, 136, 0, 0, 0},      {321, 137, 1, 0, 0x80}, {359, 137, 1, 0, 0x01},
    {662, 137, 2, 0, 0x01}, {9291, 137, 1, 0, 0x02}, {9524, 138, 2, 0, 0},   {9525, 138, 3, 0, 0},
    {9526, 138, 4, 0, 0},   {9527, 138, 5, 0, 0},    {9528, 138, 6, 0, 0},   {9538, 138, 7, 0, 0},
    {9539, 138, 8, 0, 0},   {9529, 138, 9, 0, 0},    {9534, 138, 10, 0, 0},  {9442, 138, 11, 0, 0},
    {9417, 138, 12, 0, 0},  {419, 138, 14, 0, 0x01}, {726, 138, 15, 0, 0},   {836, 138, 16, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots130Block, kSlots, kCommands);
