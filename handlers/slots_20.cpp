// Handler slots 20-29: a digit or ten, the owner of a number, a line or a
// dial number, the four destination records of OptionBlock080 and small
// levels. No command selects slots 20, 25 and 27.
#include <span>

#include "engine/handler_registry.h"
#include "handlers/handler_frame.h"

namespace {

// ---- Slot 21: a digit 1-9, ten, or zero in a low nibble (commands 505, 507) ------
//
// NNN=d: "1"-"9" store 1-9 and "0" stores 10; "00" stores 0; any other two
// digits are refused.

constexpr uint8_t DIGIT_TEN = 10;

uint8_t* DigitOrTenByte() {
    switch (RunningCommand().subKind) {
        case 2: return &AreaByte(OptionBlock018, 0);
        case 3: return &AreaByte(OptionBlock018, 8);
        default: return nullptr;
    }
}

uint8_t SetDigitOrTen(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t value = FIELD_INVALID8;
    if (fields.ZeroRun(4, 2)) {
        value = 0;
    } else if (fields.DigitCount(4, 2) == 1) {
        const uint8_t digit = fields.Digits(4, 1, 0, 9);
        value = digit == 0 ? DIGIT_TEN : digit;
    }
    uint8_t* byte = DigitOrTenByte();
    if (value == FIELD_INVALID8 || byte == nullptr) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreField(LOW_NIBBLE, byte, value));
    return check.Result();
}

uint8_t ShowDigitOrTen(TerminalLine& line) {
    const uint8_t* byte = DigitOrTenByte();
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    const uint8_t value = GetLowNibble(byte);
    ShowWriter out(line);
    if (value == 0) {
        out.Number(0, 2, 10);
    } else {
        out.Digit(value == DIGIT_TEN ? 0 : value);
    }
    return HANDLER_OK;
}

// ---- Slot 22: the owner of a number (show of command 010) -------------------------
//
// 010=n-: the typed number, one to four digits, must have the length that
// OptionBlock014 gives its first digit. Numbers of three and four digits are
// looked for by both bytes, shorter ones by their first byte, each in its own
// list of tables; the first entry that holds it answers, "99" none.

struct NumberTable {
    const uint8_t* first;
    unsigned count;
    unsigned recordSize;
    bool isPort;  // the answer is port base + entry, else the number base + entry
    uint16_t base;
    uint8_t digits;  // of a number answer
};

// The records first..first+count-1 of a table; records outside the table
// cannot be named (the constant evaluation fails).
constexpr NumberTable NumbersIn(const RecordView& table, size_t first, unsigned count, bool isPort, uint16_t base,
                                uint8_t digits) {
    if (count == 0 || first + count > table.Count()) throw "numbers outside their table";
    return {table[first], count, static_cast<unsigned>(table.Size()), isPort, base, digits};
}
constexpr NumberTable EveryNumberIn(const RecordView& table, bool isPort, uint16_t base, uint8_t digits) {
    return NumbersIn(table, 0, static_cast<unsigned>(table.Count()), isPort, base, digits);
}

constexpr NumberTable kCodeNumbers = NumbersIn(records::CodeNumberTable, 0, 55, false, 0, 2);
constexpr NumberTable kShortNumbers = EveryNumberIn(records::ShortNumberTable, false, 700, 3);
constexpr NumberTable kPairNumbers = EveryNumberIn(records::PairNumberTable, false, 601, 3);
constexpr NumberTable kExtensionNumbers = EveryNumberIn(records::ExtensionNumberTable, true, 1, 0);
// Records 248-254 hold the numbers of the special ports 249-255.
constexpr NumberTable kSpecialNumbers = NumbersIn(records::NumberRecordTable, 248, 7, true, 249, 0);

constinit const NumberTable kLongSearch[] = {kPairNumbers, kExtensionNumbers, kSpecialNumbers};
constinit const NumberTable kShortSearch[] = {kCodeNumbers, kShortNumbers, kPairNumbers, kExtensionNumbers,
                                              kSpecialNumbers};

