// Handler slots 210-215: a mode that loads preset dial entries (slot 210,
// command 9361), a flag preset over a range of records (211, command 169),
// and a 16-bit value, flag bits and 2-bit fields per item 001-015 or per port
// (212, 213, 215). The dispatch fixes slot 214.
//
// 9361 and 169 ask for a confirmation on the line before they store; the
// console calls their set halves with the confirmed line.
#include "engine/handler_registry.h"
#include "engine/line_writer.h"
#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"
#include "handlers/range_values.h"

namespace {

// ---- Slot 210: the dial preset mode (command 9361) -------------------------------------------
//
// 9361=m (0-3): the mode in bits 7-6 of OptionBlock080 byte 40, then the
// preset values of its pair of modes into six DialEntryTable20 records.

constexpr uint8_t DIAL_ENTRY_RECORDS = records::DialEntryTable20.Count();
constexpr uint8_t DIAL_ENTRY_WORDS = 3;
constexpr uint16_t DIAL_ENTRY_WORD_MAX = 998;
constexpr uint8_t DIAL_ENTRY_BYTE14_MAX = 99;
constexpr uint8_t PRESET_MODE_MAX = 3;
constexpr uint8_t PRESET_FAILED = 1;

uint8_t* DialEntry20(unsigned d) { return records::DialEntryTable20[d - 1u]; }

// Byte 0 and the digit bytes 1-6 of records first..last set to 0, each read back.
uint8_t ClearDialEntryNumbers(unsigned first, unsigned last) {
    ReadBack check;
    for (unsigned d = first; d <= last; ++d)
        for (unsigned i = 0; i <= 6; ++i) check.Expect(StoreField(WHOLE_BYTE, DialEntry20(d) + i, 0));
    return check.Result();
}

// d = 0 with b = c = 0 clears every record, d 1-64 with b = c = 0 record d;
// otherwise byte 0 of record d takes b and bytes 1-2 the four digit nibbles
// of c (high byte first), bytes 3-6 cleared.
uint8_t SetDialEntryNumber(uint8_t d, uint16_t b, uint16_t c) {
    if (d > DIAL_ENTRY_RECORDS || b > 255) return PRESET_FAILED;
    if (b == 0 && c == 0) return d == 0 ? ClearDialEntryNumbers(1, DIAL_ENTRY_RECORDS) : ClearDialEntryNumbers(d, d);
    if (d == 0) return PRESET_FAILED;
    const uint8_t clear = ClearDialEntryNumbers(d, d);
    uint8_t* rec = DialEntry20(d);
    ReadBack check;
    check.Expect(StoreField(WHOLE_BYTE, rec, static_cast<uint8_t>(b)));
    check.Expect(StoreField(WHOLE_BYTE, rec + 1, static_cast<uint8_t>(c >> 8)));
    check.Expect(StoreField(WHOLE_BYTE, rec + 2, static_cast<uint8_t>(c & 0xFF)));
    return clear != HANDLER_OK ? clear : check.Result();
}

uint8_t* DialEntryWord(unsigned d, unsigned w) { return DialEntry20(d) + 8 + 2 * (w - 1); }

bool StoreWordField(uint8_t* p, uint16_t v) {
    StoreWord(v, p);
    return LoadWord(p) == v;
}

// Word w (1-3) of record d takes v (0-998 but 1); d = 0 with v = 0 clears
// word w of every record.
uint8_t SetDialEntryWord(uint8_t d, uint8_t w, uint16_t v) {
    if (w < 1 || w > DIAL_ENTRY_WORDS) return PRESET_FAILED;
    if (d == 0 && v == 0) {
        ReadBack check;
        for (unsigned r = 1; r <= DIAL_ENTRY_RECORDS; ++r) check.Expect(StoreWordField(DialEntryWord(r, w), 0));
        return check.Result();
    }
    if (d < 1 || d > DIAL_ENTRY_RECORDS || v > DIAL_ENTRY_WORD_MAX || v == 1) return PRESET_FAILED;
    return StoreWordField(DialEntryWord(d, w), v) ? HANDLER_OK : HANDLER_MISMATCH;
}

uint8_t SetDialEntryByte14(uint8_t d, uint8_t v) {
    if (d < 1 || d > DIAL_ENTRY_RECORDS || v > DIAL_ENTRY_BYTE14_MAX) return PRESET_FAILED;
    return StoreField(WHOLE_BYTE, DialEntry20(d) + 14, v) ? HANDLER_OK : HANDLER_MISMATCH;
}

// The preset of one record, for modes 0-1 (index 0) and 2-3 (index 1).
struct DialEntryPreset {
    uint8_t record;
    uint8_t byte0;
    uint16_t digits;  // four DialDigitCode nibbles
    uint16_t words[2][DIAL_ENTRY_WORDS];
    uint8_t byte14[2];
};

constexpr DialEntryPreset kDialEntryPresets[] = {
    {1, 0, 0x1770, {{360, 360, 480}, {360, 360, 360}}, {9, 8}},
    {2, 0, 0x1170, {{360, 360, 480}, {360, 360, 360}}, {9, 8}},
    {5, 0, 0xA5A0, {{360, 360, 360}, {360, 360, 360}}, {11, 8}},
    {16, 0, 0xA8A0, {{52, 52, 60}, {120, 120, 120}}, {10, 17}},
    {17, 0, 0xA9A0, {{52, 52, 60}, {120, 120, 120}}, {10, 17}},
    {18, 10, 0xA7A0, {{30, 40, 52}, {90, 90, 90}}, {10, 10}},
};

// The numbers of every record first, then their words, then their bytes 14;
// the first step that does not answer 0 ends the preset with its answer.
uint8_t ApplyDialEntryPreset(uint8_t mode) {
    if (mode > PRESET_MODE_MAX) return PRESET_FAILED;
    const unsigned pair = mode / 2;
    for (const DialEntryPreset& p : kDialEntryPresets)
        if (const uint8_t r = SetDialEntryNumber(p.record, p.byte0, p.digits)) return r;
    for (const DialEntryPreset& p : kDialEntryPresets)
        for (uint8_t w = 1; w <= DIAL_ENTRY_WORDS; ++w)
            if (const uint8_t r = SetDialEntryWord(p.record, w, p.words[pair][w - 1])) return r;
    for (const DialEntryPreset& p : kDialEntryPresets)
        if (const uint8_t r = SetDialEntryByte14(p.record, p.byte14[pair])) return r;
    return HANDLER_OK;
}

uint8_t* PresetModeByte() { return &AreaByte(OptionBlock080, 40); }

// The preset is not undone when a step fails: what was written stays.
uint8_t SetDialPresetMode(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t m = fields.Digits(4, 1, 0, PRESET_MODE_MAX);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    if (!StoreField(BITS_76, PresetModeByte(), m)) return HANDLER_MISMATCH;
    return ApplyDialEntryPreset(m);
}

// The console shows the stored mode with its own closing "c" and puts the
// cursor back on the digit.
uint8_t ShowDialPresetMode(TerminalLine& line) {
    ShowWriter(line).Digit(GetBits76(PresetModeByte()));
    AppendLineChar(line, 'c');
    return HANDLER_OK;
}

// ---- Slot 211: a flag preset over a range of records (command 169) ---------------------------
//
// 'NN,-v' or 'NN,MM-v' (v 0-3): bytes 0-3 of FlagValueTable8B records NN..MM
// take the preset values of v's pair, flag clear, and byte 4 takes v in
// bits 1-0.

constexpr uint8_t FLAG_RECORDS = 48;
constexpr uint8_t FLAG_SUB_ITEMS = 4;
constexpr uint8_t FLAG_VALUE_MAX = 16;
constexpr uint8_t kFlagPresets[2][FLAG_SUB_ITEMS] = {{1, 1, 3, 1}, {7, 7, 7, 5}};

constexpr RangeForm kFlagPresetForm{2, 0, nullptr, 1, FLAG_RECORDS};
constexpr RangeWalk kFlagPresetWalk{ItemMap::NUMBER, 0, false, true};

uint8_t* FlagRecord(unsigned n) { return records::FlagValueTable8B[n - 1u]; }

// Byte k-1 (k 1-4) of records first..last takes value (1-16), bit 7 set for
// flag 1; not read back.
uint8_t FillFlagValueRange(uint8_t first, uint8_t last, uint8_t k, uint8_t flag, uint8_t value) {
    if (first < 1 || first > last || last > FLAG_RECORDS || k < 1 || k > FLAG_SUB_ITEMS || flag > 1 || value < 1 ||
        value > FLAG_VALUE_MAX)
        return PRESET_FAILED;
    for (unsigned n = first; n <= last; ++n) FlagRecord(n)[k - 1] = static_cast<uint8_t>(value | flag << 7);
    return HANDLER_OK;
}

uint8_t PresetFlagValues(uint8_t first, uint8_t last, uint8_t v) {
    if (v > PRESET_MODE_MAX) return PRESET_FAILED;
    for (uint8_t k = 1; k <= FLAG_SUB_ITEMS; ++k)
        if (const uint8_t r = FillFlagValueRange(first, last, k, 0, kFlagPresets[v / 2][k - 1])) return r;
    return HANDLER_OK;
}

uint8_t SetFlagPresetRange(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kFlagPresetForm);
    const uint8_t v = fields.Digits(range.dataAt, 1, 0, PRESET_MODE_MAX);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    if (const uint8_t r = PresetFlagValues(range.first, range.last, v)) return r;
    return WalkRange(range, kFlagPresetWalk, [&](uint8_t n) { return StoreField(BITS_10, FlagRecord(n) + 4, v); });
}

