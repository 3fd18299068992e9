// Handler slots 30-39: two-bit items, a bit map of 24 items, date entries,
// port lists that hold a port once, nibble options and counters. No command
// selects slots 33 and 37.
#include <iterator>
#include <span>

#include "engine/handler_registry.h"
#include "engine/line_writer.h"
#include "engine/slot_queries.h"
#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"

namespace {

// ---- Slot 30: six two-bit items in option bytes 10 and 11 (command 9260) ---------
//
// 9260=i-v: item i (1-6), value 0-2.

struct TwoBitItem {
    uint8_t optionByte;
    BitField field;
};

constexpr TwoBitItem kTwoBitItems[] = {
    {10, BITS_10}, {10, BITS_32}, {10, BITS_54}, {10, BITS_76}, {11, BITS_10}, {11, BITS_32},
};

// The item at position 4; nullptr when refused.
const TwoBitItem* ReadTwoBitItem(FieldReader& fields, uint8_t*& byte) {
    const uint8_t i = fields.Digits(4, 1, 1, std::size(kTwoBitItems));
    if (i == FIELD_INVALID8) return nullptr;
    byte = OptionByte(kTwoBitItems[i - 1].optionByte);
    return &kTwoBitItems[i - 1];
}

uint8_t SetTwoBitItem(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t* byte = nullptr;
    const TwoBitItem* item = ReadTwoBitItem(fields, byte);
    const uint8_t value = fields.Digits(6, 1, 0, 2);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreField(item->field, byte, value));
    return check.Result();
}

uint8_t ShowTwoBitItem(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t* byte = nullptr;
    const TwoBitItem* item = ReadTwoBitItem(fields, byte);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Digit(item->field.get(byte));
    return HANDLER_OK;
}

// ---- Slot 31: a bit map of 24 items and two checks (commands 656, 9269, 9436) ---
//
// 656=nn-v: bit nn - 1 of the 32-bit map in OptionBlock071 bytes 0-3; item 0
// sets or clears all 24. 9269=nn-v and 9436=v only check their fields and
// store nothing; their shows always refuse.

constexpr uint8_t ITEM_MAP = 1;
constexpr uint8_t ITEM_SLOT_CHECK = 2;
constexpr uint8_t UNIT_STATUS_CHECK = 4;
constexpr uint8_t MAP_ITEMS = 24;
constexpr uint32_t ALL_MAP_ITEMS = (1u << MAP_ITEMS) - 1u;
constexpr unsigned UNIT_STATUS_BYTE = 7;

