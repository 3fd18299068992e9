// Handler slots 200-209: four dial digits per port (slot 204), four option
// nibbles (205), eight entries of a value or a dial number (206), coded
// triples in the entries of the week time table (207), dial-digit records
// (208) and two triples of two-digit values (209). The dispatch fixes slots
// 200-203.
#include <span>

#include "engine/handler_registry.h"
#include "handlers/coded_triples.h"
#include "handlers/dial_digit_lists.h"
#include "handlers/handler_frame.h"
#include "handlers/nibble_choices.h"
#include "handlers/range_forms.h"
#include "handlers/week_time_table.h"

namespace {

// ---- Slot 204: four dial digits per port (command 9141) ------------------------------------
//
// 'PPP-dddd' into bytes 2-3 of the port's PortTable4B record.

constexpr uint8_t PORT_DIGITS = 4;

// The digits of the port at position 4; refuses "000" and a bad position.
DialDigitField PortDigits(FieldReader& fields) {
    const PortNumber p = PositionIndexToPort(fields.Position(ParsePositionCodeChecked, 4));
    uint8_t* bytes = fields.Refused() ? nullptr : PortRecordByte(records::PortTable4B, p, 2);
    if (bytes == nullptr) fields.Refuse();
    return {bytes, PORT_DIGITS};
}

uint8_t SetPortDigits4(TerminalLine& line) {
    FieldReader fields(line);
    const DialDigitField digits = PortDigits(fields);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ReadBack check;
    digits.Store(fields, 8, check);
    return check.Result();
}

uint8_t ShowPortDigits4(TerminalLine& line) {
    FieldReader fields(line);
    const DialDigitField digits = PortDigits(fields);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).DialDigits(digits);
    return HANDLER_OK;
}

// ---- Slot 205: four option nibbles (command 9226) ------------------------------------------
//
// 'N-vv' or 'N-0': the high nibble of OptionBlock080 byte 43 + 44(N-1); the
// clear is not read back.

NibbleChoice TableNibble9226(uint8_t n) {
    return {&AreaByte(OptionBlock080, 43 + 44 * (n - 1u)), HIGH_NIBBLE, 0, 0xF0, false};
}

uint8_t SetTableNibble9226(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 1, 1, 4);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    return SetNibbleChoice(fields, TableNibble9226(n), 6);
}

uint8_t ShowTableNibble9226(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 1, 1, 4);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    ShowNibbleChoice(out, TableNibble9226(n));
    return HANDLER_OK;
}

// ---- Slot 206: entries of a value or a dial number (command 422) ----------------------------
//
// 'N-t,ddd...': type 1 keeps a value 01-48 in the EntryValueTable4 byte of
// entry N, type 2 up to eleven dial digits in its six EntryDigitTable6 bytes;
// each empties the other. '0-1,00' clears every entry, 'N-1,00' entry N.

constexpr uint8_t TYPED_ENTRIES = records::EntryDigitTable6.Count();
constexpr uint8_t TYPED_VALUE_MAX = 48;
constexpr unsigned TYPED_DATA_AT = 8;

constinit const DialDigitList kTypedDigits =
    DialListOf(records::EntryDigitTable6, 0, {.digits = 11, .clearBytes = 6, .clearReadBack = false});

uint8_t* TypedValue(uint8_t n) { return records::EntryValueTable4[n - 1u]; }

void ClearTypedEntry(uint8_t n) {
    *TypedValue(n) = 0;
    kTypedDigits.Clear(n);
}

uint8_t SetTypedEntry(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 1, 0, TYPED_ENTRIES);
    const uint8_t t = fields.Digits(6, 1, 1, 2);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const bool pair = fields.DigitCount(TYPED_DATA_AT, 11) == 2;
    const bool zeros = pair && fields.ZeroRun(TYPED_DATA_AT, 2);
    if (n == 0) {
        if (t != 1 || !zeros) return HANDLER_BAD_INPUT;
        for (unsigned e = 1; e <= TYPED_ENTRIES; ++e) ClearTypedEntry(static_cast<uint8_t>(e));
        return HANDLER_OK;
    }
    if (t == 2) {
        *TypedValue(n) = 0;
        ReadBack check;
        kTypedDigits.DigitsOf(n).Store(fields, TYPED_DATA_AT, check);
        return check.Result();
    }
    if (!pair) return HANDLER_BAD_INPUT;
    const uint8_t v = fields.Digits(TYPED_DATA_AT, 2, 0, TYPED_VALUE_MAX);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    // Stored without a read-back.
    ClearTypedEntry(n);
    *TypedValue(n) = v;
    return HANDLER_OK;
}

