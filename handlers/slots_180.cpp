// Handler slots 180-189: numbered items per port, one port or a range of
// ports (slot 182 in bytes, slots 183 and 184 in nibble lists), a flag and a
// value per record and sub-item (185), three kinds of digit records (186),
// a single option nibble (187) and coded triples (188, 189). No command
// selects slots 180 and 181.
#include "engine/handler_registry.h"
#include "engine/line_writer.h"
#include "handlers/coded_triples.h"
#include "handlers/dial_digit_lists.h"
#include "handlers/handler_frame.h"
#include "handlers/nibble_choices.h"
#include "handlers/range_forms.h"
#include "handlers/record_bytes.h"

namespace {

// ---- Ports with a numbered item: 'PPP,,KK-VV' or 'PPP,QQQ,KK-VV' -----------------------
//
// The item K stands after the positions; the positions 157-160 inside a range
// are visited like every other.

constexpr unsigned PORT_ITEM_AT = 9;  // K in the single form, which a show takes

// ---- Slot 182: ten byte items per port (command 305) ------------------------------------
//
// Items 1-10 in bytes 13-22 of the port's PortTable126 record, 0-96 each;
// K = 00 with the value 00 clears all ten.

constexpr RangeForm kItemPortForm305{3, 2, ParsePositionCode12};
constexpr RangeWalk kItemPortWalk305{ItemMap::LOW};
constexpr uint8_t PORT_ITEMS_305 = 10;
constexpr uint8_t PORT_ITEM_VALUE_MAX = 96;

uint8_t* PortItems305(PortNumber p) { return PortRecordByte(records::PortTable126, p, 13); }

uint8_t SetPortItemValue(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kItemPortForm305);
    const uint8_t k = fields.Digits(range.extraAt, 2, 0, PORT_ITEMS_305);
    const uint8_t v = fields.Digits(range.dataAt, 2, 0, PORT_ITEM_VALUE_MAX);
    if (fields.Refused() || (k == 0 && v != 0)) return HANDLER_BAD_INPUT;
    return WalkRange(range, kItemPortWalk305, [&](PortNumber p) {
        uint8_t* items = PortItems305(p);
        if (items == nullptr) return true;
        if (k != 0) return StoreField(WHOLE_BYTE, items + k - 1, v);
        bool same = true;
        for (unsigned i = 0; i < PORT_ITEMS_305; ++i) same = StoreField(WHOLE_BYTE, items + i, 0) && same;
        return same;
    });
}

uint8_t ShowPortItemValue(TerminalLine& line) {
    FieldReader fields(line);
    PortNumber p = 0;
    const bool port = ReadShowTarget(fields, kItemPortForm305, kItemPortWalk305, p);
    const uint8_t k = fields.Digits(PORT_ITEM_AT, 2, 1, PORT_ITEMS_305);
    const uint8_t* items = port && !fields.Refused() ? PortItems305(p) : nullptr;
    if (items == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Number(items[k - 1], 2, 10);
    return HANDLER_OK;
}

// ---- Slots 183 and 184: lists of 4-bit items per port (commands 310-313) -----------------
//
// Four lists in the port's PortTable144 record; item j lies in byte (j-1)/2
// of its list, odd items in the low nibble. K = 00 names every item.

struct NibbleItemList {
    uint8_t kind;
    uint8_t offset;  // the list's first byte in the record
    uint8_t items;
};

constinit const NibbleItemList kNibbleLists48[] = {{1, 0, 48}, {2, 24, 48}};   // 310, 311
constinit const NibbleItemList kNibbleLists96[] = {{1, 48, 96}, {2, 96, 96}};  // 312, 313

constexpr RangeForm kItemPortForm{3, 2, ParsePositionCodeChecked};
constexpr RangeWalk kItemPortWalk{ItemMap::FULL};
constexpr uint8_t NIBBLE_ITEM_VALUE_MAX = 10;

// Item j (1..items) of a port's list; nullptr for a port without a record.
uint8_t* NibbleItemByte(PortNumber p, const NibbleItemList& list, unsigned j) {
    return PortRecordByte(records::PortTable144, p, list.offset + (j - 1) / 2);
}
const BitField& NibbleItemField(unsigned j) { return j % 2 == 1 ? LOW_NIBBLE : HIGH_NIBBLE; }

uint8_t SetPortNibbleItems(TerminalLine& line, const NibbleItemList& list) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kItemPortForm);
    const uint8_t k = fields.Digits(range.extraAt, 2, 0, list.items);
    const uint8_t v = fields.Digits(range.dataAt, 2, 0, NIBBLE_ITEM_VALUE_MAX);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const unsigned first = k == 0 ? 1 : k;
    const unsigned last = k == 0 ? list.items : k;
    // Every item of a port is written; a difference stops before the next port.
    return WalkRange(range, kItemPortWalk, [&](PortNumber p) {
        bool same = true;
        for (unsigned j = first; j <= last; ++j) {
            uint8_t* byte = NibbleItemByte(p, list, j);
            if (byte != nullptr) same = StoreField(NibbleItemField(j), byte, v) && same;
        }
        return same;
    });
}

