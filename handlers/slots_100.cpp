// Handler slots 100-109: version and status shows (slots 100 and 107), the
// dial-digit entries (slot 102), the week time table (slot 103), one-digit
// nibble options (slot 106), the short numbers (slot 108) and five flags
// (slot 109). No command selects slots 101 and 105.
#include <optional>

#include "engine/handler_registry.h"
#include "engine/line_buffers.h"
#include "engine/line_writer.h"
#include "engine/slot_queries.h"
#include "handlers/dial_digit_lists.h"
#include "handlers/group_slots.h"
#include "handlers/handler_frame.h"
#include "handlers/option_fields.h"
#include "handlers/week_time_table.h"

namespace {

using namespace option_rows;

// ---- Slot 100: version shows (004, 020, 003) -------------------------------------

constexpr uint8_t KIND_004 = 1;
constexpr uint8_t KIND_020 = 2;
constexpr uint8_t KIND_003 = 3;

constexpr uint8_t VERSION_TEXT_CHARS = 6;
constexpr uint8_t CARD_BUFFER_LAST = 33;  // the line buffer of items 03 and 07

// Exactly n characters: the text up to a 0 or 255 byte, then blanks.
void AppendPaddedText(TerminalLine& line, const uint8_t* text, uint8_t n) {
    uint8_t i = 0;
    for (; i < n && text[i] != 0 && text[i] != 0xFF; ++i) AppendLineChar(line, text[i]);
    for (; i < n; ++i) AppendLineChar(line, ' ');
}

// A two-byte copy read as a number, its first byte high.
uint16_t HighFirst(const uint8_t* two) { return static_cast<uint16_t>(two[0] << 8 | two[1]); }

// One copy from a unit-side buffer: its bytes and how many it yielded. Text
// copies start as "-" so that what the buffer does not hold shows as dashes.
struct UnitCopy {
    uint8_t bytes[8];
    uint8_t count;
};

using CopyFunction = uint8_t (*)(uint8_t* destination, uint8_t buffer);

UnitCopy CopyFrom(CopyFunction copy, uint8_t buffer, bool text) {
    UnitCopy c{};
    if (text)
        for (uint8_t& b : c.bytes) b = '-';
    c.count = copy(c.bytes, buffer);
    return c;
}

uint8_t CopyStatus2(uint8_t* destination, uint8_t) { return CopyStatusField2(destination); }
uint8_t CopyStatus6(uint8_t* destination, uint8_t) { return CopyStatusField6(destination); }

// How the two commands show a copy: 004 as a number, 003 as a text.
void AppendCopy(TerminalLine& line, bool text, const UnitCopy& c) {
    if (text)
        AppendPaddedText(line, c.bytes, VERSION_TEXT_CHARS);
    else
        AppendNumber(line, HighFirst(c.bytes), 4, 16);
}

// The card types whose line card answers from one of its two buffers, and the
// type that answers from both.
constexpr uint8_t kOneBufferCards[] = {2, 10, 11, 12, 15, 17, 20, 21, 26, 33};
constexpr uint8_t TWO_BUFFER_CARD = 19;

bool IsOneBufferCard(uint8_t t) {
    for (uint8_t c : kOneBufferCards)
        if (c == t) return true;
    return false;
}

// The item of a card slot: the line buffers after the slot's own number.
uint8_t ShowCardItem(TerminalLine& line, uint8_t item, bool text) {
    const uint8_t slot = MapItemToSlot(item);
    if (slot >= NO_SLOT) return HANDLER_BAD_INPUT;
    const uint8_t type = GetSlotCardType2(slot);
    const CopyFunction copy = text ? CopyLineBufferField8 : CopyLineBufferField2;
    const UnitCopy first = CopyFrom(copy, slot + 1, text);
    const UnitCopy second = CopyFrom(copy, slot + 2, text);
    if (IsOneBufferCard(type)) {
        if (first.count == 0 && second.count == 0) return HANDLER_BAD_INPUT;
        AppendCopy(ShowWriter(line).Next(), text, first.count != 0 ? first : second);
        return HANDLER_OK;
    }
    if (type == TWO_BUFFER_CARD) {
        if (first.count == 0 || second.count == 0) return HANDLER_BAD_INPUT;
        TerminalLine& shown = ShowWriter(line).Next();
        AppendCopy(shown, text, first);
        AppendLineChar(shown, ' ');
        AppendCopy(shown, text, second);
        return HANDLER_OK;
    }
    return HANDLER_BAD_INPUT;
}

// Items 03 and 07: gated by a UnitStatusBytes byte. 004 answers with nothing
// while the gate is closed; 003 refuses.
uint8_t ShowGatedItem(TerminalLine& line, uint8_t gate, CopyFunction copy, bool text) {
    if (AreaByte(UnitStatusBytes, gate) == 0) return text ? HANDLER_BAD_INPUT : HANDLER_OK;
    const UnitCopy c = CopyFrom(copy, CARD_BUFFER_LAST, text);
    if (c.count == 0) return HANDLER_BAD_INPUT;
    AppendCopy(ShowWriter(line).Next(), text, c);
    return HANDLER_OK;
}

// 004 items 00, 01, 02, 09, 98, 99: words of UnitVersionRecord.
constexpr struct {
    uint8_t item;
    uint8_t byte;
} kVersionWords[] = {{0, 4}, {1, 14}, {2, 16}, {9, 6}, {98, 0}, {99, 2}};
constexpr uint8_t VERSION_SUM_ITEM = 90;

uint16_t VersionWord(size_t byte) { return LoadWord(&AreaByte(UnitVersionRecord, byte)); }

uint8_t ShowVersionNumber(TerminalLine& line, uint8_t item) {
    for (const auto& w : kVersionWords) {
        if (w.item != item) continue;
        ShowWriter(line).Number(VersionWord(w.byte), 4, 16);
        return HANDLER_OK;
    }
    if (item == VERSION_SUM_ITEM) {
        ShowWriter(line).Number(static_cast<uint16_t>(VersionWord(0) + VersionWord(2)), 4, 16);
        return HANDLER_OK;
    }
    if (item == 3) return ShowGatedItem(line, 6, CopyStatus2, false);
    if (item == 7) return ShowGatedItem(line, 7, CopyLineBufferField2, false);
    return ShowCardItem(line, item, false);
}

// 003 items 00, 01, 90, 91: six-character texts.
constexpr struct {
    uint8_t item;
    const uint8_t* text;
} kVersionTexts[] = {
    {0, AreaAddress(VersionText00, 0)},
    {1, AreaAddress(UnitVersionRecord, 34)},
    {90, AreaAddress(VersionText90, 0)},
    {91, AreaAddress(UnitVersionRecord, 66)},
};

uint8_t ShowVersionText(TerminalLine& line, uint8_t item) {
    for (const auto& t : kVersionTexts) {
        if (t.item != item) continue;
        ShowWriter out(line);
        AppendPaddedText(out.Next(), t.text, VERSION_TEXT_CHARS);
        return HANDLER_OK;
    }
    if (item == 3) return ShowGatedItem(line, 6, CopyStatus6, true);
    if (item == 7) return ShowGatedItem(line, 7, CopyLineBufferField8, true);
    return ShowCardItem(line, item, true);
}

// 020: the terminal named by TerminalIndexTable byte 16 + 3(a-1).
uint8_t ShowTerminalLevel(TerminalLine& line, uint8_t a) {
    const TerminalLine* terminal = StoredTerminal(AreaByte(TerminalIndexTable, 16 + 3u * (a - 1u)));
    if (terminal == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Number(terminal->attributes[5] & 0x0F, 1, 10);
    return HANDLER_OK;
}

uint8_t ShowVersionInfo(TerminalLine& line) {
    const uint8_t kind = RunningCommand().subKind;
    FieldReader fields(line);
    switch (kind) {
        case KIND_004: {
            const uint8_t item = fields.Digits(4, 2, 0, 99);
            return fields.Refused() ? HANDLER_BAD_INPUT : ShowVersionNumber(line, item);
        }
        case KIND_003: {
            const uint8_t item = fields.Digits(4, 2, 0, 91);
            return fields.Refused() ? HANDLER_BAD_INPUT : ShowVersionText(line, item);
        }
        case KIND_020: {
            const uint8_t a = fields.Digits(4, 2, 1, 10);
            return fields.Refused() ? HANDLER_BAD_INPUT : ShowTerminalLevel(line, a);
        }
        default: return HANDLER_BAD_INPUT;
    }
}

// ---- Slot 102: dial-digit entries ----------------------------------------------

constexpr uint8_t KIND_089 = 6;

struct DialEntryCommand {
    uint8_t kind;
    uint8_t entryDigits;  // the entry number at position 4
    uint8_t dataAt;       // where the dial number starts
    DialDigitList list;
};

constinit const DialEntryCommand kDialEntries[] = {
    // 142: five zeros clear an entry, "0" the whole table.
    {1, 2, 7, DialListOf(records::DialEntryTable64, 0, {.digits = 10, .clearBytes = 8, .clearOne = 5, .clearAll = 1})},
    // 168: five zeros clear an entry and the whole table.
    {3, 2, 7,
     DialListIn(DialEntryTable32A, 4,  // 4 bytes, then 32 entries of 6 bytes
                {.entries = 32, .entryBytes = 6, .digits = 12, .clearBytes = 6, .clearOne = 5, .clearAll = 5})},
    // 035: "0" clears an entry; there is no entry 0.
    {4, 1, 6,
     DialListIn(DialEntryTable3, 4,
                {.entries = 3, .entryBytes = 8, .digits = 16, .clearBytes = 8, .clearAll = NO_CLEAR_FORM})},
    // 9308: six zeros clear an entry and the whole table.
    {5, 2, 7, DialListOf(records::DialEntryTable16, 0, {.digits = 16, .clearBytes = 8, .clearOne = 6, .clearAll = 6})},
    // 089: a port in byte 8 and a dial number in bytes 0-7 of the 12-byte
    // records from byte 128; both cleared together when neither is typed.
    {KIND_089, 2, 11,
     DialListIn(AddressSettingsB, 128,
                {.entries = 60,
                 .entryBytes = 12,
                 .digits = 16,
                 .clearBytes = 9,
                 .clearOne = CLEAR_WHEN_EMPTY,
                 .clearAll = CLEAR_WHEN_EMPTY})},
    // 423 and 371: "0" clears an entry and the whole table.
    {7, 2, 7, DialListOf(records::DialEntryTable80, 0, {.digits = 16, .clearBytes = 8})},
    {8, 2, 7, DialListOf(records::DialEntryTable32B, 0, {.digits = 12, .clearBytes = 6})},
};

constexpr unsigned PORT_089_AT = 7;
constexpr size_t PORT_089_BYTE = 8;

// 089: the port and the dial number are typed both or neither.
uint8_t SetPortDialEntry(FieldReader& fields, const DialEntryCommand& row, uint8_t e) {
    const PositionIndex position = fields.Position(ParsePositionCodeChecked, PORT_089_AT);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    if ((position == 0) != fields.IsBlank(row.dataAt)) return HANDLER_BAD_INPUT;
    if (const std::optional<uint8_t> answer = row.list.AnswerUnlessStore(fields, e, row.dataAt)) return *answer;

    uint8_t* port = row.list.Entry(e) + PORT_089_BYTE;
    *port = PositionIndexToPort(position);
    if (*port != PositionIndexToPort(position)) return HANDLER_MISMATCH;
    ReadBack check;
    row.list.DigitsOf(e).Store(fields, row.dataAt, check);
    return check.Result();
}

uint8_t SetDialEntry(TerminalLine& line) {
    const DialEntryCommand* row = RowOfKind(kDialEntries);
    if (row == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const uint8_t e = fields.Digits(4, row->entryDigits, 0, row->list.layout.entries);
    if (row->kind == KIND_089) return SetPortDialEntry(fields, *row, e);
    return row->list.Set(fields, e, row->dataAt);
}

uint8_t ShowDialEntry(TerminalLine& line) {
    const DialEntryCommand* row = RowOfKind(kDialEntries);
    if (row == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const uint8_t e = fields.Digits(4, row->entryDigits, 1, row->list.layout.entries);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    if (row->kind == KIND_089) out.Port(row->list.Entry(e)[PORT_089_BYTE]);
    row->list.Show(out, e);
    return HANDLER_OK;
}

// ---- Slot 103: the week time table (command 698) ----------------------------------
//
// 698=GG,D,E-HHMM,HHMM: entry E (1-4) of day D (0-6) of record GG (1-15, 99
// for record 16) at 224r + 32d + 8(E-1); bytes 0-3 the start minute and hour
// and the end minute and hour in BCD. GG 00 names every record, D 7 every
// day, E 0 (only in a clear) every entry.

constexpr uint8_t WEEK_RECORDS = 16;
constexpr uint8_t WEEK_GROUP_99 = 99;
constexpr unsigned FIRST_TIME_AT = 11;
constexpr unsigned SECOND_TIME_AT = 16;

// The record and day of GG and D; a show takes no "every" form.
struct WeekAddress {
    uint8_t firstRecord, lastRecord, firstDay, lastDay;
};

bool ReadWeekAddress(FieldReader& fields, bool set, WeekAddress& out, uint8_t& e) {
    const uint8_t g = fields.Digits(4, 2, set ? 0 : 1, WEEK_GROUP_99);
    const uint8_t d = fields.Digits(7, 1, 0, set ? WEEK_DAYS : WEEK_DAYS - 1);
    e = fields.Digits(9, 1, set ? 0 : 1, WEEK_ENTRIES);
    if (fields.Refused()) return false;
    if (g > 15 && g != WEEK_GROUP_99) return false;
    const uint8_t r = g == WEEK_GROUP_99 ? WEEK_RECORDS : g;
    out.firstRecord = r == 0 ? 1 : r;
    out.lastRecord = r == 0 ? WEEK_RECORDS : r;
    out.firstDay = d == WEEK_DAYS ? 0 : d;
    out.lastDay = d == WEEK_DAYS ? WEEK_DAYS - 1 : d;
    return true;
}

// The four BCD digits of a time (hours, minutes) at a position, checked one
// by one.
struct WeekTime {
    uint8_t h1, h2, m1, m2;
    unsigned Hours() const { return 10u * h1 + h2; }
    unsigned Minutes() const { return 10u * m1 + m2; }
    unsigned Value() const { return 60u * Hours() + Minutes(); }
};

WeekTime ReadWeekTime(FieldReader& fields, unsigned p) {
    return {fields.Digits(p, 1, 0, 2), fields.Digits(p + 1, 1, 0, 9), fields.Digits(p + 2, 1, 0, 5),
            fields.Digits(p + 3, 1, 0, 9)};
}

uint8_t SetWeekTime(TerminalLine& line) {
    FieldReader fields(line);
    WeekAddress at{};
    uint8_t e = 0;
    if (!ReadWeekAddress(fields, true, at, e)) return HANDLER_BAD_INPUT;

    // The first time typed as "00": clear.
    if (fields.CharAt(FIRST_TIME_AT) == '0' && fields.CharAt(FIRST_TIME_AT + 1) == '0' &&
        fields.IsBlank(FIRST_TIME_AT + 2)) {
        for (unsigned r = at.firstRecord; r <= at.lastRecord; ++r)
            for (unsigned d = at.firstDay; d <= at.lastDay; ++d)
                for (unsigned n = e == 0 ? 1 : e; n <= (e == 0 ? WEEK_ENTRIES : e); ++n)
                    for (unsigned i = 0; i < 4; ++i) WeekEntry(r, d, n)[i] = 0;
        return HANDLER_OK;
    }
    if (e == 0) return HANDLER_BAD_INPUT;
    const WeekTime start = ReadWeekTime(fields, FIRST_TIME_AT);
    const WeekTime end = ReadWeekTime(fields, SECOND_TIME_AT);
    if (fields.Refused() || end.Value() < start.Value()) return HANDLER_BAD_INPUT;
    // Only 24:00 lies past 23:59, and only as the end (which also admits a start of 24:00).
    const bool endsAtMidnight = end.Hours() == 24 && end.Minutes() == 0;
    if ((start.Hours() > 23 || end.Hours() > 23) && !endsAtMidnight) return HANDLER_BAD_INPUT;

    const uint8_t bytes[4] = {static_cast<uint8_t>(start.m1 << 4 | start.m2),
                              static_cast<uint8_t>(start.h1 << 4 | start.h2),
                              static_cast<uint8_t>(end.m1 << 4 | end.m2), static_cast<uint8_t>(end.h1 << 4 | end.h2)};
    for (unsigned r = at.firstRecord; r <= at.lastRecord; ++r)
        for (unsigned d = at.firstDay; d <= at.lastDay; ++d) {
            uint8_t* entry = WeekEntry(r, d, e);
            for (unsigned i = 0; i < 4; ++i) entry[i] = bytes[i];
            for (unsigned i = 0; i < 4; ++i)
                if (entry[i] != bytes[i]) return HANDLER_MISMATCH;
        }
    return HANDLER_OK;
}

uint8_t ShowWeekTime(TerminalLine& line) {
    FieldReader fields(line);
    WeekAddress at{};
    uint8_t e = 0;
    if (!ReadWeekAddress(fields, false, at, e)) return HANDLER_BAD_INPUT;
    const uint8_t* entry = WeekEntry(at.firstRecord, at.firstDay, e);
    ShowWriter out(line);
    // Start hour, start minute, then end hour, end minute: one digit a nibble.
    for (const unsigned pair : {0u, 2u}) {
        TerminalLine& text = out.Next();
        for (const unsigned i : {pair + 1, pair}) {
            AppendLineChar(text, HexDigitChar(entry[i] >> 4));
            AppendLineChar(text, HexDigitChar(entry[i] & 0x0F));
        }
    }
    return HANDLER_OK;
}

// ---- Slot 104: the value slots of the groups (653, 652) ----------------------------
//
// gg,ss-vv: value v in slot s of group g, in GroupMemberTableC (653, values
// 1-96) or GroupMemberTableB (652, values 1-15). A value stands in one slot
// of a group only, and the slot in no other slot table; s = 0 with v = 0
// empties the group's record of the command's table.

struct GroupValueTable {
    uint8_t kind;
    GroupSlotTable table;
    uint8_t lastValue;
};

constexpr GroupValueTable kGroupValueTables[] = {
    {1, GroupSlotTable::VALUES_C, 96},  // 653
    {2, GroupSlotTable::VALUES_B, 15},  // 652
};

uint8_t SetGroupSlotValue(TerminalLine& line) {
    const GroupValueTable* row = RowOfKind(kGroupValueTables);
    if (row == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    GroupSlotAddress at{};
    if (!ReadGroupSlot(fields, GROUP_SLOT_COUNT, row->lastValue, at)) return HANDLER_BAD_INPUT;
    uint8_t* slots = GroupSlotRecord(row->table, at.g);
    if (at.s == 0) return ClearGroupRecord(slots, GROUP_SLOT_COUNT);
    if (at.v != 0) {
        for (unsigned k = 0; k < GROUP_SLOT_COUNT; ++k)
            if (slots[k] == at.v) slots[k] = 0;
        TakeSlotOutOfOtherTables(at.g, at.s, row->table);
    }
    ReadBack check;
    check.Expect(StoreField(WHOLE_BYTE, slots + at.s - 1, at.v));
    return check.Result();
}

uint8_t ShowGroupSlotValue(TerminalLine& line) {
    const GroupValueTable* row = RowOfKind(kGroupValueTables);
    return row != nullptr ? ShowGroupSlotByte(line, row->table, GROUP_SLOT_COUNT) : HANDLER_BAD_INPUT;
}

// ---- end of slot 104 ----------------------------------------------------------------

// ---- Slot 106: one-digit nibble options ----------------------------------------

constexpr TypedField DIGIT_0_8 = At(4, 1, 0, 8);
constexpr TypedField DIGIT_0_7 = At(4, 1, 0, 7);

constinit const OptionFieldCommand kNibbleDigits[] = {
    {0, {}, nullptr, 1, {Field(DIGIT_0_8, IndexedBytes(OptionBlock055, 15), LOW_NIBBLE)}},           // 047
    {1, {}, nullptr, 1, {Field(DIGIT_0_8, IndexedBytes(OptionBlock055, 15), HIGH_NIBBLE)}},          // 074
    {2, {}, nullptr, 1, {Field(DIGIT_0_8, IndexedBytes(OptionBlock055, 17), HIGH_NIBBLE)}},          // 075
    {3, {}, nullptr, 1, {Field(DIGIT_0_7, IndexedBytes(OptionBlock130, 0), HIGH_NIBBLE)}},           // 076
    {4, {}, nullptr, 1, {Field(DIGIT_0_7, IndexedBytes(OptionArea9214, 0), LOW_NIBBLE)}},            // 9214
    {5, {}, nullptr, 1, {Field(DIGIT_0_7, IndexedBytes(OptionArea9214, 0), HIGH_NIBBLE)}},           // 9215
    {6, {}, nullptr, 1, {Field(DIGIT_0_8, IndexedBytes(LooseOptionBytesF, 40), LOW_NIBBLE)}},        // 350
    {7, {}, nullptr, 1, {Field(At(4, 1, 1, 8), IndexedBytes(AddressSettingsB, 115), HIGH_NIBBLE)}},  // 9440
};

// ---- Slot 107: unit status shows (006, 021, 9410, 697) ---------------------------

uint8_t ShowUnitStatus(TerminalLine& line) {
    ShowWriter out(line);
    switch (RunningCommand().subKind) {
        case 1: out.Number32(LoadDword(&AreaByte(OptionBlock122, 68)), 8, 16); return HANDLER_OK;
        case 2:
            out.Digit(AreaByte(LoadedFlag021, 0) == 0 ? 1 : (AreaByte(LoadedValue021, 0) >> 4) & 1);
            return HANDLER_OK;
        case 5: out.Digit(AreaByte(LoadedValue9410, 0)); return HANDLER_OK;
        case 6: out.Digit(GetBits76(&AreaByte(OptionBlock080, 481))); return HANDLER_OK;
        default: return HANDLER_BAD_INPUT;
    }
}

// ---- Slot 108: short numbers (command 9306) ---------------------------------------
//
// 9306=a-dddd: four dial digits in entry a (1-8) of OptionBlock040 bytes
// 38-53; five zeros clear the entry, any other five digits are refused.

constinit const DialDigitList kShortNumbers = DialListIn(OptionBlock040, 38,
                                                         {.entries = 8,
                                                          .entryBytes = 2,
                                                          .digits = 4,
                                                          .clearBytes = 2,
                                                          .clearOne = 5,
                                                          .clearAll = NO_CLEAR_FORM,
                                                          .clearReadBack = false});
constexpr unsigned SHORT_NUMBER_AT = 6;

uint8_t SetShortNumber(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 1, 1, kShortNumbers.layout.entries);
    if (!fields.Refused() && fields.DigitCount(SHORT_NUMBER_AT, 5) == 5 && !fields.ZeroRun(SHORT_NUMBER_AT, 5))
        fields.Refuse();
    return kShortNumbers.Set(fields, a, SHORT_NUMBER_AT);
}

uint8_t ShowShortNumber(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 1, 1, kShortNumbers.layout.entries);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    kShortNumbers.Show(out, a);
    return HANDLER_OK;
}

// ---- Slot 109: five flags (command 9334) ----------------------------------------
//
// 9334=a,b,c,d,e: bits 4, 5, 6 of OptionBlock020 byte 12 and bits 6, 7 of
// byte 28.

constinit const OptionFieldCommand kFiveFlags[] = {
    {.kind = 0,
     .valueCount = 5,
     .values = {Flag(At(4, 1, 0, 1), IndexedBytes(OptionBlock020, 12), 0x10),
                Flag(At(6, 1, 0, 1), IndexedBytes(OptionBlock020, 12), 0x20),
                Flag(At(8, 1, 0, 1), IndexedBytes(OptionBlock020, 12), 0x40),
                Flag(At(10, 1, 0, 1), IndexedBytes(OptionBlock020, 28), 0x40),
                Flag(At(12, 1, 0, 1), IndexedBytes(OptionBlock020, 28), 0x80)}},
};

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {100, nullptr, ShowVersionInfo},
    {102, SetDialEntry, ShowDialEntry},
    {103, SetWeekTime, ShowWeekTime},
    {104, SetGroupSlotValue, ShowGroupSlotValue},  // slot 104
    {106, RunRowOfKind<kNibbleDigits, SetOptionFields>, RunRowOfKind<kNibbleDigits, ShowOptionFields>},
    {107, nullptr, ShowUnitStatus},
    {108, SetShortNumber, ShowShortNumber},
    {109, RunRowOfKind<kFiveFlags, SetOptionFields>, RunRowOfKind<kFiveFlags, ShowOptionFields>},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {4, 100, KIND_004, 0, 0},
    {20, 100, KIND_020, 0, 0},
    {3, 100, KIND_003, 0, 0},
    {142, 102, 1, 0, 0},
    {168, 102, 3, 0, 0},
    {35, 102, 4, 0, 0},
    {9308, 102, 5, 0, 0},
    {89, 102, KIND_089, 0, 0},
    {423, 102, 7, 0, 0},
    {371, 102, 8, 0, 0},
    {698, 103, 0, 0, 0},
    {47, 106, 0, 0, 0},
    {74, 106, 1, 0, 0},
    {75, 106, 2, 0, 0},
    {76, 106, 3, 0, 0},
    {9214, 106, 4, 0, 0},
    {9215, 106, 5, 0, 0},
    {350, 106, 6, 0, 0},
    {9440, 106, 7, 0, 0},
    {6, 107, 1, 0, 0},
    {21, 107, 2, 0, 0},
    {9410, 107, 5, 0, 0},
    {697, 107, 6, 0, 0},
    {9306, 108, 0, 0, 0},
    {9334, 109, 0, 0, 0},
    // slot 104
    {653, 104, 1, 0, 0},
    {652, 104, 2, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots100Block, kSlots, kCommands);
