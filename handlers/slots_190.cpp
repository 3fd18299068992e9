// Handler slots 190-199: short and long dial-digit records (slots 190, 191),
// small numbered records (192), entries that can only be cleared (193), an
// item bitmap (194), the IPv4 address settings (195, 198), the 16-bit number
// settings (196, 199) and the status records of 860 (197).
#include <array>
#include <span>

#include "engine/address_checks.h"
#include "engine/handler_registry.h"
#include "engine/line_writer.h"
#include "handlers/dial_digit_lists.h"
#include "handlers/handler_frame.h"
#include "handlers/option_fields.h"
#include "handlers/range_forms.h"

namespace {

// ---- Slot 190: short dial records (commands 165, 166) ---------------------------------
//
// 'NN-v,dddddd': record NN holds v in bits 2-0 of byte 0 and six digits in
// bytes 1-3. The single digit 0 clears the record.

constexpr DialListLayout kShortDialLayout{
    .digits = 6, .clearBytes = 3, .clearAll = NO_CLEAR_FORM, .clearReadBack = false};

struct ShortDialTable {
    uint8_t kind;
    DialDigitList digits;  // entry 1 at byte 1 of record 1
};

constinit const ShortDialTable kShortDialTables[] = {
    {1, DialListOf(records::DialEntryTable4A, 1, kShortDialLayout)},  // 165
    {2, DialListOf(records::DialEntryTable4B, 1, kShortDialLayout)},  // 166
};

constexpr uint8_t SHORT_DIAL_MIN_DIGITS = 3;

uint8_t SetShortDialRecord(TerminalLine& line, const ShortDialTable& table) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, 16);
    const uint8_t v = fields.Digits(7, 1, 1, 4);
    if (fields.Refused()) return HANDLER_BAD_INPUT;

    uint8_t* value = table.digits.Entry(n) - 1;
    if (table.digits.Decide(fields, n, 9) == DialListStep::CLEAR_ONE) {
        table.digits.Clear(n);
        SetBits20(0, value);
        return HANDLER_OK;
    }
    if (fields.DigitCount(9, kShortDialLayout.digits) < SHORT_DIAL_MIN_DIGITS) return HANDLER_BAD_INPUT;
    if (!StoreField(BITS_20, value, v)) return HANDLER_MISMATCH;
    ReadBack check;
    table.digits.DigitsOf(n).Store(fields, 9, check);
    return check.Result();
}

uint8_t ShowShortDialRecord(TerminalLine& line, const ShortDialTable& table) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, 16);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    out.Digit(GetBits20(table.digits.Entry(n) - 1));
    table.digits.Show(out, n);
    return HANDLER_OK;
}

// ---- Slot 191: long dial entries (command 619) -----------------------------------------
//
// 'AA,BB,C-d...': entry BB of record AA is two halves of twelve digits; C = 1
// writes the first half (and empties the second), C = 2 continues a full
// first half. BB = 00 with C = 0 and the data 0 clears the whole record, C = 1
// with the data 0 one entry.

constexpr size_t LONG_DIAL_RECORD_BYTES = records::DialRecordTable180.Size();
constexpr uint8_t LONG_DIAL_RECORDS = 15;
constexpr uint8_t HALF_DIGITS = 12;
constexpr uint8_t HALF_BYTES = 6;

constexpr DialListLayout kLongDialLayout{.entries = 14, .entryBytes = 12, .digits = HALF_DIGITS, .clearBytes = 12};

// The entries of record a (1-15), from byte 2 of the record; the list of the
// last record must fit in the table as well.
constexpr DialDigitList LongDialRecord1() {
    DialListIn(DialRecordTable180, size_t(LONG_DIAL_RECORDS) * LONG_DIAL_RECORD_BYTES + 2, kLongDialLayout);
    return DialListIn(DialRecordTable180, LONG_DIAL_RECORD_BYTES + 2, kLongDialLayout);
}
constinit const DialDigitList kLongDialRecord1 = LongDialRecord1();

DialDigitList LongDialRecord(uint8_t a) {
    return kLongDialRecord1.StartingAt(kLongDialRecord1.first + size_t(a - 1u) * LONG_DIAL_RECORD_BYTES);
}

struct LongDialAddress {
    uint8_t a, b, c;
};