uint8_t SetItemMap(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t item = fields.Digits(4, 2, 0, MAP_ITEMS);
    const uint8_t on = fields.Digits(7, 1, 0, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    uint8_t* map = &AreaByte(OptionBlock071, 0);
    ReadBack check;
    if (item == 0) {
        const uint32_t all = on == 1 ? ALL_MAP_ITEMS : 0;
        StoreDword(all, map);
        check.Expect(LoadDword(map) == all);
    } else {
        SetBitmapBit(line, item - 1u, on, map);
        check.Verified(VerifyBitmapBit(item - 1u, on, map));
    }
    return check.Result();
}

uint8_t CheckItemSlot(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t item = fields.Digits(4, 2, 0, 99);
    fields.Digits(7, 1, 0, 1);
    if (fields.Refused() || MapItemToSlot(item) >= NO_SLOT) return HANDLER_BAD_INPUT;
    return HANDLER_OK;
}

uint8_t CheckUnitStatus(TerminalLine& line) {
    FieldReader fields(line);
    fields.Digits(4, 1, 0, 1);
    if (fields.Refused() || AreaByte(UnitStatusBytes, UNIT_STATUS_BYTE) == 0) return HANDLER_BAD_INPUT;
    return HANDLER_OK;
}

uint8_t SetItemBitmap(TerminalLine& line) {
    switch (RunningCommand().subKind) {
        case ITEM_MAP: return SetItemMap(line);
        case ITEM_SLOT_CHECK: return CheckItemSlot(line);
        case UNIT_STATUS_CHECK: return CheckUnitStatus(line);
        default: return HANDLER_BAD_INPUT;
    }
}

uint8_t ShowItemBitmap(TerminalLine& line) {
    if (RunningCommand().subKind != ITEM_MAP) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const uint8_t item = fields.Digits(4, 2, 1, MAP_ITEMS);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    AppendBitmapBit(ShowWriter(line).Next(), item - 1u, &AreaByte(OptionBlock071, 0));
    return HANDLER_OK;
}

// ---- Slot 32: twenty month and day entries (command 9309) ------------------------
//
// 9309=ee-mm,dd,f: entry ee (1-20) is OptionBlock122 byte 115 + 2ee (the day,
// two BCD digits) and byte 116 + 2ee (the month, two BCD digits, with the
// flag f in bit 7). Month 00 with no day, or with day 00 and flag 0, empties
// the entry.

constexpr uint8_t DATE_ENTRIES = 20;
constexpr uint8_t DATE_FLAG = 0x80;

uint8_t* DateEntry(FieldReader& fields) {
    const uint8_t e = fields.Digits(4, 2, 1, DATE_ENTRIES);
    if (e == FIELD_INVALID8) return nullptr;
    return &AreaByte(OptionBlock122, 115u + 2u * e);
}

uint8_t BcdDigits(const FieldReader& fields, unsigned p) {
    return static_cast<uint8_t>((fields.CharAt(p) - '0') << 4 | (fields.CharAt(p + 1) - '0'));
}

uint8_t SetDateEntry(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t* entry = DateEntry(fields);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    uint8_t& day = entry[0];
    uint8_t& month = entry[1];

    const uint8_t m = fields.Digits(7, 2, 0, 12);
    const uint8_t d = fields.Digits(10, 2, 0, 31);
    const uint8_t flag = fields.Digits(13, 1, 0, 1);
    ReadBack check;
    if (m == 0 && (fields.IsBlank(10) || (d == 0 && flag == 0))) {
        day = 0;
        month = 0;
        check.Expect(day == 0 && month == 0);
        return check.Result();
    }
    if (fields.Refused() || m == 0 || d == 0) return HANDLER_BAD_INPUT;

    const uint8_t monthDigits = BcdDigits(fields, 7);
    const uint8_t dayDigits = BcdDigits(fields, 10);
    month = monthDigits;
    day = dayDigits;
    StoreMaskBits(&month, DATE_FLAG, flag == 1);
    check.Expect((month & ~DATE_FLAG) == monthDigits);
    check.Expect(day == dayDigits);
    check.Expect(((month & DATE_FLAG) != 0) == (flag == 1));
    return check.Result();
}

uint8_t ShowDateEntry(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t* entry = DateEntry(fields);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    // Two BCD digits are the byte's two hexadecimal characters.
    ShowWriter out(line);
    out.Number(entry[1] & ~DATE_FLAG, 2, 16);
    out.Number(entry[0], 2, 16);
    out.Flag((entry[1] & DATE_FLAG) != 0);
    return HANDLER_OK;
}

// ---- Slot 35: port lists that hold a port once (commands 727, 328, 825) ----------
//
// NNN=e-ppp: entry e of the list gets the port; an entry that already holds
// it is emptied first.

struct PortList {
    uint8_t kind;
    uint8_t* first;
    uint8_t entries;
    PositionIndex (*parse)(const TerminalLine&, unsigned);
    PortNumber (*toPort)(PositionIndex);
};

constinit const PortList kPortLists[] = {
    {1, AreaAddress(OptionBlock056, 0), 8, ParsePositionCode12, LowPositionIndexToPort},
    {2, AreaAddress(LooseOptionBytesF, 32), 8, ParsePositionCodeChecked, PositionIndexToPort},
    {3, AreaAddress(LooseOptionBytesH, 24), 4, ParsePositionCode12Short, LowPositionIndexToPort},
};

// The list of the running command and its entry at position 4 (0-based);
// nullptr when refused.
const PortList* ReadPortListEntry(FieldReader& fields, uint8_t& index) {
    const PortList* list = RowOfKind(kPortLists);
    if (list == nullptr) {
        fields.Refuse();
        return nullptr;
    }
    const uint8_t e = fields.Digits(4, 1, 1, list->entries);
    index = static_cast<uint8_t>(e - 1u);
    return e == FIELD_INVALID8 ? nullptr : list;
}

uint8_t SetUniquePortList(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t index = 0;
    const PortList* list = ReadPortListEntry(fields, index);
    const PositionIndex position = list != nullptr ? fields.Position(list->parse, 6) : FIELD_INVALID8;
    if (fields.Refused() || list == nullptr) return HANDLER_BAD_INPUT;

    const PortNumber port = list->toPort(position);
    ReadBack check;
    for (uint8_t i = 0; i < list->entries; ++i) {
        if (list->first[i] != port) continue;
        list->first[i] = 0;
        check.Expect(list->first[i] == 0);
    }
    check.Expect(StoreField(WHOLE_BYTE, list->first + index, port));
    return check.Result();
}

uint8_t ShowUniquePortList(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t index = 0;
    const PortList* list = ReadPortListEntry(fields, index);
    if (fields.Refused() || list == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Port(list->first[index]);
    return HANDLER_OK;
}

// ---- Slots 36 and 39: a value in a nibble of an option byte -----------------------

struct NibbleOption {
    uint8_t kind;
    uint8_t* byte;  // nullptr: option byte optionIndex + run
    uint8_t run;
    BitField field;
};

constexpr uint8_t FIXED = 0;

const NibbleOption* FindNibble(std::span<const NibbleOption> options, uint8_t*& byte) {
    const NibbleOption* o = RowOfKind(options);
    if (o == nullptr) return nullptr;
    byte = o->byte != nullptr ? o->byte : OptionByte(o->run + RunningCommand().optionIndex);
    return byte != nullptr ? o : nullptr;
}

// Slot 36: a digit 1-9 (386, 610, 9149, 9225, 9286), and the reset of the
// usage counts (9504).

constexpr uint8_t USAGE_COUNT_RESET = 6;
constexpr uint8_t USAGE_COUNT_DIGITS = 9;

constinit const NibbleOption kNibbleDigits[] = {
    {1, nullptr, OPTION_RUN_040, LOW_NIBBLE},
    {2, AreaAddress(OptionBlock055, 12), FIXED, LOW_NIBBLE},
    {4, nullptr, OPTION_RUN_040, HIGH_NIBBLE},
    {5, AreaAddress(OptionBlock080, 39), FIXED, LOW_NIBBLE},
    {7, AreaAddress(OptionBlock080, 484), FIXED, HIGH_NIBBLE},
};

// Zeroes OptionBlock158 byte 0, byte 8 and the word in bytes 13-14, each read
// back; false at the first that stays set, and nothing further is cleared.
bool ClearUsageCounts() {
    uint8_t* block = &AreaByte(OptionBlock158, 0);
    block[0] = 0;
    if (block[0] != 0) return false;
    block[8] = 0;
    if (block[8] != 0) return false;
    StoreWord(0, block + 13);
    return LoadWord(block + 13) == 0;
}

// The 29-bit count: bytes 9, 10 and 11 its high 24 bits, the low five bits
// of byte 12 its low five.
uint32_t UsageCount() {
    const uint8_t* b = &AreaByte(OptionBlock158, 9);
    return uint32_t{b[0]} << 21 | uint32_t{b[1]} << 13 | uint32_t{b[2]} << 5 | (b[3] & 0x1Fu);
}

uint8_t ResetUsageCount(TerminalLine& line) {
    const FieldReader fields(line);
    if (!fields.ZeroRun(4, USAGE_COUNT_DIGITS)) return HANDLER_BAD_INPUT;
    if (!ClearUsageCounts()) return HANDLER_MISMATCH;
    uint8_t* count = &AreaByte(OptionBlock158, 9);
    StoreDword(0, count);
    ReadBack check;
    check.Expect(LoadDword(count) == 0);
    return check.Result();
}

// Reads `count` digits low..high at position 4 into the running command's
// nibble.
uint8_t SetNibble(TerminalLine& line, std::span<const NibbleOption> options, uint8_t count, uint8_t low, uint8_t high) {
    uint8_t* byte = nullptr;
    const NibbleOption* o = FindNibble(options, byte);
    FieldReader fields(line);
    const uint8_t value = fields.Digits(4, count, low, high);
    if (fields.Refused() || o == nullptr) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreField(o->field, byte, value));
    return check.Result();
}

// Shows the nibble as one character, or as `count` decimal digits.
uint8_t ShowNibble(TerminalLine& line, std::span<const NibbleOption> options, uint8_t count) {
    uint8_t* byte = nullptr;
    const NibbleOption* o = FindNibble(options, byte);
    if (o == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    if (count == 1) {
        out.Digit(o->field.get(byte));
    } else {
        out.Number(o->field.get(byte), count, 10);
    }
    return HANDLER_OK;
}

uint8_t SetNibbleOption(TerminalLine& line) {
    if (RunningCommand().subKind == USAGE_COUNT_RESET) return ResetUsageCount(line);
    return SetNibble(line, kNibbleDigits, 1, 1, 9);
}

uint8_t ShowNibbleOption(TerminalLine& line) {
    if (RunningCommand().subKind == USAGE_COUNT_RESET) {
        ShowWriter(line).Number32(UsageCount(), USAGE_COUNT_DIGITS, 10);
        return HANDLER_OK;
    }
    return ShowNibble(line, kNibbleDigits, 1);
}

// Slot 39: two digits 00-15 (154, 155; 611 01-15), or a digit pair 1-6, 0-4
// (407).

constexpr uint8_t DIGIT_PAIR_KIND = 4;
constexpr int COMMAND_WITHOUT_ZERO = 611;  // takes 01-15

constinit const NibbleOption kNibbleNumbers[] = {
    {1, nullptr, OPTION_RUN_003, LOW_NIBBLE},
    {2, nullptr, OPTION_RUN_003, HIGH_NIBBLE},
};

uint8_t* DigitPairByte() { return &AreaByte(LooseOptionBytesA, 8); }

uint8_t SetTwoDigitNibble(TerminalLine& line) {
    if (RunningCommand().subKind != DIGIT_PAIR_KIND)
        return SetNibble(line, kNibbleNumbers, 2, RunningCommandNumber() == COMMAND_WITHOUT_ZERO ? 1 : 0, 15);
    FieldReader fields(line);
    fields.Digits(4, 1, 1, 6);
    fields.Digits(5, 1, 0, 4);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    PackDigitPair(line, CommandTextPos(4), DigitPairByte());
    ReadBack check;
    check.Verified(VerifyDigitPair(line, CommandTextPos(4), DigitPairByte()));
    return check.Result();
}

uint8_t ShowTwoDigitNibble(TerminalLine& line) {
    if (RunningCommand().subKind != DIGIT_PAIR_KIND) return ShowNibble(line, kNibbleNumbers, 2);
    AppendDigitPair(ShowWriter(line).Next(), DigitPairByte());
    return HANDLER_OK;
}

// ---- Slot 38: counters reset with "00" (commands 005, 008) ------------------------
//
// 005 is OptionBlock122 byte 73, shown as two hexadecimal characters; 008 is
// the low nibble of byte 74, shown as two decimal digits.

constexpr uint8_t COUNTER_BYTE = 1;

uint8_t ResetCounter(TerminalLine& line) {
    const FieldReader fields(line);
    if (!fields.ZeroRun(4, 2)) return HANDLER_BAD_INPUT;
    ReadBack check;
    if (RunningCommand().subKind == COUNTER_BYTE) {
        check.Expect(StoreField(WHOLE_BYTE, &AreaByte(OptionBlock122, 73), 0));
    } else {
        check.Expect(StoreField(LOW_NIBBLE, &AreaByte(OptionBlock122, 74), 0));
    }
    return check.Result();
}

uint8_t ShowCounter(TerminalLine& line) {
    ShowWriter out(line);
    if (RunningCommand().subKind == COUNTER_BYTE) {
        out.Number(AreaByte(OptionBlock122, 73), 2, 16);
    } else {
        out.Number(GetLowNibble(&AreaByte(OptionBlock122, 74)), 2, 10);
    }
    return HANDLER_OK;
}

// ---- Slot 34, show: the state of a CO line or a group (commands 014, 015, 099) ----
//
// NNN=nn-: 014 shows the low nibble of CoLineTable12 byte 0 of line nn, 015
// the PositionCode in attribute byte 7 of the terminal of the line's port,
// 099 bit 6 and bits 1-0 of GroupRecordTable24 byte 16 of group nn. The set
// half is the dispatch's AcceptCommand.

constexpr uint8_t LINE_STATUS_014 = 1;
constexpr uint8_t LINE_TERMINAL_015 = 2;
constexpr uint8_t GROUP_STATUS_099 = 3;

uint8_t ShowLineGroupStatus(TerminalLine& line) {
    const uint8_t kind = RunningCommand().subKind;
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, kind == GROUP_STATUS_099 ? 15 : 48);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    switch (kind) {
        case LINE_STATUS_014:
            out.Digit(GetLowNibble(NumberedRecordByte(records::CoLineTable12, n, 0)));
            return HANDLER_OK;
        case LINE_TERMINAL_015: {
            // The line's port names a terminal; 0 and values past the terminals name none.
            const TerminalLine* terminal = StoredTerminal(AreaByte(LinePortTable, n - 1u));
            if (terminal == nullptr) return HANDLER_BAD_INPUT;
            out.Port(terminal->attributes[7]);
            return HANDLER_OK;
        }
        case GROUP_STATUS_099: {
            const uint8_t byte = records::GroupRecordTable24[n][16];
            out.Flag((byte & 0x40) != 0);
            out.Digit(byte & 0x03);
            return HANDLER_OK;
        }
        default: return HANDLER_BAD_INPUT;
    }
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {30, SetTwoBitItem, ShowTwoBitItem},
    {31, SetItemBitmap, ShowItemBitmap},
    {32, SetDateEntry, ShowDateEntry},
    {35, SetUniquePortList, ShowUniquePortList},
    {36, SetNibbleOption, ShowNibbleOption},
    {38, ResetCounter, ShowCounter},
    {39, SetTwoDigitNibble, ShowTwoDigitNibble},
    // Line and group states
    {34, nullptr, ShowLineGroupStatus},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {9260, 30, 0, 0, 0},
    {656, 31, ITEM_MAP, 0, 0},
    {9269, 31, ITEM_SLOT_CHECK, 0, 0},
    {9436, 31, UNIT_STATUS_CHECK, 0, 0},
    {9309, 32, 0, 0, 0},
    {727, 35, 1, 0, 0},
    {328, 35, 2, 0, 0},
    {825, 35, 3, 0, 0},
    // 386 and 610: option bytes 33 and 35, entries 1 and 3 of the run of 32.
    {386, 36, 1, 1, 0},
    {9286, 36, 2, 0, 0},
    {610, 36, 4, 3, 0},
    {9225, 36, 5, 0, 0},
    {9149, 36, 7, 0, 0},
    {9504, 36, USAGE_COUNT_RESET, 0, 0},
    {5, 38, COUNTER_BYTE, 0, 0},
    {8, 38, 2, 0, 0},
    {155, 39, 1, 25, 0},
    {154, 39, 2, 25, 0},
    {611, 39, 2, 11, 0},
    {407, 39, DIGIT_PAIR_KIND, 0, 0},
    // Line and group states
    {14, 34, LINE_STATUS_014, 0, 0},
    {15, 34, LINE_TERMINAL_015, 0, 0},
    {99, 34, GROUP_STATUS_099, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots30Block, kSlots, kCommands);
