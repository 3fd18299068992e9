// Handler slots 50-59: a value pair per group and item (slot 50), day and
// time (52), dial-number tables (53), a four-digit number (54), an entry of
// a list of eight ports (55), one port (56), coded dial entries (57) and
// dial number pairs (58). No command selects slots 51 and 59.
#include <cstddef>
#include <optional>

#include "engine/handler_registry.h"
#include "handlers/dial_digit_lists.h"
#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"

namespace {

// ==== Slots 50, 52, 53, 57, 58: value pairs, day and time, dial-number tables ====

// ---- Slot 50: a value pair per group and item (9320, 9322, 9324, 9326) ----------
//
// NNNN=gg,j-vvv,www: table s (the subKind, 1-4) of DataBlock028 holds the
// first value, the same byte of DataBlock029 the second; group g (1-15), item
// j (1-3) at 60(s-1) + 4(g-1) + j.

constexpr uint8_t VALUE_PAIR_TABLES = 4;

// The byte offset of the addressed pair, or nothing read when a field is bad.
size_t ValuePairOffset(FieldReader& fields) {
    const uint8_t s = RunningCommand().subKind;
    const uint8_t g = fields.Digits(4, 2, 1, 15);
    const uint8_t j = fields.Digits(7, 1, 1, 3);
    if (s < 1 || s > VALUE_PAIR_TABLES) fields.Refuse();
    if (fields.Refused()) return 0;
    return 60u * (s - 1u) + 4u * (g - 1u) + j;
}

uint8_t SetGroupValuePair(TerminalLine& line) {
    FieldReader fields(line);
    const size_t at = ValuePairOffset(fields);
    const uint16_t first = fields.Digits16(9, 3, 0, 255);
    const uint16_t second = fields.Digits16(13, 3, 0, 255);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreField(WHOLE_BYTE, &AreaByte(DataBlock028, at), static_cast<uint8_t>(first)));
    check.Expect(StoreField(WHOLE_BYTE, &AreaByte(DataBlock029, at), static_cast<uint8_t>(second)));
    return check.Result();
}

uint8_t ShowGroupValuePair(TerminalLine& line) {
    FieldReader fields(line);
    const size_t at = ValuePairOffset(fields);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    out.Number(AreaByte(DataBlock028, at), 3, 10);
    out.Number(AreaByte(DataBlock029, at), 3, 10);
    return HANDLER_OK;
}

// ---- Slot 52: day and time (9311) ------------------------------------------------
//
// 9311=dd,hh,mm: OptionBlock020 bytes 24 (day 0-28), 23 (hour), 22 (minute).
// Day 00 with no hour clears all three.

constexpr size_t DAY_TIME_MINUTE = 22;
constexpr size_t DAY_TIME_HOUR = 23;
constexpr size_t DAY_TIME_DAY = 24;

uint8_t SetDayTime(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t day = fields.Digits(4, 2, 0, 28);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ReadBack check;
    if (day == 0 && fields.IsBlank(7)) {
        for (size_t b : {DAY_TIME_MINUTE, DAY_TIME_HOUR, DAY_TIME_DAY})
            check.Expect(StoreField(WHOLE_BYTE, &AreaByte(OptionBlock020, b), 0));
        return check.Result();
    }
    const uint8_t hour = fields.Digits(7, 2, 0, 23);
    const uint8_t minute = fields.Digits(10, 2, 0, 59);
    if (day == 0 || fields.Refused()) return HANDLER_BAD_INPUT;
    check.Expect(StoreField(WHOLE_BYTE, &AreaByte(OptionBlock020, DAY_TIME_MINUTE), minute));
    check.Expect(StoreField(WHOLE_BYTE, &AreaByte(OptionBlock020, DAY_TIME_HOUR), hour));
    check.Expect(StoreField(WHOLE_BYTE, &AreaByte(OptionBlock020, DAY_TIME_DAY), day));
    return check.Result();
}