// AA, BB and C; a set takes BB and C from 0, a show from 1.
LongDialAddress ReadLongDialAddress(FieldReader& fields, uint8_t lowest) {
    const uint8_t a = fields.Digits(4, 2, 1, LONG_DIAL_RECORDS);
    const uint8_t b = fields.Digits(7, 2, lowest, kLongDialLayout.entries);
    const uint8_t c = fields.Digits(10, 1, lowest, 2);
    return {a, b, c};
}

uint8_t SetLongDialEntry(TerminalLine& line) {
    FieldReader fields(line);
    const auto [a, b, c] = ReadLongDialAddress(fields, 0);
    if (fields.Refused()) return HANDLER_BAD_INPUT;

    const DialDigitList record = LongDialRecord(a);
    const bool zero = fields.ZeroRun(12, 1);
    if (b == 0 && c == 0 && zero) return record.Clear(0);
    if (b != 0 && c == 1 && zero) return record.Clear(b);
    if (b == 0 || c == 0) return HANDLER_BAD_INPUT;

    uint8_t* entry = record.Entry(b);
    const DialDigitField secondHalf{entry + HALF_BYTES, HALF_DIGITS};
    ReadBack check;
    if (c == 1) {
        record.DigitsOf(b).Store(fields, 12, check);
        secondHalf.Clear(check);
        return check.Result();
    }
    // The second half continues only a first half of twelve digits.
    if (GetLowNibble(entry + HALF_BYTES - 1) == 0) return HANDLER_BAD_INPUT;
    secondHalf.Store(fields, 12, check);
    return check.Result();
}

uint8_t ShowLongDialEntry(TerminalLine& line) {
    FieldReader fields(line);
    const auto [a, b, c] = ReadLongDialAddress(fields, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).DialDigits({LongDialRecord(a).Entry(b) + HALF_BYTES * (c - 1u), HALF_DIGITS});
    return HANDLER_OK;
}

// ---- Slots 192 and 194: a value per record or item, one or a range ---------------------

constexpr RangeWalk kNumberWalk{ItemMap::NUMBER, 0, false, false};

// Bit 3 of byte 0 of a NumberedTable4 record (693).
void SetBit3(uint8_t value, uint8_t* p) { StoreMaskBits(p, 0x08, value == 1); }
uint8_t GetBit3(const uint8_t* p) { return (*p >> 3) & 1u; }
constexpr BitField BIT_3{SetBit3, GetBit3};

struct NumberedField {
    uint8_t kind;
    uint8_t byte;
    BitField field;
    uint8_t low, high;
    bool readBack;
};

constinit const NumberedField kNumberedFields[] = {
    {0, 2, HIGH_NIBBLE, 1, 6, true},  // 681
    {1, 0, BIT_3, 0, 1, false},       // 693
    {2, 3, BITS_20, 1, 6, true},      // 682
};

constexpr RangeForm kNumberedForm{2, 0, nullptr, 1, 15};

uint8_t* NumberedRecord(uint8_t n) { return records::NumberedTable4[n]; }

uint8_t SetNumberedField(TerminalLine& line, const NumberedField& row) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kNumberedForm);
    const uint8_t v = fields.Digits(range.dataAt, 1, row.low, row.high);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    return WalkRange(range, kNumberWalk, [&](uint8_t n) {
        const bool same = StoreField(row.field, NumberedRecord(n) + row.byte, v);
        return same || !row.readBack;
    });
}

uint8_t ShowNumberedField(TerminalLine& line, const NumberedField& row) {
    FieldReader fields(line);
    uint8_t n = 0;
    if (!ReadShowTarget(fields, kNumberedForm, kNumberWalk, n)) return HANDLER_BAD_INPUT;
    // One character: "0" plus the field's value.
    ShowWriter(line).Number(row.field.get(NumberedRecord(n) + row.byte), 1, 10);
    return HANDLER_OK;
}

constexpr RangeForm kItemForm{2, 0, nullptr, 1, 48};

uint8_t SetItemBitRange(TerminalLine& line) { return SetRangeBitmapBit(line, kItemForm, kNumberWalk, ItemBitmap48); }

uint8_t ShowItemBit(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t n = 0;
    if (!ReadShowTarget(fields, kItemForm, kNumberWalk, n)) return HANDLER_BAD_INPUT;
    AppendBitmapBit(ShowWriter(line).Next(), n - 1u, ItemBitmap48);
    return HANDLER_OK;
}