uint8_t ShowFlagPreset(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t n = 0;
    if (!ReadShowTarget(fields, kFlagPresetForm, kFlagPresetWalk, n)) return HANDLER_BAD_INPUT;
    ShowWriter(line).Digit(GetBits10(FlagRecord(n) + 4));
    return HANDLER_OK;
}

// ---- Items 001-015 and ports (slots 212, 213, 215) --------------------------------------------
//
// 'XXX,-v' or 'XXX,YYY-v': an item typed "001"-"015" addresses ItemWordTable15,
// a position PortWordTable4 (every position of a range visited, those
// without a port passed by).

constexpr uint8_t ITEM_COUNT = 15;

PositionIndex ParseItemNumber(const TerminalLine& line, unsigned pos) {
    return ParseDigitsField(line, static_cast<uint8_t>(pos), 3, 1, ITEM_COUNT);
}

template <unsigned byte>
uint8_t* ItemByte(unsigned n) {
    return NumberedRecordByte(records::ItemWordTable15, n, byte);
}
template <unsigned byte>
uint8_t* PortByte(unsigned p) {
    return PortRecordByte(records::PortWordTable4, static_cast<PortNumber>(p), byte);
}

constexpr RangeForm kItemForm{3, 0, ParseItemNumber};
constexpr RangeWalk kItemWalk{ItemMap::NUMBER};
constexpr RangeForm kPortForm{3, 0, ParsePositionCodeChecked};
constexpr RangeWalk kPortWalk{ItemMap::FULL};