uint8_t ShowDayTime(TerminalLine& line) {
    ShowWriter out(line);
    const uint8_t day = AreaByte(OptionBlock020, DAY_TIME_DAY);
    out.Number(day, 2, 10);
    if (day != 0) {
        out.Number(AreaByte(OptionBlock020, DAY_TIME_HOUR), 2, 10);
        out.Number(AreaByte(OptionBlock020, DAY_TIME_MINUTE), 2, 10);
    }
    return HANDLER_OK;
}

// ---- Slot 53: dial-number tables (141, 103, 162) ---------------------------------
//
// NNN=ee-d...: entry ee (1 up to the table's last) at record ee-1; "0"
// clears one entry, or with entry 00 the whole table, without a read-back.

constinit const DialDigitList kDialTables[] = {
    // 141, 103, 162: subKinds 1, 2, 3.
    DialListOf(records::DataBlock012, 0,
               {.digits = 10, .clearBytes = 5, .leadingZeroRefused = true, .clearReadBack = false}),
    DialListOf(records::DataBlock093, 0, {.digits = 16, .clearBytes = 8, .clearReadBack = false}),
    DialListOf(records::DataBlock086, 0,
               {.digits = 5, .clearBytes = 3, .leadingZeroRefused = true, .clearReadBack = false}),
};

// List n - 1 of a table of lists for the running command's subKind n, or
// nullptr past the table.
template <size_t N>
const DialDigitList* ListOfRunningKind(const DialDigitList (&lists)[N]) {
    const uint8_t kind = RunningCommand().subKind;
    return kind >= 1 && kind <= N ? &lists[kind - 1] : nullptr;
}