// ---- Slot 193: entries that can only be cleared (command 029) ----------------------------
//
// 'AA,00-0' empties record AA, or all 48 for AA = 00: fifty 5-byte entries
// of 0xFF and byte 250 cleared.

constexpr uint8_t HEX_RECORDS = records::HexEntryTable254.Count();
constexpr uint8_t HEX_ENTRIES = 50;
constexpr uint8_t HEX_ENTRY_BYTES = 5;
constexpr uint8_t HEX_ENTRY_EMPTY = 0xFF;

uint8_t ClearHexEntryRecords(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 2, 0, HEX_RECORDS);
    fields.Digits(7, 2, 0, 0);
    fields.Digits(10, 1, 0, 0);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const unsigned first = a == 0 ? 1 : a;
    const unsigned last = a == 0 ? HEX_RECORDS : a;
    for (unsigned r = first; r <= last; ++r) {
        uint8_t* rec = records::HexEntryTable254[r - 1];
        for (unsigned i = 0; i < unsigned(HEX_ENTRIES) * HEX_ENTRY_BYTES; ++i) rec[i] = HEX_ENTRY_EMPTY;
        rec[250] = 0;
    }
    return HANDLER_OK;
}

uint8_t ShowHexEntry(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 2, 1, HEX_RECORDS);
    const uint8_t e = fields.Digits(7, 2, 1, HEX_ENTRIES);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t* entry = records::HexEntryTable254[a - 1u] + HEX_ENTRY_BYTES * (e - 1u);
    if (entry[0] == HEX_ENTRY_EMPTY) return HANDLER_OK;
    // 'XXXXXX,XXXX': bytes 0-2, then bytes 3-4.
    ShowWriter out(line);
    TerminalLine& head = out.Next();
    for (unsigned i = 0; i < 3; ++i) AppendNumber(head, entry[i], 2, 16);
    TerminalLine& tail = out.Next();
    for (unsigned i = 3; i < HEX_ENTRY_BYTES; ++i) AppendNumber(tail, entry[i], 2, 16);
    return HANDLER_OK;
}

// ---- Setting lists: the entries of an address or number setting ---------------------------

// `count` entries `stride` bytes apart from byte `offset` of an area, each
// `width` bytes wide; a list that leaves its area cannot be named (the
// constant evaluation fails).
struct SettingList {
    uint8_t* first;
    uint8_t stride;
    uint16_t count;

    uint8_t* Entry(unsigned e) const { return first + size_t(stride) * e; }
};

template <size_t N>
constexpr SettingList ListIn(uint8_t (&area)[N], size_t offset, size_t width, uint8_t stride = 0, uint16_t count = 1) {
    if (count == 0 || offset + size_t(stride) * (count - 1u) + width > N) throw "setting outside its area";
    return {area + offset, stride, count};
}
template <size_t N>
constexpr SettingList AddressesIn(uint8_t (&area)[N], size_t offset, uint8_t stride = 0, uint16_t count = 1) {
    return ListIn(area, offset, 4, stride, count);
}
template <size_t N>
constexpr SettingList WordsIn(uint8_t (&area)[N], size_t offset, uint8_t stride = 0, uint16_t count = 1) {
    return ListIn(area, offset, 2, stride, count);
}
// The same with one entry at byte `byte` of every record of a table.
constexpr SettingList RecordListIn(const RecordView& table, size_t byte, size_t width) {
    if (byte + width > table.Size() || table.Size() > 0xFF) throw "setting outside its records";
    return {table[0] + byte, static_cast<uint8_t>(table.Size()), static_cast<uint16_t>(table.Count())};
}
constexpr SettingList AddressesIn(const RecordView& table, size_t byte) { return RecordListIn(table, byte, 4); }
constexpr SettingList WordsIn(const RecordView& table, size_t byte) { return RecordListIn(table, byte, 2); }

// Readers of the field that picks the entry; each answers the entry
// (0-based) and refuses the reader for a value it does not take.
using EntryReader = uint8_t (*)(FieldReader& fields);

// A one-digit index lo..hi at position 4, entry index - lo.
template <uint8_t lo, uint8_t hi, uint8_t digits = 1>
uint8_t IndexAt4(FieldReader& fields) {
    return static_cast<uint8_t>(fields.Digits(4, digits, lo, hi) - lo);
}