uint8_t ShowPortNibbleItems(TerminalLine& line, const NibbleItemList& list) {
    FieldReader fields(line);
    PortNumber p = 0;
    const bool port = ReadShowTarget(fields, kItemPortForm, kItemPortWalk, p);
    const uint8_t k = fields.Digits(PORT_ITEM_AT, 2, 0, list.items);
    if (!port || fields.Refused() || NibbleItemByte(p, list, 1) == nullptr) return HANDLER_BAD_INPUT;
    const uint8_t first = NibbleItemField(1).get(NibbleItemByte(p, list, 1));
    if (k != 0) {
        ShowWriter(line).Number(NibbleItemField(k).get(NibbleItemByte(p, list, k)), 2, 10);
        return HANDLER_OK;
    }
    // K = 00 shows the value that all items share, and only then.
    for (unsigned j = 2; j <= list.items; ++j)
        if (NibbleItemField(j).get(NibbleItemByte(p, list, j)) != first) return HANDLER_BAD_INPUT;
    ShowWriter(line).Number(first, 2, 10);
    return HANDLER_OK;
}

// ---- Slot 185: a flag and a value per record and sub-item (commands 160, 167) --------------
//
// 'NN,,K-f,VV' or 'NN,MM,K-f,VV': byte K-1 of records 1-48 holds the flag in
// bit 7 and the value in bits 4-0.

struct FlagValueRecords {
    uint8_t kind;
    RecordBytes records;  // byte 0 of records 1-48
    uint8_t subItems;     // K is 1..subItems
    uint8_t lowest;       // the value is lowest..16
};

constexpr uint8_t FLAG_VALUE_RECORDS = records::FlagValueTable8A.Count();
constexpr uint8_t FLAG_VALUE_MAX = 16;
constexpr uint8_t FLAG_BIT = 0x80;
constexpr uint8_t VALUE_BITS = 0x1F;

constinit const FlagValueRecords kFlagValueRecords[] = {
    {1, RecordBytesOf(records::FlagValueTable8A, 0, FLAG_VALUE_RECORDS), 8, 0},  // 160
    {0, RecordBytesOf(records::FlagValueTable8B, 0, FLAG_VALUE_RECORDS), 4, 1},  // 167
};

constexpr RangeForm kFlagValueForm{2, 1, nullptr, 1, FLAG_VALUE_RECORDS};
constexpr RangeWalk kFlagValueWalk{ItemMap::NUMBER, 0, false, true};

uint8_t SetFlagValueRange(TerminalLine& line, const FlagValueRecords& table) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kFlagValueForm);
    const uint8_t k = fields.Digits(range.extraAt, 1, 1, table.subItems);
    const uint8_t f = fields.Digits(range.dataAt, 1, 0, 1);
    const uint8_t v = fields.Digits(range.dataAt + 2, 2, table.lowest, FLAG_VALUE_MAX);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t byte = static_cast<uint8_t>(v | (f == 1 ? FLAG_BIT : 0));
    return WalkRange(range, kFlagValueWalk,
                     [&](uint8_t n) { return StoreField(WHOLE_BYTE, table.records.Of(n) + k - 1, byte); });
}

