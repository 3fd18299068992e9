// Handler slots 110-119: the two-parameter options (slot 110), small values
// per index 1-3 (slots 114, 116, 117) and single-digit options (slot 119).
// No command selects slots 111-113 and 118; the dispatch fixes slot 115.
#include "engine/handler_registry.h"
#include "handlers/dial_digit_lists.h"
#include "handlers/handler_frame.h"
#include "handlers/option_fields.h"

namespace {

using namespace option_rows;

// ---- Slot 110: two-parameter options -----------------------------------------------

// 314: the records 1 and 2 take 1-10, the others 1-11.
bool Refuses314(uint8_t a, uint8_t b) { return a <= 2 && b == 11; }
// 685: 91-98 are no values.
bool Refuses685(uint8_t, uint8_t b) { return b >= 91 && b <= 98; }
// 9441: only the codes 10, 11, 30 and 99 have an option.
bool Refuses9441Code(uint8_t code) { return code != 10 && code != 11 && code != 30 && code != 99; }

constexpr uint8_t RECORD80_FIRST = 45;  // OptionBlock080: four 44-byte records from byte 45
constexpr uint8_t RECORD80_SIZE = 44;
constexpr uint8_t KIND_615 = 18;
constexpr uint8_t KIND_690 = 26;

constinit const OptionFieldCommand kTwoParamOptions[] = {
    {.kind = 28,  // 122=a,b: a dial character in bits 7-4, b in bits 1-0
     .valueCount = 2,
     .values = {{At(4, 1, 0, 9), IndexedBytes(LooseOptionBytesA, 27), ValueKind::DIAL_CHAR},
                Field(At(6, 1, 0, 2), IndexedBytes(LooseOptionBytesA, 27), BITS_10)}},
    {.kind = 4,  // 314=a-bb
     .index = At(4, 1, 1, 4),
     .valueCount = 1,
     .values = {Field(At(6, 2, 1, 11), IndexedBytes(OptionBlock148, 0, 1, 4), LOW_NIBBLE, 2, Refuses314)}},
    {.kind = 12,  // 683=a-b
     .index = At(4, 1, 1, 6),
     .valueCount = 1,
     .values = {Field(At(6, 1, 0, 3), IndexedRecordBytes(records::OptionBlock085, 11), BITS_10)}},
    {.kind = 13,  // 684=aa-b: the bitMask bits of the record's byte 0
     .index = At(4, 2, 1, 15),
     .valueCount = 1,
     .values = {Flag(At(7, 1, 0, 1), IndexedRecordBytes(records::FlagMaskTable, 0), 0)}},
    {.kind = 9,  // 685=a-bb
     .index = At(4, 1, 1, 6),
     .valueCount = 1,
     .values = {Field(At(6, 2, 1, 99), IndexedRecordBytes(records::OptionBlock085, 10), WHOLE_BYTE, 2, Refuses685)}},
    {.kind = 7,  // 691=a-b
     .index = At(4, 1, 1, 6),
     .valueCount = 1,
     .values = {Field(At(6, 1, 0, 6), IndexedRecordBytes(records::OptionBlock085, 1), BITS_64)}},
    {.kind = 16,  // 692=a-bb
     .index = At(4, 1, 1, 6),
     .valueCount = 1,
     .values = {Field(At(6, 2, 1, 15), IndexedRecordBytes(records::OptionBlock085, 12), LOW_NIBBLE, 2)}},
    {.kind = 10,  // 694=a-bb
     .index = At(4, 1, 1, 6),
     .valueCount = 1,
     .values = {Field(At(6, 2, 0, 15), IndexedRecordBytes(records::OptionBlock107, 0), LOW_NIBBLE, 2)}},
    {.kind = 11,  // 695=a-bb
     .index = At(4, 1, 1, 6),
     .valueCount = 1,
     .values = {Field(At(6, 2, 1, 96), IndexedRecordBytes(records::OptionBlock107, 1), WHOLE_BYTE, 2)}},
    {.kind = 20,  // 820=aa-b
     .index = At(4, 2, 1, 10),
     .valueCount = 1,
     .values = {Field(At(7, 1, 0, 7), IndexedBytes(OptionArea820, 0, 1, 10), BITS_20)}},
    {.kind = 21,  // 821=a-b: byte 33 of record a
     .index = At(4, 1, 1, 4),
     .valueCount = 1,
     .values = {Field(At(6, 1, 0, 7), IndexedBytes(OptionBlock080, RECORD80_FIRST + 33, RECORD80_SIZE, 4), BITS_20)}},
    {.kind = 29,  // 853=a-b: bit a-1 of byte 484
     .index = At(4, 1, 1, 4),
     .valueCount = 1,
     .values = {{At(6, 1, 0, 1), IndexedBytes(OptionBlock080, 484), ValueKind::BITMAP}}},
    {.kind = 14,  // 9227=a-b: byte 0 of record a
     .index = At(4, 1, 1, 4),
     .valueCount = 1,
     .values = {Field(At(6, 1, 0, 6), IndexedBytes(OptionBlock080, RECORD80_FIRST, RECORD80_SIZE, 4), BITS_20)}},
    {.kind = 22,  // 9229=a-b
     .index = At(4, 1, 1, 4),
     .valueCount = 1,
     .values = {Field(At(6, 1, 0, 7), IndexedBytes(OptionBlock080, RECORD80_FIRST, RECORD80_SIZE, 4), BITS_64)}},
    {.kind = 17,  // 9272=a,b
     .valueCount = 2,
     .values = {Field(At(4, 1, 0, 3), IndexedBytes(LooseOptionBytesA, 9), BITS_10),
                Field(At(6, 1, 1, 6), IndexedBytes(LooseOptionBytesA, 9), BITS_64)}},
    {.kind = 19,  // 9307=a,bb: b in option byte 9 (OptionBlock003 byte 10)
     .valueCount = 2,
     .values = {Field(At(4, 1, 0, 2), IndexedBytes(LooseOptionBytesA, 0), BITS_76),
                Field(At(6, 2, 0, 15), IndexedBytes(OptionBlock003, 10), LOW_NIBBLE, 2)}},
    {.kind = 27,  // 9356=a-bbb
     .index = At(4, 1, 1, 4),
     .valueCount = 1,
     .values = {Field({6, 3, 1, 180, true}, IndexedBytes(OptionArea9356, 0, 1, 4), WHOLE_BYTE, 3)}},
    {.kind = 23,  // 9441=aa-b: entry code-10 of CodeOptionTable
     .index = At(4, 2, 10, 99),
     .indexRefused = Refuses9441Code,
     .valueCount = 1,
     .values = {Field(At(7, 1, 1, 4), IndexedBytes(CodeOptionTable, 0, 1, 90), BITS_20)}},
};

// 615 and 690: a dial-digit list in every record of a table, typed as
// record, entry and number.
struct RecordDialList {
    uint8_t kind;
    DialDigitList list;  // the list of record 1
    uint16_t recordBytes;
    TypedField record;
    TypedField entry;  // lo is the lowest entry of a set (0, the whole list)
    uint8_t dataAt;