uint8_t ShowTypedEntry(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 1, 1, TYPED_ENTRIES);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t v = *TypedValue(n);
    const uint8_t* digits = kTypedDigits.Entry(n);
    bool anyDigit = false;
    for (unsigned i = 0; i < kTypedDigits.layout.clearBytes; ++i) anyDigit = anyDigit || digits[i] != 0;
    ShowWriter out(line);
    if (v == 0 && anyDigit) {
        out.Digit(2);
        kTypedDigits.Show(out, n);
    } else {
        out.Digit(1);
        out.Number(v, 2, 10);
    }
    return HANDLER_OK;
}

// ---- Slot 207: coded triples in the week time table (command 699) ---------------------------
//
// 'AA,B,C-CC,DD,EE': A 00 names records 1-15, B 7 every day, C 0 every
// entry. The code goes into the low nibble of byte 4 of each entry; where D
// and E go depends on the code, and only the values the code has are
// written.

constexpr uint8_t WEEK_CODED_RECORDS = 15;
constexpr uint8_t WEEK_CODE_MAX = 12;
constexpr unsigned WEEK_CODE_BYTE = 4;
constexpr uint8_t WEEK_D_MAX = 6;
constexpr uint8_t WEEK_E_MAX = 14;
constexpr NibblePlace BYTE_5_LOW{1, LOW_NIBBLE};
constexpr NibblePlace BYTE_5_HIGH{1, HIGH_NIBBLE};
constexpr NibblePlace BYTE_6_LOW{2, LOW_NIBBLE};

constexpr TripleRule kWeekTriples[] = {
    {CodeSet({1, 4}), WEEK_E_MAX, TRIPLE_EMPTY, false, BYTE_5_LOW},
    {CodeSet({2, 3, 5, 6}), WEEK_E_MAX, WEEK_E_MAX, false, BYTE_5_LOW, BYTE_5_HIGH},
    {CodeSet({7, 8}), WEEK_D_MAX, TRIPLE_EMPTY, false, BYTE_6_LOW},
    {CodeSet({10, 12}), WEEK_D_MAX, WEEK_E_MAX, false, BYTE_6_LOW, BYTE_5_LOW},
    {CodeSet({0, 9, 11}), TRIPLE_EMPTY, TRIPLE_NOT_READ, false},
};

// First and last of a field where one value names all.
struct Span {
    uint8_t first, last;
};
Span AllOr(uint8_t v, uint8_t all, uint8_t first, uint8_t last) { return v == all ? Span{first, last} : Span{v, v}; }

uint8_t SetWeekCodedTriple(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 2, 0, WEEK_CODED_RECORDS);
    const uint8_t b = fields.Digits(7, 1, 0, WEEK_DAYS);
    const uint8_t c = fields.Digits(9, 1, 0, WEEK_ENTRIES);
    const CodedTriple t = ReadCodedTriple(fields, kWeekTriples, 11, 0, WEEK_CODE_MAX, 14, 17);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const Span records = AllOr(a, 0, 1, WEEK_CODED_RECORDS);
    const Span days = AllOr(b, WEEK_DAYS, 0, WEEK_DAYS - 1);
    const Span entries = AllOr(c, 0, 1, WEEK_ENTRIES);
    for (unsigned r = records.first; r <= records.last; ++r)
        for (unsigned d = days.first; d <= days.last; ++d)
            for (unsigned e = entries.first; e <= entries.last; ++e) {
                ReadBack check;
                StoreCodedTriple(WeekEntry(r, d, e) + WEEK_CODE_BYTE, t, check);
                if (check.Failed()) return HANDLER_MISMATCH;
            }
    return HANDLER_OK;
}

uint8_t ShowWeekCodedTriple(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 2, 1, WEEK_CODED_RECORDS);
    const uint8_t b = fields.Digits(7, 1, 0, WEEK_DAYS - 1);
    const uint8_t c = fields.Digits(9, 1, 1, WEEK_ENTRIES);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t* code = WeekEntry(a, b, c) + WEEK_CODE_BYTE;
    ShowWriter out(line);
    ShowCodedTriple(out, TripleRuleOf(kWeekTriples, GetLowNibble(code)), code);
    return HANDLER_OK;
}

// ---- Slot 208: dial-digit records (commands 9210, 9211) -------------------------------------
//
// 'A,B-ddd...': record A (1-3) of DialRecordTable18; 9210 keeps two runs of
// sixteen digits (B 1-2) in bytes 0-15, where "000" clears a run; 9211 two
// digits in byte 16 + (B-1).

constexpr uint8_t DIAL_RECORDS_18 = records::DialRecordTable18.Count();
constexpr size_t DIAL_RECORD_18_BYTES = records::DialRecordTable18.Size();

struct RecordDigits {
    uint8_t kind;
    DialDigitList list;  // the list of record 1
};