uint8_t SetDialTableEntry(TerminalLine& line) {
    const DialDigitList* list = ListOfRunningKind(kDialTables);
    if (list == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const uint8_t e = fields.Digits(4, 2, 0, list->layout.entries);
    return list->Set(fields, e, 7);
}

uint8_t ShowDialTableEntry(TerminalLine& line) {
    const DialDigitList* list = ListOfRunningKind(kDialTables);
    if (list == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const uint8_t e = fields.Digits(4, 2, 1, list->layout.entries);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    list->Show(out, e);
    return HANDLER_OK;
}

// ---- Slot 57: coded dial entries (9321, 9323, 9325, 9327) -------------------------
//
// NNNN=eee-vv,dddddd: entry e (1-200) of table s (the subKind, 1-4) of
// DataBlock027 at 800(s-1) + 4(e-1): six dial digits in bytes 0-2 and the
// value 1-15 in byte 3. Value 00 with no digits clears the entry, or with
// entry 000 the whole table.

constexpr uint8_t CODED_ENTRIES = 200;
constexpr DialListLayout kCodedLayout{.entries = CODED_ENTRIES,
                                      .entryBytes = 4,
                                      .digits = 6,
                                      .clearBytes = 4,
                                      .clearOne = CLEAR_WHEN_EMPTY,
                                      .clearAll = CLEAR_WHEN_EMPTY};
constinit const DialDigitList kCodedTables[] = {
    DialListIn(DataBlock027, 0, kCodedLayout),
    DialListIn(DataBlock027, 800, kCodedLayout),
    DialListIn(DataBlock027, 1600, kCodedLayout),
    DialListIn(DataBlock027, 2400, kCodedLayout),
};
constexpr unsigned CODED_DIGITS_AT = 11;
constexpr size_t CODED_VALUE_BYTE = 3;

uint8_t SetCodedDialEntry(TerminalLine& line) {
    const DialDigitList* list = ListOfRunningKind(kCodedTables);
    if (list == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const uint16_t e = fields.Digits16(4, 3, 0, CODED_ENTRIES);
    const uint8_t value = fields.Digits(8, 2, 0, 15);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    // Value 00 goes with no digits (a clear), any other value with digits.
    if ((value == 0) != fields.IsBlank(CODED_DIGITS_AT)) return HANDLER_BAD_INPUT;
    const uint8_t entry = static_cast<uint8_t>(e);
    if (const std::optional<uint8_t> answer = list->AnswerUnlessStore(fields, entry, CODED_DIGITS_AT)) return *answer;
    uint8_t* valueByte = list->Entry(entry) + CODED_VALUE_BYTE;
    *valueByte = value;
    ReadBack check;
    list->DigitsOf(entry).Store(fields, CODED_DIGITS_AT, check);
    check.Expect(*valueByte == value);
    return check.Result();
}

uint8_t ShowCodedDialEntry(TerminalLine& line) {
    const DialDigitList* list = ListOfRunningKind(kCodedTables);
    if (list == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const uint16_t e = fields.Digits16(4, 3, 1, CODED_ENTRIES);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t entry = static_cast<uint8_t>(e);
    ShowWriter out(line);
    out.Number(list->Entry(entry)[CODED_VALUE_BYTE], 2, 10);
    list->Show(out, entry);
    return HANDLER_OK;
}

// ---- Slot 58: dial number pairs (361) --------------------------------------------
//
// 361=aa,s-d...: record a (1-96) of DialPairTable96 holds the first number in
// bytes 0-5 and the second in bytes 6-11, eleven digits each. Five zeros
// clear: with s = 1 the whole record (with a = 00 every record), with s = 2
// the second number only. A second number needs a first. No clear is read
// back.

constinit const DialDigitList kDialPairs[] = {
    DialListOf(records::DialPairTable96, 0,
               {.digits = 11, .clearBytes = 12, .clearOne = 5, .clearAll = 5, .clearReadBack = false}),
    DialListOf(records::DialPairTable96, 6,
               {.digits = 11, .clearBytes = 6, .clearOne = 5, .clearAll = NO_CLEAR_FORM, .clearReadBack = false}),
};
constexpr unsigned PAIR_DIGITS_AT = 9;

uint8_t SetDialPair(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 2, 0, 96);
    const uint8_t s = fields.Digits(7, 1, 1, 2);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const DialDigitList& list = kDialPairs[s - 1];
    if (const std::optional<uint8_t> answer = list.AnswerUnlessStore(fields, a, PAIR_DIGITS_AT)) return *answer;
    if (s == 2 && kDialPairs[0].Entry(a)[0] == 0) return HANDLER_BAD_INPUT;
    ReadBack check;
    list.DigitsOf(a).Store(fields, PAIR_DIGITS_AT, check);
    return check.Result();
}

uint8_t ShowDialPair(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t a = fields.Digits(4, 2, 1, 96);
    const uint8_t s = fields.Digits(7, 1, 1, 2);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    kDialPairs[s - 1].Show(out, a);
    return HANDLER_OK;
}

// ==== Slot 54: a four-digit number (command 9314) ===================================
//
// 9314=nnnn: 0000-9999, held in OptionBlock020 bytes 6-7 (low byte first) and
// shown as exactly four digits.

constexpr uint8_t FOUR_DIGITS = 4;

uint8_t SetFourDigitNumber(TerminalLine& line) {
    FieldReader fields(line);
    const uint16_t value = fields.Digits16(4, FOUR_DIGITS, 0, 9999);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    uint8_t* word = &AreaByte(OptionBlock020, 6);
    StoreWord(value, word);
    ReadBack check;
    check.Expect(LoadWord(word) == value);
    return check.Result();
}

uint8_t ShowFourDigitNumber(TerminalLine& line) {
    ShowWriter(line).Number(LoadWord(&AreaByte(OptionBlock020, 6)), FOUR_DIGITS, 10);
    return HANDLER_OK;
}

// ---- Slot 55: an entry of a list of eight ports (commands 335, 098) ---------------
//
// NNN=e-PPP: entry e (1-8) of OptionBlock003 bytes 34-41 (335) or
// OptionBlock080 bytes 0-7 (098). 335 with entry 0 and "000" empties its list.

constexpr unsigned PORT_LIST_ENTRIES = 8;

struct PortListKind {
    uint8_t kind;
    uint8_t lowestEntry;  // of a set
    PositionIndex (*parser)(const TerminalLine&, unsigned);
    PortNumber (*map)(PositionIndex);
    uint8_t* entries;
};

constinit const PortListKind kPortLists[] = {
    {1, 0, ParsePositionCodeChecked, PositionIndexToPort, AreaAddress(OptionBlock003, 34)},
    {2, 1, ParsePositionCode12Short, LowPositionIndexToPort, AreaAddress(OptionBlock080, 0)},
};

uint8_t SetPortList(TerminalLine& line) {
    const PortListKind* list = RowOfKind(kPortLists);
    if (list == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const uint8_t entry = fields.Digits(4, 1, list->lowestEntry, PORT_LIST_ENTRIES);
    const PositionIndex position = fields.Position(list->parser, 6);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const PortNumber port = list->map(position);
    ReadBack check;
    if (entry == 0) {
        if (position != 0) return HANDLER_BAD_INPUT;
        for (unsigned e = 0; e < PORT_LIST_ENTRIES && !check.Failed(); ++e) {
            list->entries[e] = 0;
            check.Expect(list->entries[e] == 0);
        }
        return check.Result();
    }
    list->entries[entry - 1] = port;
    check.Expect(list->entries[entry - 1] == port);
    return check.Result();
}

uint8_t ShowPortList(TerminalLine& line) {
    const PortListKind* list = RowOfKind(kPortLists);
    if (list == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const uint8_t entry = fields.Digits(4, 1, 1, PORT_LIST_ENTRIES);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Port(list->entries[entry - 1]);
    return HANDLER_OK;
}

// ---- Slot 56: one port (command 850) -----------------------------------------------
//
// 850=PPP: OptionBlock055 byte 6.

uint8_t SetSinglePort(TerminalLine& line) {
    FieldReader fields(line);
    const PositionIndex position = fields.Position(ParsePositionCode12, 4);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const PortNumber port = LowPositionIndexToPort(position);
    uint8_t& byte = AreaByte(OptionBlock055, 6);
    byte = port;
    ReadBack check;
    check.Expect(byte == port);
    return check.Result();
}

uint8_t ShowSinglePort(TerminalLine& line) {
    ShowWriter(line).Port(AreaByte(OptionBlock055, 6));
    return HANDLER_OK;
}

// ==== Registration ====================================================================

constexpr HandlerSlotEntry kSlots[] = {
    // Slots 50, 52, 53, 57, 58.
    {50, SetGroupValuePair, ShowGroupValuePair},
    {52, SetDayTime, ShowDayTime},
    {53, SetDialTableEntry, ShowDialTableEntry},
    {57, SetCodedDialEntry, ShowCodedDialEntry},
    {58, SetDialPair, ShowDialPair},
    // Slot 54.
    {54, SetFourDigitNumber, ShowFourDigitNumber},
    // Port lists and single ports
    {55, SetPortList, ShowPortList},
    {56, SetSinglePort, ShowSinglePort},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    // Slots 50, 52, 53, 57, 58.
    {9320, 50, 1, 0, 0},
    {9322, 50, 2, 0, 0},
    {9324, 50, 3, 0, 0},
    {9326, 50, 4, 0, 0},
    {9311, 52, 0, 0, 0},
    {141, 53, 1, 0, 0},
    {103, 53, 2, 0, 0},
    {162, 53, 3, 0, 0},
    {9321, 57, 1, 0, 0},
    {9323, 57, 2, 0, 0},
    {9325, 57, 3, 0, 0},
    {9327, 57, 4, 0, 0},
    {361, 58, 0, 0, 0},
    // Slot 54.
    {9314, 54, 0, 0, 0},
    // Port lists and single ports
    {335, 55, 1, 0, 0},
    {98, 55, 2, 0, 0},
    {850, 56, 0, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots50Block, kSlots, kCommands);