uint8_t ShowFlagValue(TerminalLine& line, const FlagValueRecords& table) {
    FieldReader fields(line);
    uint8_t n = 0;
    const bool record = ReadShowTarget(fields, kFlagValueForm, kFlagValueWalk, n);
    const uint8_t k = fields.Digits(8, 1, 1, table.subItems);
    if (!record || fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t byte = table.records.Of(n)[k - 1];
    ShowWriter out(line);
    out.Flag((byte & FLAG_BIT) != 0);
    out.Number(byte & VALUE_BITS, 2, 10);
    return HANDLER_OK;
}

// ---- Slot 186: digit records (commands 185, 161, 9284) -------------------------------------
//
// 185 and 161: 'NN-v,ddd...', a value and packed dial digits per record; the
// value 0 with no digits clears record NN, or all records for NN = 00.

struct DialRecord {
    uint8_t kind;
    DialDigitList records;  // record n as entry n; a clear empties clearBytes from byte 0
    uint8_t digitsAt;       // the digits' first byte in the record
    uint8_t valueByte;
    uint8_t valueHigh;  // v is typed 0..valueHigh
    uint8_t valueLow;   // a store takes valueLow..valueHigh
    uint8_t valueBias;  // stored as v - valueBias, shown as the byte + valueBias
};

constexpr DialListLayout DialRecordLayout(uint8_t digits, uint8_t clearBytes) {
    return {.digits = digits,
            .clearBytes = clearBytes,
            .clearOne = CLEAR_WHEN_EMPTY,
            .clearAll = CLEAR_WHEN_EMPTY,
            .clearReadBack = false};
}

constexpr uint8_t KIND_9284 = 2;

constinit const DialRecord kDialRecords[] = {
    // 185: twelve digits in bytes 0-5, the value 1-6 in byte 6.
    {0, DialListOf(records::DialEntryTable8, 0, DialRecordLayout(12, 7)), 0, 6, 6, 1, 0},
    // 161: the value 5-8 as 1-4 in byte 0, six digits in bytes 1-3.
    {3, DialListOf(records::DialEntryTable4C, 0, DialRecordLayout(6, 4)), 1, 0, 8, 5, 4},
};

constexpr unsigned DIAL_RECORD_DIGITS_AT = 9;

DialDigitField DialRecordDigits(const DialRecord& row, uint8_t n) {
    return {row.records.Entry(n) + row.digitsAt, row.records.layout.digits};
}

uint8_t SetDialRecord(TerminalLine& line, const DialRecord& row) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 0, row.records.layout.entries);
    const uint8_t v = fields.Digits(7, 1, 0, row.valueHigh);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    switch (row.records.Decide(fields, n, DIAL_RECORD_DIGITS_AT)) {
        case DialListStep::REFUSE: return HANDLER_BAD_INPUT;
        case DialListStep::CLEAR_ALL: return v == 0 ? row.records.Clear(0) : HANDLER_BAD_INPUT;
        case DialListStep::CLEAR_ONE: return v == 0 ? row.records.Clear(n) : HANDLER_BAD_INPUT;
        case DialListStep::STORE: break;
    }
    if (v < row.valueLow) return HANDLER_BAD_INPUT;
    // The value is not read back; the digits are.
    row.records.Entry(n)[row.valueByte] = static_cast<uint8_t>(v - row.valueBias);
    ReadBack check;
    DialRecordDigits(row, n).Store(fields, DIAL_RECORD_DIGITS_AT, check);
    return check.Result();
}

uint8_t ShowDialRecord(TerminalLine& line, const DialRecord& row) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, row.records.layout.entries);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t v = row.records.Entry(n)[row.valueByte];
    ShowWriter out(line);
    out.Digit(v == 0 ? 0 : static_cast<uint8_t>(v + row.valueBias));
    out.DialDigits(DialRecordDigits(row, n));
    return HANDLER_OK;
}

// 9284: 'NN,-f,ddd...' or 'NN,MM-f,ddd...', the flag in byte 12 and up to
// eleven characters as typed in bytes 0-10 of each DigitTextTable15 record;
// exactly five zeros clear the characters.

constexpr RangeForm kDigitTextForm{2, 0, nullptr, 1, 48};
constexpr RangeWalk kDigitTextWalk{ItemMap::NUMBER, 0, false, true};
constexpr uint8_t DIGIT_TEXT_CHARS = 11;
constexpr uint8_t DIGIT_TEXT_FLAG = 12;
constexpr unsigned DIGIT_TEXT_CLEAR_ZEROS = 5;

uint8_t* DigitTextRecord(uint8_t n) { return records::DigitTextTable15[n - 1u]; }