// The list of record 1 at `offset`; the list of the last record must fit as well.
constexpr DialDigitList RecordDigits18(size_t offset, const DialListLayout& layout) {
    DialListIn(DialRecordTable18, offset + size_t(DIAL_RECORDS_18 - 1) * DIAL_RECORD_18_BYTES, layout);
    return DialListIn(DialRecordTable18, offset, layout);
}

constinit const RecordDigits kRecordDigits[] = {
    {1,
     RecordDigits18(
         0, {.entries = 2, .entryBytes = 8, .digits = 16, .clearBytes = 8, .clearOne = 3, .clearAll = NO_CLEAR_FORM})},
    {2, RecordDigits18(16, {.entries = 2,
                            .entryBytes = 1,
                            .digits = 2,
                            .clearBytes = 1,
                            .clearOne = NO_CLEAR_FORM,
                            .clearAll = NO_CLEAR_FORM})},
};

struct RecordDigitsAddress {
    DialDigitList list;
    uint8_t b;
};

RecordDigitsAddress ReadRecordDigits(FieldReader& fields, const RecordDigits& row) {
    const uint8_t a = fields.Digits(4, 1, 1, DIAL_RECORDS_18);
    const uint8_t b = fields.Digits(6, 1, 1, 2);
    if (fields.Refused()) return {row.list, 0};
    return {row.list.StartingAt(row.list.first + size_t(a - 1u) * DIAL_RECORD_18_BYTES), b};
}

uint8_t SetDialRecord18(TerminalLine& line, const RecordDigits& row) {
    FieldReader fields(line);
    const RecordDigitsAddress at = ReadRecordDigits(fields, row);
    return at.list.Set(fields, at.b, 8);
}

uint8_t ShowDialRecord18(TerminalLine& line, const RecordDigits& row) {
    FieldReader fields(line);
    const RecordDigitsAddress at = ReadRecordDigits(fields, row);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    at.list.Show(out, at.b);
    return HANDLER_OK;
}

// ---- Slot 209: two triples of two-digit values (command 824) --------------------------------
//
// 'N-xx,yy,zz' (x 00-99, y 00-12, z 00-31) kept as typed, two digits a byte,
// in LooseOptionBytesH bytes 3(N-1) to 3(N-1)+2. Either no value is 00, all
// three are, or x alone.

constexpr unsigned BCD_VALUES = 3;
constexpr uint8_t kBcdHigh[BCD_VALUES] = {99, 12, 31};

uint8_t* BcdTriple(uint8_t n) { return AreaAddress(LooseOptionBytesH, 0) + BCD_VALUES * (n - 1u); }
unsigned BcdValueAt(unsigned i) { return 6 + 3 * i; }

uint8_t SetBcdTriple824(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 1, 1, 2);
    bool zero[BCD_VALUES];
    for (unsigned i = 0; i < BCD_VALUES; ++i) zero[i] = fields.Digits(BcdValueAt(i), 2, 0, kBcdHigh[i]) == 0;
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const bool none = !zero[0] && !zero[1] && !zero[2];
    const bool yAndZ = zero[1] && zero[2];
    if (!none && !(zero[0] && (yAndZ || (!zero[1] && !zero[2])))) return HANDLER_BAD_INPUT;
    uint8_t* bytes = BcdTriple(n);
    for (unsigned i = 0; i < BCD_VALUES; ++i) {
        const unsigned at = CommandTextPos(BcdValueAt(i));
        PackHexDigits(line, 2, at, bytes + i);
        if (VerifyHexDigits(line, 2, at, bytes + i) != 0) return HANDLER_MISMATCH;
    }
    return HANDLER_OK;
}

uint8_t ShowBcdTriple824(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 1, 1, 2);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    for (unsigned i = 0; i < BCD_VALUES; ++i) AppendHexDigits(out.Next(), 2, BcdTriple(n) + i);
    return HANDLER_OK;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {204, SetPortDigits4, ShowPortDigits4},
    {205, SetTableNibble9226, ShowTableNibble9226},
    {206, SetTypedEntry, ShowTypedEntry},
    {207, SetWeekCodedTriple, ShowWeekCodedTriple},
    {208, RunRowOfKind<kRecordDigits, SetDialRecord18>, RunRowOfKind<kRecordDigits, ShowDialRecord18>},
    {209, SetBcdTriple824, ShowBcdTriple824},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {9141, 204, 1, 0, 0}, {9226, 205, 1, 0, 0}, {422, 206, 0, 0, 0}, {699, 207, 0, 0, 0},
    {9210, 208, 1, 0, 0}, {9211, 208, 2, 0, 0}, {824, 209, 0, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots200Block, kSlots, kCommands);