constexpr uint8_t OWNER_MAX_DIGITS = 4;
constexpr uint8_t NO_OWNER = 99;

uint8_t ShowNumberOwner(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.DigitCount(4, OWNER_MAX_DIGITS);
    const uint8_t length = AreaByte(OptionBlock014, DialDigitValue(fields.CharAt(4)));
    if (n != GetBits10(&length) + 1u) return HANDLER_BAD_INPUT;

    uint8_t digit[OWNER_MAX_DIGITS] = {};
    for (uint8_t i = 0; i < n; ++i) digit[i] = DialDigitValue(fields.CharAt(4 + i));
    const uint8_t a = static_cast<uint8_t>(digit[0] << 4 | digit[1]);
    const uint8_t b = static_cast<uint8_t>(digit[2] << 4 | digit[3]);
    const bool longNumber = (length & 0x02) != 0;

    ShowWriter out(line);
    for (const NumberTable& t : longNumber ? std::span<const NumberTable>(kLongSearch) : kShortSearch) {
        for (unsigned e = 0; e < t.count; ++e) {
            const uint8_t* record = t.first + e * t.recordSize;
            if (record[0] != a || (longNumber && record[1] != b)) continue;
            if (t.isPort) {
                out.Port(static_cast<PortNumber>(t.base + e));
            } else {
                out.Number(static_cast<uint16_t>(t.base + e), t.digits, 10);
            }
            return HANDLER_OK;
        }
    }
    out.Number(NO_OWNER, 2, 10);
    return HANDLER_OK;
}

// ---- Slot 23: a line or a dial number (commands 034, 086) -------------------------
//
// NNN=k-v: kind 1 stores the line 00-48 (exactly two digits) and empties the
// number; kind 2 stores an eleven-digit dial number and sets the line to 0.

constexpr uint8_t LINE_OR_NUMBER_DIGITS = 11;
constexpr uint8_t LINE_LAST = 48;

struct LineOrNumber {
    uint8_t kind;
    uint8_t* line;
    DialDigitField number;
};

constinit const LineOrNumber kLineOrNumbers[] = {
    {3, AreaAddress(DialEntryTable3, 0), {records::LooseDialNumbers[0], LINE_OR_NUMBER_DIGITS}},
    {2, AreaAddress(OptionBlock058, 0), {records::LooseDialNumbers[1], LINE_OR_NUMBER_DIGITS}},
};

uint8_t SetLineOrNumber(TerminalLine& line) {
    const LineOrNumber* target = RowOfKind(kLineOrNumbers);
    FieldReader fields(line);
    const uint8_t kind = fields.Digits(4, 1, 1, 2);
    uint8_t lineNumber = 0;
    if (kind == 1) {
        if (fields.DigitCount(6, LINE_OR_NUMBER_DIGITS) != 2) fields.Refuse();
        lineNumber = fields.Digits(6, 2, 0, LINE_LAST);
    }
    if (fields.Refused() || target == nullptr) return HANDLER_BAD_INPUT;

    ReadBack check;
    if (kind == 1) {
        target->number.Clear(check);
    } else {
        target->number.Store(fields, 6, check);
    }
    check.Expect(StoreField(WHOLE_BYTE, target->line, lineNumber));
    return check.Result();
}