// The pairs of AddressSettingsD: the field takes 1-8, only pair 1 is set.
uint8_t PairAt4(FieldReader& fields) {
    if (fields.Digits(4, 1, 1, 8) != 1) fields.Refuse();
    return 0;
}

// 9420: items 11-17 are entries 0-6 of the table of 27, items 21-26 entries
// 7-12.
uint8_t Item9420(FieldReader& fields) {
    const uint8_t item = fields.Digits(4, 2, 11, 26);
    if (item >= 18 && item <= 20) fields.Refuse();
    return static_cast<uint8_t>(item <= 17 ? item - 11 : item - 14);
}

// A position of 101-156, 201-248 or 301-378; everything else (157-160 and
// "000" included) is FIELD_INVALID8.
PositionIndex ParsePositionCode123Short(const TerminalLine& line, unsigned pos) {
    const PositionIndex index = ParsePositionCode(line, pos);
    return index == 0 || ClassifyPositionIndex(index) == 0 ? FIELD_INVALID8 : index;
}

// The PortAddressTable entry (port - 1) of a position: 9401 takes every
// position with a port, 9421 those of 101-156 and 201-248.
uint8_t PortEntry(FieldReader& fields, PositionIndex (*parser)(const TerminalLine&, unsigned)) {
    const PortNumber port = PositionIndexToPort(fields.Position(parser, 4));
    if (!StoredPort(port)) {
        fields.Refuse();
        return 0;
    }
    return static_cast<uint8_t>(port - 1u);
}
uint8_t PortEntry9401(FieldReader& fields) { return PortEntry(fields, ParsePositionCode123Short); }
uint8_t PortEntry9421(FieldReader& fields) { return PortEntry(fields, ParsePositionCode12Short); }

// ---- Slots 195 and 198: IPv4 addresses ------------------------------------------------------

using Address = std::array<uint8_t, 4>;

constexpr unsigned ADDRESS_DIGITS = 12;

struct OctetRanges {
    uint8_t low[4];
    uint8_t high[4];
};

constexpr OctetRanges HOST_ADDRESS{{0, 0, 0, 1}, {223, 255, 255, 254}};
constexpr OctetRanges SUBNET_MASK{{128, 0, 0, 0}, {255, 255, 255, 254}};
constexpr OctetRanges LAST_OCTET_FROM_0{{0, 0, 0, 0}, {223, 255, 255, 254}};
constexpr OctetRanges LAST_OCTET_TO_255{{0, 0, 0, 1}, {223, 255, 255, 255}};

// The stored addresses that a new one is checked against.
enum class Check : uint8_t {
    SETTING_1,
    SETTING_3,
    SETTING_4,
    SETTING_5,
    SETTING_6,
    SETTING_7,
    SETTING_8,
    SETTING_9,
    SETTING_10,
    SETTING_11,
    PORTS,           // the 248 PortAddressTable entries
    TABLE_27,        // all 27 addresses of AddressTable27
    TABLE_27_OTHERS  // the same but the entry being set
};

uint8_t InUse(Check check, const Address& x, uint8_t ownEntry) {
    using Compare = uint8_t (*)(uint8_t, uint8_t, uint8_t, uint8_t);
    static constexpr Compare kSettings[] = {
        IpEqualsAddressSetting1,  IpEqualsAddressSetting3,  IpEqualsAddressSetting4, IpEqualsAddressSetting5,
        IpEqualsAddressSetting6,  IpEqualsAddressSetting7,  IpEqualsAddressSetting8, IpEqualsAddressSetting9,
        IpEqualsAddressSetting10, IpEqualsAddressSetting11,
    };
    switch (check) {
        case Check::PORTS: return IpUsedInTable248(x[0], x[1], x[2], x[3]);
        case Check::TABLE_27: return IpUsedInTable27B(x[0], x[1], x[2], x[3]);
        case Check::TABLE_27_OTHERS: return IpUsedInTable27(ownEntry, x[0], x[1], x[2], x[3]);
        default: return kSettings[static_cast<size_t>(check)](x[0], x[1], x[2], x[3]);
    }
}