uint8_t SetDigitText(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kDigitTextForm);
    const uint8_t f = fields.Digits(range.dataAt, 1, 0, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const unsigned textAt = range.dataAt + 2;
    const bool clear = fields.ZeroRun(textAt, DIGIT_TEXT_CLEAR_ZEROS);
    return WalkRange(range, kDigitTextWalk, [&](uint8_t n) {
        uint8_t* rec = DigitTextRecord(n);
        bool same = StoreField(WHOLE_BYTE, rec + DIGIT_TEXT_FLAG, f);
        for (unsigned i = 0; i < DIGIT_TEXT_CHARS; ++i) {
            const uint8_t c = clear ? 0 : fields.CharAt(textAt + i);
            same = StoreField(WHOLE_BYTE, rec + i, c == ' ' ? 0 : c) && same;
        }
        return same;
    });
}

uint8_t ShowDigitText(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t n = 0;
    if (!ReadShowTarget(fields, kDigitTextForm, kDigitTextWalk, n)) return HANDLER_BAD_INPUT;
    const uint8_t* rec = DigitTextRecord(n);
    ShowWriter out(line);
    out.Digit(rec[DIGIT_TEXT_FLAG]);
    TerminalLine& text = out.Next();
    for (unsigned i = 0; i < DIGIT_TEXT_CHARS && rec[i] != 0; ++i) AppendLineChar(text, rec[i]);
    return HANDLER_OK;
}

uint8_t SetDigitRecord(TerminalLine& line) {
    if (RunningCommand().subKind == KIND_9284) return SetDigitText(line);
    return RunRowOfKind<kDialRecords, SetDialRecord>(line);
}

uint8_t ShowDigitRecord(TerminalLine& line) {
    if (RunningCommand().subKind == KIND_9284) return ShowDigitText(line);
    return RunRowOfKind<kDialRecords, ShowDialRecord>(line);
}

// ---- Slot 187: an option nibble (command 349) ----------------------------------------------
//
// OptionBlock080 byte 8: bit 4 on with a value 01-15 in bits 3-0; "0" clears
// all five bits.

constinit const NibbleChoice kNibbleOption349{AreaAddress(OptionBlock080, 8), LOW_NIBBLE, 0x10, 0x1F, true};

uint8_t SetNibbleOption349(TerminalLine& line) {
    FieldReader fields(line);
    return SetNibbleChoice(fields, kNibbleOption349, 4);
}

uint8_t ShowNibbleOption349(TerminalLine& line) {
    ShowWriter out(line);
    ShowNibbleChoice(out, kNibbleOption349);
    return HANDLER_OK;
}

// ---- Slots 188 and 189: coded triples (commands 614, 616, 601) -----------------------------

constexpr uint8_t TRIPLE_VALUE_MAX = 14;
constexpr uint8_t TRIPLE_CODE_MAX = 12;

constexpr TripleRule kTriples614[] = {
    {CodeSet({1, 4, 10, 12}), TRIPLE_VALUE_MAX, TRIPLE_EMPTY},
    {CodeSet({2, 3, 5, 6}), TRIPLE_VALUE_MAX, TRIPLE_VALUE_MAX},
    {CodeSet({0, 7, 8, 9, 11}), TRIPLE_EMPTY, TRIPLE_EMPTY},
};
constexpr TripleRule kTriples616[] = {
    {CodeSet({1, 4, 10, 12}), TRIPLE_VALUE_MAX, TRIPLE_EMPTY},
    {CodeSet({2, 3, 5, 6}), TRIPLE_VALUE_MAX, TRIPLE_VALUE_MAX},
    {CodeSet({7, 8, 9, 11}), TRIPLE_EMPTY, TRIPLE_EMPTY},
};
// 601 writes only the code when the code has no values.
constexpr TripleRule kTriples601[] = {
    {CodeSet({1, 4, 10, 12}), TRIPLE_VALUE_MAX, TRIPLE_EMPTY},
    {CodeSet({2, 3, 5, 6}), TRIPLE_VALUE_MAX, TRIPLE_VALUE_MAX},
    {CodeSet({7, 8, 9, 11}), TRIPLE_EMPTY, TRIPLE_EMPTY, false},
};

// 'AA,BB-CC,DD,EE': entry B of DialListTable record A; the code in the low
// nibble of the entry's code byte, D and E in the byte after it.
struct TripleEntries {
    uint8_t kind;
    uint8_t entries;     // B is 1..entries
    uint8_t lowestCode;  // C is lowestCode..12
    std::span<const TripleRule> rules;
    uint16_t codeByte;  // entry 1's code byte in the record
    uint8_t stride;     // from one entry to the next
};