// Shows what is stored, whichever kind is typed: the number when it holds a
// digit, else the line.
uint8_t ShowLineOrNumber(TerminalLine& line) {
    const LineOrNumber* target = RowOfKind(kLineOrNumbers);
    FieldReader fields(line);
    fields.Digits(4, 1, 1, 2);
    if (fields.Refused() || target == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    if (GetHighNibble(target->number.first) != 0) {
        out.DialDigits(target->number);
    } else {
        out.Number(*target->line, 2, 10);
    }
    return HANDLER_OK;
}

// ---- Slots 24, 26 and 28: the destination records of OptionBlock080 -------------
//
// Four records of 44 bytes, record r (1-4) from byte 41 + 44(r - 1); the
// record number is the first field at position 4.

constexpr unsigned RECORD_FIRST = 41;
constexpr unsigned RECORD_SIZE = 44;
constexpr uint8_t RECORD_COUNT = 4;

uint8_t* DestinationRecord(FieldReader& fields) {
    const uint8_t r = fields.Digits(4, 1, 1, RECORD_COUNT);
    if (r == FIELD_INVALID8) return nullptr;
    return &AreaByte(OptionBlock080, RECORD_FIRST + RECORD_SIZE * (r - 1u));
}

// Slot 24: a flag of a record (9232) or of a terminal named by
// TerminalIndexTable (019). NNN=n-v: v sets or clears the bitMask bits.

constexpr uint8_t FLAG_KIND_RECORD = 1;
constexpr uint8_t FLAG_KIND_TERMINAL = 4;
constexpr uint8_t TERMINAL_FLAG_MASK = 0x80;
constexpr unsigned TERMINAL_FLAG_BYTE = 5;
constexpr uint8_t kTerminalIndexBytes[10] = {16, 19, 22, 25, 28, 31, 41, 44, 103, 106};

// The flag byte and where the flag digit stands; nullptr when refused.
uint8_t* RecordFlagByte(FieldReader& fields, unsigned& dataAt) {
    const CommandDescriptor& d = RunningCommand();
    if (d.subKind == FLAG_KIND_RECORD) {
        dataAt = 6;
        return DestinationRecord(fields);
    }
    if (d.subKind != FLAG_KIND_TERMINAL || d.bitMask != TERMINAL_FLAG_MASK) {
        fields.Refuse();
        return nullptr;
    }
    dataAt = 7;
    const uint8_t n = fields.Digits(4, 2, 1, std::size(kTerminalIndexBytes));
    if (n == FIELD_INVALID8) return nullptr;
    TerminalLine* terminal = StoredTerminal(AreaByte(TerminalIndexTable, kTerminalIndexBytes[n - 1]));
    if (terminal == nullptr) {
        fields.Refuse();
        return nullptr;
    }
    return &terminal->attributes[TERMINAL_FLAG_BYTE];
}

uint8_t SetRecordFlag(TerminalLine& line) {
    FieldReader fields(line);
    unsigned dataAt = 0;
    uint8_t* byte = RecordFlagByte(fields, dataAt);
    const uint8_t on = dataAt != 0 ? fields.Digits(dataAt, 1, 0, 1) : FIELD_INVALID8;
    if (fields.Refused() || byte == nullptr) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreMaskBits(byte, RunningCommand().bitMask, on == 1));
    return check.Result();
}