using enum Check;
// 9400 entry 0 and 9428 entry 0 are SETTING_1 and SETTING_6; 9400 entries
// 2-4 SETTING_3-5, 9428 entries 2-4 SETTING_7-9; 9406 SETTING_10; 9430
// SETTING_11.
constexpr Check kChecks9400Entry0[] = {SETTING_3, SETTING_4, SETTING_5, PORTS,     SETTING_10, TABLE_27,
                                       SETTING_6, SETTING_7, SETTING_8, SETTING_9, SETTING_11};
constexpr Check kChecks9400Entry2[] = {SETTING_1, PORTS, SETTING_10, TABLE_27, SETTING_6, SETTING_11};
constexpr Check kChecks9406[] = {SETTING_1, SETTING_3, SETTING_4, SETTING_5, PORTS,     TABLE_27,
                                 SETTING_6, SETTING_7, SETTING_8, SETTING_9, SETTING_11};
constexpr Check kChecks9420[] = {SETTING_1,       SETTING_3, SETTING_4, SETTING_5, PORTS,     SETTING_10,
                                 TABLE_27_OTHERS, SETTING_6, SETTING_7, SETTING_8, SETTING_9, SETTING_11};
constexpr Check kChecks9428Entry0[] = {SETTING_1, SETTING_3, SETTING_4, SETTING_5, PORTS,     SETTING_10,
                                       TABLE_27,  SETTING_7, SETTING_8, SETTING_9, SETTING_11};
constexpr Check kChecks9428Entry2[] = {SETTING_1, PORTS, SETTING_10, TABLE_27, SETTING_6, SETTING_11};
constexpr Check kChecks9430[] = {SETTING_1, SETTING_3, SETTING_4, SETTING_5, PORTS,    SETTING_10,
                                 TABLE_27,  SETTING_6, SETTING_7, SETTING_8, SETTING_9};

// How one entry of an address command is typed, checked and shown.
struct AddressRule {
    const OctetRanges* ranges;  // nullptr: only the empty address "0" is taken
    bool emptyAllowed;          // the single digit "0" stands for 0.0.0.0
    bool alwaysShown;           // the show appends 0.0.0.0 as well
    std::span<const Check> checks;
};

constexpr AddressRule HOST_OR_EMPTY{&HOST_ADDRESS, true, false, {}};
constexpr AddressRule MASK_ENTRY{&SUBNET_MASK, false, true, {}};

struct AddressCommand {
    uint8_t kind;
    EntryReader entry;  // nullptr: no field picks the entry
    uint8_t addressAt;
    SettingList addresses;
    // The rule of entry e is rules[e], the last one for every entry past them.
    std::span<const AddressRule> rules;
    // A three-digit number after the address, stored in one byte.
    TypedField number = {};
    uint8_t* numberByte = nullptr;
};

const AddressRule& RuleOf(const AddressCommand& row, uint8_t e) {
    return row.rules[e < row.rules.size() ? e : row.rules.size() - 1];
}

// The address typed at p: twelve digits, or the empty form "0" where the
// rule takes it.
Address ReadAddress(FieldReader& fields, unsigned p, const AddressRule& rule) {
    const uint8_t digits = fields.DigitCount(p, ADDRESS_DIGITS);
    const bool empty = digits == 1 && fields.CharAt(p) == '0';
    if (empty && (rule.emptyAllowed || rule.ranges == nullptr)) return {};
    if (rule.ranges == nullptr || digits != ADDRESS_DIGITS) {
        fields.Refuse();
        return {};
    }
    Address x{};
    for (unsigned i = 0; i < 4; ++i) {
        const uint16_t octet = fields.Digits16(p + 3 * i, 3, rule.ranges->low[i], rule.ranges->high[i]);
        x[i] = static_cast<uint8_t>(octet);
    }
    return x;
}

uint32_t AddressWord(const Address& x) {
    return uint32_t{x[0]} | uint32_t{x[1]} << 8 | uint32_t{x[2]} << 16 | uint32_t{x[3]} << 24;
}