constexpr uint8_t TRIPLE_RECORDS = 15;

constinit const TripleEntries kTripleEntries[] = {
    {1, 15, 0, kTriples614, 267, 2},  // 614: the byte pairs from 267
    {0, 20, 1, kTriples616, 34, 12},  // 616: bytes 8 and 9 of the 12-byte entries from 26
};

uint8_t* TripleCodeByte(const TripleEntries& table, uint8_t a, uint8_t b) {
    return records::DialListTable[a - 1u] + table.codeByte + table.stride * (b - 1u);
}

uint8_t SetCodedTriple(TerminalLine& line, const TripleEntries& table) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 2, 1, TRIPLE_RECORDS);
    const uint8_t b = fields.Digits(7, 2, 1, table.entries);
    const CodedTriple t = ReadCodedTriple(fields, table.rules, 10, table.lowestCode, TRIPLE_CODE_MAX, 13, 16);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ReadBack check;
    StoreCodedTriple(TripleCodeByte(table, a, b), t, check);
    return check.Result();
}

uint8_t ShowCodedTripleEntry(TerminalLine& line, const TripleEntries& table) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 2, 1, TRIPLE_RECORDS);
    const uint8_t b = fields.Digits(7, 2, 1, table.entries);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t* code = TripleCodeByte(table, a, b);
    const TripleRule* rule = TripleRuleOf(table.rules, GetLowNibble(code));
    if (rule == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    ShowCodedTriple(out, rule, code);
    return HANDLER_OK;
}

// 601, 'AA-CC,DD,EE': record A of DialRecordTable180 holds the code in byte
// 0 and D and E in byte 1 and again in byte 172.
constexpr unsigned TRIPLE_COPY_BYTE = 172;

uint8_t* RecordTriple(uint8_t a) { return records::DialRecordTable180[a]; }

uint8_t SetRecordCodedTriple(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 2, 1, TRIPLE_RECORDS);
    const CodedTriple t = ReadCodedTriple(fields, kTriples601, 7, 1, TRIPLE_CODE_MAX, 10, 13);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    uint8_t* rec = RecordTriple(a);
    ReadBack check;
    StoreCodedTriple(rec, t, check);
    // The copy is placed as if the code stood in the byte before it.
    StoreTripleValues(rec + TRIPLE_COPY_BYTE - 1, t, check);
    return check.Result();
}

uint8_t ShowRecordCodedTriple(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 2, 1, TRIPLE_RECORDS);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t* rec = RecordTriple(a);
    const TripleRule* rule = TripleRuleOf(kTriples601, GetLowNibble(rec));
    if (rule == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    ShowCodedTriple(out, rule, rec);
    return HANDLER_OK;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {182, SetPortItemValue, ShowPortItemValue},
    {183, RunRowOfKind<kNibbleLists48, SetPortNibbleItems>, RunRowOfKind<kNibbleLists48, ShowPortNibbleItems>},
    {184, RunRowOfKind<kNibbleLists96, SetPortNibbleItems>, RunRowOfKind<kNibbleLists96, ShowPortNibbleItems>},
    {185, RunRowOfKind<kFlagValueRecords, SetFlagValueRange>, RunRowOfKind<kFlagValueRecords, ShowFlagValue>},
    {186, SetDigitRecord, ShowDigitRecord},
    {187, SetNibbleOption349, ShowNibbleOption349},
    {188, RunRowOfKind<kTripleEntries, SetCodedTriple>, RunRowOfKind<kTripleEntries, ShowCodedTripleEntry>},
    {189, SetRecordCodedTriple, ShowRecordCodedTriple},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {305, 182, 0, 0, 0}, {310, 183, 1, 0, 0}, {311, 183, 2, 0, 0}, {312, 184, 1, 0, 0}, {313, 184, 2, 0, 0},
    {160, 185, 1, 0, 0}, {167, 185, 0, 0, 0}, {161, 186, 3, 0, 0}, {185, 186, 0, 0, 0}, {9284, 186, KIND_9284, 0, 0},
    {349, 187, 0, 0, 0}, {614, 188, 1, 0, 0}, {616, 188, 0, 0, 0}, {601, 189, 0, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots180Block, kSlots, kCommands);