    // The list of record r (record.lo..record.hi).
    DialDigitList Of(uint8_t r) const { return list.StartingAt(list.first + size_t(r - record.lo) * recordBytes); }
};

// The list of record 1 at `offset`; the list of the last record must fit in
// the area as well.
template <size_t N>
constexpr RecordDialList RecordLists(uint8_t subKind, uint8_t (&area)[N], size_t offset, uint16_t recordBytes,
                                     TypedField record, TypedField entry, uint8_t dataAt,
                                     const DialListLayout& layout) {
    DialListIn(area, offset + size_t(record.hi - record.lo) * recordBytes, layout);
    return {subKind, DialListIn(area, offset, layout), recordBytes, record, entry, dataAt};
}

constinit const RecordDialList kRecordDialLists[] = {
    // 615=aa,bb-d...: entries of 12 bytes from byte 26 of the record; a clear
    // empties the 8 digit bytes only and is not read back.
    RecordLists(KIND_615, DialListTable, 26, records::DialListTable.Size(), At(4, 2, 1, 15), At(7, 2, 0, 20), 10,
                {.entries = 20, .entryBytes = 12, .digits = 16, .clearBytes = 8, .clearReadBack = false}),
    // 690=aa,b-d...: seven 8-byte entries in each 56-byte record from byte 103
    // (OptionBlock148 holds other settings before them).
    RecordLists(KIND_690, OptionBlock148, 103, 56, At(4, 2, 1, 15), At(7, 1, 0, 7), 9,
                {.entries = 7, .entryBytes = 8, .digits = 16, .clearBytes = 8}),
};

uint8_t SetRecordDialEntry(TerminalLine& line, const RecordDialList& row) {
    FieldReader fields(line);
    const uint8_t r = fields.Digits(row.record.at, row.record.digits, row.record.lo, row.record.hi);
    const uint8_t e = fields.Digits(row.entry.at, row.entry.digits, row.entry.lo, row.entry.hi);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    return row.Of(r).Set(fields, e, row.dataAt);
}

uint8_t ShowRecordDialEntry(TerminalLine& line, const RecordDialList& row) {
    FieldReader fields(line);
    const uint8_t r = fields.Digits(row.record.at, row.record.digits, row.record.lo, row.record.hi);
    const uint8_t e = fields.Digits(row.entry.at, row.entry.digits, 1, row.entry.hi);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    row.Of(r).Show(out, e);
    return HANDLER_OK;
}

uint8_t SetTwoParamOption(TerminalLine& line) {
    if (const RecordDialList* lists = RowOfKind(kRecordDialLists)) return SetRecordDialEntry(line, *lists);
    return RunRowOfKind<kTwoParamOptions, SetOptionFields>(line);
}

uint8_t ShowTwoParamOption(TerminalLine& line) {
    if (const RecordDialList* lists = RowOfKind(kRecordDialLists)) return ShowRecordDialEntry(line, *lists);
    return RunRowOfKind<kTwoParamOptions, ShowOptionFields>(line);
}

// ---- Slots 114, 116, 117: a value per index 1-3 (NNN=a-b) ------------------------

constexpr TypedField INDEX_1_3 = At(4, 1, 1, 3);
// OptionBlock061: record a at 4(a-1).

constinit const OptionFieldCommand kIndexedFields3[] = {
    {1, INDEX_1_3, nullptr, 1, {Field(At(6, 1, 0, 7), IndexedRecordBytes(records::OptionBlock061, 2, 3), BITS_20)}},
    {2, INDEX_1_3, nullptr, 1, {Field(At(6, 1, 0, 7), IndexedRecordBytes(records::OptionBlock061, 3, 3), BITS_20)}},
    {3, INDEX_1_3, nullptr, 1, {Field(At(6, 1, 0, 7), IndexedRecordBytes(records::OptionBlock061, 3, 3), BITS_64)}},
    {4, INDEX_1_3, nullptr, 1, {Field(At(6, 1, 0, 6), IndexedBytes(OptionArea9212, 0, 1, 3), BITS_20)}},
    {5, INDEX_1_3, nullptr, 1, {Field(At(6, 1, 0, 6), IndexedBytes(OptionArea9212, 0, 1, 3), BITS_64)}},
};

constinit const OptionFieldCommand kIndexedFields2[] = {
    {1, INDEX_1_3, nullptr, 1, {Field(At(6, 1, 0, 3), IndexedRecordBytes(records::OptionBlock061, 0, 3), BITS_10)}},
};

constinit const OptionFieldCommand kIndexedSettings[] = {
    {2, INDEX_1_3, nullptr, 1, {Field(At(6, 1, 1, 9), IndexedRecordBytes(records::OptionBlock061, 1, 3), LOW_NIBBLE)}},
    // 9208 and 9209 share OptionBlock080 byte 13 + a.
    {3, INDEX_1_3, nullptr, 1, {Field(At(6, 1, 0, 2), IndexedBytes(OptionBlock080, 14, 1, 3), BITS_54)}},
    {4, INDEX_1_3, nullptr, 1, {Flag(At(6, 1, 0, 1), IndexedBytes(OptionBlock080, 14, 1, 3), 0x02)}},
};

// ---- Slot 119: a single-digit option (NNN=v) ------------------------------------

// 9262 has no values 1 and 2.
bool Refuses9262(uint8_t, uint8_t v) { return v == 1 || v == 2; }

constinit const OptionFieldCommand kSingleDigitOptions[] = {
    {2, {}, nullptr, 1, {Field(At(4, 1, 0, 6), IndexedBytes(OptionBlock055, 7), BITS_75)}},
    {3, {}, nullptr, 1, {Field(At(4, 1, 0, 6), IndexedBytes(OptionBlock040, 55), LOW_NIBBLE, 1, Refuses9262)}},
};

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {110, SetTwoParamOption, ShowTwoParamOption},
    {114, RunRowOfKind<kIndexedFields3, SetOptionFields>, RunRowOfKind<kIndexedFields3, ShowOptionFields>},
    {116, RunRowOfKind<kIndexedFields2, SetOptionFields>, RunRowOfKind<kIndexedFields2, ShowOptionFields>},
    {117, RunRowOfKind<kIndexedSettings, SetOptionFields>, RunRowOfKind<kIndexedSettings, ShowOptionFields>},
    {119, RunRowOfKind<kSingleDigitOptions, SetOptionFields>, RunRowOfKind<kSingleDigitOptions, ShowOptionFields>},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {122, 110, 28, 0, 0},    {314, 110, 4, 0, 0},   {615, 110, KIND_615, 0, 0}, {683, 110, 12, 0, 0},
    {684, 110, 13, 0, 0x01}, {685, 110, 9, 0, 0},   {690, 110, KIND_690, 0, 0}, {691, 110, 7, 0, 0},
    {692, 110, 16, 0, 0},    {694, 110, 10, 0, 0},  {695, 110, 11, 0, 0},       {820, 110, 20, 0, 0},
    {821, 110, 21, 0, 0},    {853, 110, 29, 0, 0},  {9227, 110, 14, 0, 0},      {9229, 110, 22, 0, 0},
    {9272, 110, 17, 0, 0},   {9307, 110, 19, 0, 0}, {9356, 110, 27, 0, 0},      {9441, 110, 23, 0, 0},
    {50, 114, 1, 0, 0},      {51, 114, 2, 0, 0},    {52, 114, 3, 0, 0},         {9212, 114, 4, 0, 0},
    {9213, 114, 5, 0, 0},    {9202, 116, 1, 0, 0},  {9204, 117, 2, 0, 0},       {9208, 117, 3, 0, 0},
    {9209, 117, 4, 0, 0},    {144, 119, 2, 0, 0},   {9262, 119, 3, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots110Block, kSlots, kCommands);