uint8_t ShowRecordFlag(TerminalLine& line) {
    FieldReader fields(line);
    unsigned dataAt = 0;
    const uint8_t* byte = RecordFlagByte(fields, dataAt);
    if (fields.Refused() || byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Flag((*byte & RunningCommand().bitMask) != 0);
    return HANDLER_OK;
}

// Slot 26: a small value in a record byte. 9231 keeps the value 3 in one
// record at most: before a 3 is stored, each record whose byte 39 is 3 gets
// 1 (record 1) or 0 (records 2-4).

struct RecordField {
    uint8_t kind;
    uint8_t byte;
    BitField field;
    uint8_t high;  // values 0..high
};

constexpr uint8_t FIELD_KIND_UNIQUE_THREE = 1;
constexpr uint8_t UNIQUE_VALUE = 3;

constexpr RecordField kRecordFields[] = {
    {FIELD_KIND_UNIQUE_THREE, 39, BITS_20, 3},
    {2, 2, BITS_20, 4},
    {3, 0, BITS_54, 3},
    {4, 0, BITS_76, 3},
};

uint8_t SetRecordField(TerminalLine& line) {
    const RecordField* f = RowOfKind(kRecordFields);
    FieldReader fields(line);
    uint8_t* record = DestinationRecord(fields);
    const uint8_t value = f != nullptr ? fields.Digits(6, 1, 0, f->high) : FIELD_INVALID8;
    if (fields.Refused() || f == nullptr) return HANDLER_BAD_INPUT;

    if (f->kind == FIELD_KIND_UNIQUE_THREE && value == UNIQUE_VALUE) {
        for (unsigned r = 0; r < RECORD_COUNT; ++r) {
            uint8_t& other = AreaByte(OptionBlock080, RECORD_FIRST + RECORD_SIZE * r + f->byte);
            if (other == UNIQUE_VALUE) other = r == 0 ? 1 : 0;
        }
    }
    ReadBack check;
    check.Expect(StoreField(f->field, record + f->byte, value));
    return check.Result();
}

uint8_t ShowRecordField(TerminalLine& line) {
    const RecordField* f = RowOfKind(kRecordFields);
    FieldReader fields(line);
    const uint8_t* record = DestinationRecord(fields);
    if (fields.Refused() || f == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Digit(f->field.get(record + f->byte));
    return HANDLER_OK;
}

// Slot 28, 9233=r,k-v: items 1-3 are sixteen-digit dial numbers ("000"
// empties one); items 4-6 a port ("000" for none) or a code 700-715.

constexpr uint8_t ITEM_COUNT = 6;
constexpr uint8_t NUMBER_ITEMS = 3;
constexpr uint8_t ITEM_DIGITS = 16;
constexpr unsigned ITEM_NUMBER_BYTE = 5;  // + 8 per item
constexpr unsigned ITEM_PORT_BYTE = 29;   // + 1 per item
constexpr unsigned ITEM_CODE_BYTE = 40;   // + 1 per item
constexpr uint8_t ITEM_HOLDS_CODE = 0x80;
constexpr uint16_t CODE_FIRST = 700;
constexpr uint16_t CODE_LAST = 715;

DialDigitField ItemNumber(uint8_t* record, uint8_t k) {
    return {record + ITEM_NUMBER_BYTE + 8u * (k - 1u), ITEM_DIGITS};
}

uint8_t SetRecordDestination(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t* record = DestinationRecord(fields);
    const uint8_t k = fields.Digits(6, 1, 1, ITEM_COUNT);
    if (fields.Refused()) return HANDLER_BAD_INPUT;

    ReadBack check;
    if (k <= NUMBER_ITEMS) {
        const DialDigitField number = ItemNumber(record, k);
        if (fields.ZeroRun(8, 3)) {
            number.Clear(check);
        } else {
            number.Store(fields, 8, check);
        }
        return check.Result();
    }

    // Exactly three characters: a position ("000" for no port) or a code.
    if (fields.IsBlank(9) || fields.IsBlank(10) || !fields.IsBlank(11)) return HANDLER_BAD_INPUT;
    const PositionIndex position = ParsePositionCodeChecked(line, CommandTextPos(8));
    const PortNumber port = position == FIELD_INVALID8 ? FIELD_INVALID8 : PositionIndexToPort(position);
    const bool isPort = position == 0 || StoredPort(port);
    const uint16_t code = isPort ? 0 : fields.Digits16(8, 3, CODE_FIRST, CODE_LAST);
    if (fields.Refused()) return HANDLER_BAD_INPUT;

    uint8_t* portByte = record + ITEM_PORT_BYTE + (k - 4u);
    uint8_t* codeByte = record + ITEM_CODE_BYTE + (k - 4u);
    const uint8_t nibble = isPort ? 0 : static_cast<uint8_t>(code - CODE_FIRST);
    check.Expect(StoreField(WHOLE_BYTE, portByte, isPort ? port : 0));
    check.Expect(StoreField(LOW_NIBBLE, codeByte, nibble));
    check.Expect(StoreMaskBits(codeByte, ITEM_HOLDS_CODE, !isPort));
    return check.Result();
}

uint8_t ShowRecordDestination(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t* record = DestinationRecord(fields);
    const uint8_t k = fields.Digits(6, 1, 1, ITEM_COUNT);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    if (k <= NUMBER_ITEMS) {
        out.DialDigits(ItemNumber(record, k));
        return HANDLER_OK;
    }
    const uint8_t codeByte = record[ITEM_CODE_BYTE + (k - 4u)];
    if ((codeByte & ITEM_HOLDS_CODE) != 0) {
        out.Number(static_cast<uint16_t>(CODE_FIRST + GetLowNibble(&codeByte)), 3, 10);
    } else {
        out.Port(record[ITEM_PORT_BYTE + (k - 4u)]);
    }
    return HANDLER_OK;
}

// ---- Slot 29: a level 1-6 (commands 115, 186, 607, 9438) --------------------------

struct LevelField {
    uint8_t kind;
    uint8_t* byte;  // nullptr: option byte optionIndex
    BitField field;
    uint8_t stored;  // what the field holds for the level 1: 0 or 1
};

constinit const LevelField kLevelFields[] = {
    {1, nullptr, BITS_75, 0},
    {2, AreaAddress(OptionBlock118, 0), BITS_20, 0},
    {3, AreaAddress(LooseOptionBytesA, 4), BITS_64, 1},
    {4, AreaAddress(AddressSettingsB, 115), BITS_20, 1},
};

const LevelField* FindLevelField(uint8_t*& byte) {
    const LevelField* f = RowOfKind(kLevelFields);
    if (f == nullptr) return nullptr;
    byte = f->byte != nullptr ? f->byte : OptionByte(OPTION_RUN_003 + RunningCommand().optionIndex);
    return byte != nullptr ? f : nullptr;
}

uint8_t SetLevelOption(TerminalLine& line) {
    uint8_t* byte = nullptr;
    const LevelField* f = FindLevelField(byte);
    FieldReader fields(line);
    const uint8_t level = fields.Digits(4, 1, 1, 6);
    if (fields.Refused() || f == nullptr) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreField(f->field, byte, static_cast<uint8_t>(level - 1u + f->stored)));
    return check.Result();
}

uint8_t ShowLevelOption(TerminalLine& line) {
    uint8_t* byte = nullptr;
    const LevelField* f = FindLevelField(byte);
    if (f == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Digit(static_cast<uint8_t>(f->field.get(byte) + 1u - f->stored));
    return HANDLER_OK;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {21, SetDigitOrTen, ShowDigitOrTen},     {22, nullptr, ShowNumberOwner},
    {23, SetLineOrNumber, ShowLineOrNumber}, {24, SetRecordFlag, ShowRecordFlag},
    {26, SetRecordField, ShowRecordField},   {28, SetRecordDestination, ShowRecordDestination},
    {29, SetLevelOption, ShowLevelOption},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {505, 21, 2, 0, 0},
    {507, 21, 3, 0, 0},
    {10, 22, 0, 0, 0},
    {34, 23, 3, 0, 0},
    {86, 23, 2, 0, 0},
    {19, 24, FLAG_KIND_TERMINAL, 0, TERMINAL_FLAG_MASK},
    {9232, 24, FLAG_KIND_RECORD, 0, 0x04},
    {9231, 26, 1, 0, 0},
    {9236, 26, 2, 0, 0},
    {9238, 26, 3, 0, 0},
    {9239, 26, 4, 0, 0},
    {9233, 28, 0, 0, 0},
    {115, 29, 1, 5, 0},
    {186, 29, 2, 0, 0},
    {607, 29, 3, 0, 0},
    {9438, 29, 4, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots20Block, kSlots, kCommands);