uint8_t SetAddress(TerminalLine& line, const AddressCommand& row) {
    FieldReader fields(line);
    const uint8_t e = row.entry != nullptr ? row.entry(fields) : 0;
    if (fields.Refused() || e >= row.addresses.count) return HANDLER_BAD_INPUT;
    const AddressRule& rule = RuleOf(row, e);
    const Address x = ReadAddress(fields, row.addressAt, rule);
    const uint16_t number =
        row.numberByte != nullptr ? fields.Digits16(row.number.at, row.number.digits, row.number.lo, row.number.hi) : 0;
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    for (Check check : rule.checks)
        if (InUse(check, x, e) != 0) return HANDLER_BAD_INPUT;

    uint8_t* bytes = row.addresses.Entry(e);
    StoreDword(AddressWord(x), bytes);
    if (LoadDword(bytes) != AddressWord(x)) return HANDLER_MISMATCH;
    if (row.numberByte != nullptr && !StoreField(WHOLE_BYTE, row.numberByte, static_cast<uint8_t>(number)))
        return HANDLER_MISMATCH;
    return HANDLER_OK;
}

uint8_t ShowAddress(TerminalLine& line, const AddressCommand& row) {
    FieldReader fields(line);
    const uint8_t e = row.entry != nullptr ? row.entry(fields) : 0;
    if (fields.Refused() || e >= row.addresses.count) return HANDLER_BAD_INPUT;
    const uint8_t* bytes = row.addresses.Entry(e);
    if (LoadDword(bytes) == 0 && !RuleOf(row, e).alwaysShown) return HANDLER_OK;
    ShowWriter out(line);
    TerminalLine& text = out.Next();
    for (unsigned i = 0; i < 4; ++i) AppendNumber(text, bytes[i], 3, 10);
    if (row.numberByte != nullptr) out.Number(*row.numberByte, row.number.digits, 10);
    return HANDLER_OK;
}

constexpr AddressRule kRules9400[] = {
    {&HOST_ADDRESS, false, true, kChecks9400Entry0},  // entry 0
    MASK_ENTRY,                                       // entry 1
    {&HOST_ADDRESS, false, true, kChecks9400Entry2},  // entry 2
    {&HOST_ADDRESS, true, false, kChecks9400Entry2},  // entries 3 and 4
};
constexpr AddressRule kRules9401[] = {{nullptr, true, false, {}}};
constexpr AddressRule kRulesNoChecks[] = {HOST_OR_EMPTY};
constexpr AddressRule kRules9406[] = {{&HOST_ADDRESS, true, false, kChecks9406}};
constexpr AddressRule kRules9420[] = {{&HOST_ADDRESS, true, false, kChecks9420}};

constexpr AddressRule kRules9428[] = {
    {&HOST_ADDRESS, true, false, kChecks9428Entry0},  // entry 0
    MASK_ENTRY,                                       // entry 1
    {&HOST_ADDRESS, true, false, kChecks9428Entry2},  // entries 2-4
};
constexpr AddressRule kRules9430[] = {{&HOST_ADDRESS, true, false, kChecks9430}};
constexpr AddressRule kRules9433[] = {{&LAST_OCTET_FROM_0, false, true, {}}};
constexpr AddressRule kRules9435[] = {{&LAST_OCTET_TO_255, true, false, {}}};

constinit const AddressCommand kAddressSettings[] = {
    {1, IndexAt4<0, 4>, 6, AddressesIn(AddressSettingsA, 12, 4, 5), kRules9400},   // 9400
    {2, PortEntry9401, 8, AddressesIn(records::PortAddressTable, 0), kRules9401},  // 9401
    {3, nullptr, 4, AddressesIn(AddressSettingsA, 1524), kRulesNoChecks},          // 9405
    {4, nullptr, 4, AddressesIn(AddressSettingsA, 1531), kRules9406},              // 9406
    {5, PairAt4, 6, AddressesIn(AddressSettingsD, 0, 6, 8), kRulesNoChecks},       // 9412
    {7, Item9420, 7, AddressesIn(AddressSettingsD, 48, 4, 27), kRules9420},        // 9420
    {10, nullptr, 4, AddressesIn(AddressSettingsC, 0), kRulesNoChecks},            // 9414
};

constinit const AddressCommand kAddressSettingsB[] = {
    {1, nullptr, 4, AddressesIn(AddressSettingsB, 0), kRules9430},  // 9430
    {2,
     nullptr,
     4,
     AddressesIn(AddressSettingsB, 24),
     kRules9433,
     {17, 3, 0, 253, true},
     AreaAddress(AddressSettingsB, 28)},                                               // 9433
    {3, IndexAt4<1, 20, 2>, 7, AddressesIn(AddressSettingsB, 30, 4, 20), kRules9435},  // 9435
    {4, nullptr, 4, AddressesIn(AddressSettingsB, 110), kRulesNoChecks},               // 9437
    {5, IndexAt4<0, 4>, 6, AddressesIn(AddressSettingsA, 33, 4, 5), kRules9428},       // 9428
};