// An item is typed with a leading "0"; a position never is.
bool ItemTyped(const FieldReader& fields) { return fields.CharAt(4) == '0'; }

// ---- Slot 212: a 16-bit value (command 9160) ----

constexpr uint16_t ITEM_WORD_MAX = 255;
constexpr uint16_t ITEM_WORD_999 = 999;

uint8_t SetItemWord9160(TerminalLine& line) {
    FieldReader fields(line);
    const bool item = ItemTyped(fields);
    const ItemRange range = ReadItemRange(fields, item ? kItemForm : kPortForm);
    const uint16_t v = fields.Digits16(range.dataAt, 3, 1, ITEM_WORD_999);
    if (fields.Refused() || (v > ITEM_WORD_MAX && v != ITEM_WORD_999)) return HANDLER_BAD_INPUT;
    // Stored without a read-back.
    return WalkRange(range, item ? kItemWalk : kPortWalk, [&](unsigned target) {
        if (uint8_t* word = item ? ItemByte<0>(target) : PortByte<0>(target)) StoreWord(v, word);
        return true;
    });
}

uint8_t ShowItemWord9160(TerminalLine& line) {
    FieldReader fields(line);
    const bool item = ItemTyped(fields);
    uint8_t target = 0;
    if (!ReadShowTarget(fields, item ? kItemForm : kPortForm, item ? kItemWalk : kPortWalk, target))
        return HANDLER_BAD_INPUT;
    const uint8_t* word = item ? ItemByte<0>(target) : PortByte<0>(target);
    if (word == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Number(LoadWord(word), 3, 10);
    return HANDLER_OK;
}

// ---- Slot 213: flag bits of byte 2 (commands 9162, 9163) ----
//
// The descriptor's bitMask names the bit. 9163 also takes the item "000"
// alone, the byte after the last port's entry.

constexpr uint8_t KIND_9163 = 2;
constexpr size_t ITEM_000_BYTE = 248 * 4;

constexpr RangeValueRow kItemFlagRows[] = {
    {.kind = 1, .byte = ItemByte<2>, .flag = true},
    {.kind = KIND_9163, .byte = ItemByte<2>, .flag = true},
};
constexpr RangeValueRow kPortFlagRows[] = {
    {.kind = 1, .byte = PortByte<2>, .flag = true},
    {.kind = KIND_9163, .byte = PortByte<2>, .flag = true},
};
constinit const RangeValueSetting kItemFlags = RangeValues(kItemForm, kItemWalk, kItemFlagRows);
constinit const RangeValueSetting kPortFlags = RangeValues(kPortForm, kPortWalk, kPortFlagRows);

// 9163's "000,-": true, and then the byte it names.
bool Item000(const FieldReader& fields) {
    return RunningCommand().subKind == KIND_9163 && fields.ZeroRun(4, 3) && fields.CharAt(7) == ',' &&
           fields.CharAt(8) == '-';
}
uint8_t* Item000Byte() { return &AreaByte(PortWordTable4, ITEM_000_BYTE); }

uint8_t SetItemFlagBit(TerminalLine& line) {
    FieldReader fields(line);
    if (Item000(fields)) {
        const uint8_t v = fields.Digits(9, 1, 0, 1);
        if (fields.Refused()) return HANDLER_BAD_INPUT;
        return StoreMaskBits(Item000Byte(), RunningCommand().bitMask, v == 1) ? HANDLER_OK : HANDLER_MISMATCH;
    }
    return SetRangeValue(line, ItemTyped(fields) ? kItemFlags : kPortFlags);
}

uint8_t ShowItemFlagBit(TerminalLine& line) {
    FieldReader fields(line);
    if (Item000(fields)) {
        ShowWriter(line).Flag((*Item000Byte() & RunningCommand().bitMask) != 0);
        return HANDLER_OK;
    }
    return ShowRangeValue(line, ItemTyped(fields) ? kItemFlags : kPortFlags);
}

// ---- Slot 215: 2-bit fields of byte 2, items only (commands 9171, 9172) ----

constexpr RangeValueRow kItemFieldRows[] = {
    {.kind = 1, .byte = ItemByte<2>, .field = BITS_32, .high = 3},
    {.kind = 2, .byte = ItemByte<2>, .field = BITS_54, .high = 3},
};
constinit const RangeValueSetting kItemFields = RangeValues(kItemForm, kItemWalk, kItemFieldRows);

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {210, SetDialPresetMode, ShowDialPresetMode},
    {211, SetFlagPresetRange, ShowFlagPreset},
    {212, SetItemWord9160, ShowItemWord9160},
    {213, SetItemFlagBit, ShowItemFlagBit},
    {215, SetRangeValueOf<kItemFields>, ShowRangeValueOf<kItemFields>},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {9361, 210, 0, 0, 0},
    {169, 211, 0, 0, 0},
    {9160, 212, 1, 0, 0},
    {9162, 213, 1, 0, 0x02},
    {9163, 213, KIND_9163, 0, 0x01},
    {9171, 215, 1, 0, 0x04},
    {9172, 215, 2, 0, 0x08},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots210Block, kSlots, kCommands);