// ---- Slot 195, command 9419: two bits per port, one position or a range -------------------

constexpr uint8_t KIND_9419 = 6;
constexpr RangeForm kPortForm9419{3, 0, ParsePositionCode12Short};
// Every position of a range, 157-160 included.
constexpr RangeWalk kPortWalk9419{ItemMap::FULL, 0, false, false};
// The byte after the records of PortTable1: bit 0 after every whole set.
constexpr size_t PORT_FLAGS_WRITTEN = records::PortTable1.Count();

uint8_t SetPortBits9419(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kPortForm9419);
    const uint8_t v = fields.Digits(range.dataAt, 1, 0, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t result = WalkRange(range, kPortWalk9419, [&](PortNumber port) {
        return StoreField(BITS_10, &AreaByte(PortTable1, port - 1u), v);
    });
    if (result == HANDLER_OK) StoreMaskBits(&AreaByte(PortTable1, PORT_FLAGS_WRITTEN), 0x01, true);
    return result;
}

uint8_t ShowPortBits9419(TerminalLine& line) {
    FieldReader fields(line);
    PortNumber port = 0;
    if (!ReadShowTarget(fields, kPortForm9419, kPortWalk9419, port)) return HANDLER_BAD_INPUT;
    ShowWriter(line).Digit(GetBits10(&AreaByte(PortTable1, port - 1u)));
    return HANDLER_OK;
}

uint8_t SetIpAddressSetting(TerminalLine& line) {
    if (RunningCommand().subKind == KIND_9419) return SetPortBits9419(line);
    return RunRowOfKind<kAddressSettings, SetAddress>(line);
}

uint8_t ShowIpAddressSetting(TerminalLine& line) {
    if (RunningCommand().subKind == KIND_9419) return ShowPortBits9419(line);
    return RunRowOfKind<kAddressSettings, ShowAddress>(line);
}

// ---- Slots 196 and 199: 16-bit numbers ---------------------------------------------------
//
// Five digits, 0 or 1024-65535.

constexpr uint32_t LOWEST_NUMBER = 1024;

struct WordCommand {
    uint8_t kind;
    EntryReader entry;  // nullptr: no field picks the entry
    uint8_t numberAt;
    SettingList words;
    bool zeroAllowed = true;
    bool uniqueInList = false;  // a non-zero number is held by one entry of the list only
    bool (*refused)(uint16_t number) = nullptr;
};

// 9402: neither 9000 nor the reserved number of AddressSettingsA byte 58.
bool Refuses9402(uint16_t number) { return number == 9000 || number == LoadWord(&AreaByte(AddressSettingsA, 58)); }

uint8_t SetWord(TerminalLine& line, const WordCommand& row) {
    FieldReader fields(line);
    const uint8_t e = row.entry != nullptr ? row.entry(fields) : 0;
    if (fields.Refused() || e >= row.words.count) return HANDLER_BAD_INPUT;
    const uint32_t number = fields.Digits32(row.numberAt, 5, 0, 65535);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    if (number == 0 ? !row.zeroAllowed : number < LOWEST_NUMBER) return HANDLER_BAD_INPUT;
    const uint16_t word = static_cast<uint16_t>(number);
    if (row.refused != nullptr && row.refused(word)) return HANDLER_BAD_INPUT;
    if (row.uniqueInList && word != 0)
        for (unsigned other = 0; other < row.words.count; ++other)
            if (other != e && LoadWord(row.words.Entry(other)) == word) return HANDLER_BAD_INPUT;

    uint8_t* bytes = row.words.Entry(e);
    StoreWord(word, bytes);
    return LoadWord(bytes) == word ? HANDLER_OK : HANDLER_MISMATCH;
}

uint8_t ShowWord(TerminalLine& line, const WordCommand& row) {
    FieldReader fields(line);
    const uint8_t e = row.entry != nullptr ? row.entry(fields) : 0;
    if (fields.Refused() || e >= row.words.count) return HANDLER_BAD_INPUT;
    ShowWriter(line).Number(LoadWord(row.words.Entry(e)), 5, 10);
    return HANDLER_OK;
}

constinit const WordCommand kWordSettings[] = {
    {1, nullptr, 4, WordsIn(AddressSettingsD, 168), true, false, Refuses9402},  // 9402
    {2, nullptr, 4, WordsIn(AddressSettingsA, 1528)},                           // 9404
    {3, nullptr, 4, WordsIn(AddressSettingsA, 1536), false},                    // 9409
    {4, PairAt4, 6, WordsIn(AddressSettingsD, 4, 6, 8)},                        // 9413
    {5, PortEntry9421, 8, WordsIn(records::PortAddressTable, 6), true, true},   // 9421
    {10, nullptr, 4, WordsIn(AddressSettingsC, 4)},                             // 9415
};

constinit const WordCommand kUniqueWordSettings[] = {
    {1, IndexAt4<1, 2>, 6, WordsIn(AddressSettingsB, 4, 2, 2), true, true},  // 9431
    {2, IndexAt4<1, 8>, 6, WordsIn(AddressSettingsB, 8, 2, 8), true, true},  // 9432
};

// ---- Slot 197: status records (show of 860) ---------------------------------------------
//
// 'PPP,b,cc,h' from record N of StatusTable3; the set half is fixed by the
// dispatch and refuses every set.

uint8_t ShowStatusRecord(TerminalLine& line) {
    static constexpr uint16_t kCodes[4] = {0, 0, 46, 89};  // bits 5-4 of byte 0
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 1, 1, 4);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t* rec = records::StatusTable3[n - 1u];
    ShowWriter out(line);
    out.Port(rec[2]);
    out.Flag((rec[0] & 0x08) != 0);
    out.Number(kCodes[GetBits54(rec)], 2, 10);
    out.Digit(GetBits20(rec));
    return HANDLER_OK;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {190, RunRowOfKind<kShortDialTables, SetShortDialRecord>, RunRowOfKind<kShortDialTables, ShowShortDialRecord>},
    {191, SetLongDialEntry, ShowLongDialEntry},
    {192, RunRowOfKind<kNumberedFields, SetNumberedField>, RunRowOfKind<kNumberedFields, ShowNumberedField>},
    {193, ClearHexEntryRecords, ShowHexEntry},
    {194, SetItemBitRange, ShowItemBit},
    {195, SetIpAddressSetting, ShowIpAddressSetting},
    {196, RunRowOfKind<kWordSettings, SetWord>, RunRowOfKind<kWordSettings, ShowWord>},
    {197, nullptr, ShowStatusRecord},
    {198, RunRowOfKind<kAddressSettingsB, SetAddress>, RunRowOfKind<kAddressSettingsB, ShowAddress>},
    {199, RunRowOfKind<kUniqueWordSettings, SetWord>, RunRowOfKind<kUniqueWordSettings, ShowWord>},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {165, 190, 1, 0, 0},   {166, 190, 2, 0, 0},   {619, 191, 0, 0, 0},          {681, 192, 0, 0, 0},
    {682, 192, 2, 0, 0},   {693, 192, 1, 0, 0},   {29, 193, 0, 0, 0},           {26, 194, 0, 0, 0},
    {9400, 195, 1, 0, 0},  {9401, 195, 2, 0, 0},  {9405, 195, 3, 0, 0},         {9406, 195, 4, 0, 0},
    {9412, 195, 5, 0, 0},  {9414, 195, 10, 0, 0}, {9419, 195, KIND_9419, 0, 0}, {9420, 195, 7, 0, 0},
    {9402, 196, 1, 0, 0},  {9404, 196, 2, 0, 0},  {9409, 196, 3, 0, 0},         {9413, 196, 4, 0, 0},
    {9415, 196, 10, 0, 0}, {9421, 196, 5, 0, 0},  {860, 197, 0, 0, 0},          {9428, 198, 5, 0, 0},
    {9430, 198, 1, 0, 0},  {9433, 198, 2, 0, 0},  {9435, 198, 3, 0, 0},         {9437, 198, 4, 0, 0},
    {9431, 199, 1, 0, 0},  {9432, 199, 2, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots190Block, kSlots, kCommands);
