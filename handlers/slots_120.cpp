// Handler slots 120-129: the level pair of the numbered records (slot 120),
// small nibble options (slot 121), whole-byte options (slots 123 and 124) and
// the port assignments of 378, 379 and 370 (slot 129). No command selects
// slots 125, 127 and 128; slots 122 and 126 keep the dispatch's fixed halves.
#include "engine/handler_registry.h"
#include "handlers/handler_frame.h"
#include "handlers/option_fields.h"
#include "handlers/range_forms.h"

namespace {

using namespace option_rows;

// ---- Slot 120: two levels of a numbered record, single or range (command 301) ----
//
// 301=NN,-a,b or 301=NN,MM-a,b: a into bits 6-4 of byte 4 and b into bits
// 6-4 of byte 5 of NumberedTable12 record n; only the levels 0 and 5 exist,
// and b defaults to a.

constexpr RangeForm kLevelPairForm{2, 0, nullptr, 1, 96};
constexpr RangeWalk kLevelPairWalk{ItemMap::NUMBER};
constexpr uint8_t LEVEL_OFF = 0;
constexpr uint8_t LEVEL_ON = 5;

uint8_t* LevelPairRecord(uint8_t n) { return records::NumberedTable12[n - 1u]; }

uint8_t ReadLevel(FieldReader& fields, unsigned p) {
    const uint8_t v = fields.Digits(p, 1, LEVEL_OFF, LEVEL_ON);
    if (v != FIELD_INVALID8 && v != LEVEL_OFF && v != LEVEL_ON) fields.Refuse();
    return v;
}

uint8_t SetNumberPairLevel(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kLevelPairForm);
    const uint8_t a = ReadLevel(fields, range.dataAt);
    const uint8_t b = fields.IsBlank(range.dataAt + 2) ? a : ReadLevel(fields, range.dataAt + 2);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    return WalkRange(range, kLevelPairWalk, [&](uint8_t n) {
        uint8_t* rec = LevelPairRecord(n);
        const bool first = StoreField(BITS_64, rec + 4, a);
        return StoreField(BITS_64, rec + 5, b) && first;
    });
}

uint8_t ShowNumberPairLevel(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t n = 0;
    if (!ReadShowTarget(fields, kLevelPairForm, kLevelPairWalk, n)) return HANDLER_BAD_INPUT;
    const uint8_t* rec = LevelPairRecord(n);
    ShowWriter out(line);
    out.Digit(GetBits64(rec + 4));
    out.Digit(GetBits64(rec + 5));
    return HANDLER_OK;
}

// ---- Slot 121: small options (374, 088, 9219) -----------------------------------

constinit const OptionFieldCommand kSmallOptions[] = {
    {1, {}, nullptr, 1, {Field(At(4, 2, 0, 10), IndexedBytes(OptionBlock055, 3), LOW_NIBBLE, 2)}},   // 374
    {3, {}, nullptr, 1, {Field(At(4, 2, 0, 10), IndexedBytes(OptionBlock080, 13), LOW_NIBBLE, 2)}},  // 088
    {4, {}, nullptr, 1, {Field(At(4, 1, 0, 5), IndexedBytes(LooseOptionBytesA, 3), BITS_64)}},       // 9219
};

// ---- Slots 123 and 124: whole-byte options, two decimal digits --------------------

constexpr OptionValue WholeByte(uint8_t lo, uint8_t hi, ByteRun byte) {
    return Field(At(4, 2, lo, hi), byte, WHOLE_BYTE, 2);
}

constinit const OptionFieldCommand kByteOptions[] = {
    {1, {}, nullptr, 1, {WholeByte(0, 30, IndexedBytes(OptionBlock055, 10))}},    // 302
    {5, {}, nullptr, 1, {WholeByte(1, 30, IndexedBytes(OptionBlock080, 10))}},    // 624
    {6, {}, nullptr, 1, {WholeByte(1, 72, IndexedBytes(AddressSettingsB, 29))}},  // 9434
    {7, {}, nullptr, 1, {WholeByte(0, 15, IndexedBytes(OptionArea835, 0))}},      // 835
    {8, {}, nullptr, 1, {WholeByte(0, 30, IndexedBytes(OptionBlock080, 488))}},   // 9161
};

constinit const OptionFieldCommand kSingleByteOption[] = {
    {0, {}, nullptr, 1, {WholeByte(1, 18, IndexedBytes(OptionBlock058, 3))}},  // 087
};

// ---- Slot 129: port assignments (378, 379, 370) ------------------------------------
//
// NNN=aa-PPP: a port of a 1xx or 2xx position (or "000", none) into entry a
// of its table. 370 keeps a port in one entry of its list only.

constexpr uint8_t KIND_378 = 3;
constexpr uint8_t KIND_379 = 4;
constexpr uint8_t KIND_370 = 5;

struct AssignedPortTable {
    uint8_t kind;
    uint8_t entries;  // a = 1..entries
    ByteRun bytes;    // entry 1 and the distance between entries
    bool onePlaceOnly;
};

constinit const AssignedPortTable kAssignedPorts[] = {
    {KIND_378, 48, IndexedRecordBytes(records::CoLineTable20, 3), false},
    {KIND_379, 96, IndexedRecordBytes(records::NumberedTable12, 10), false},
    {KIND_370, 15, IndexedBytes(PortListTable15, 0, 1, 15), true},
};

constexpr unsigned ASSIGNED_PORT_AT = 7;

uint8_t* AssignedEntry(const AssignedPortTable& t, uint8_t a) {
    return t.bytes.first + size_t(a - 1u) * t.bytes.stride;
}

// The table of the running command and its entry a at position 4.
uint8_t* ReadAssignedEntry(FieldReader& fields, const AssignedPortTable*& table) {
    table = RowOfKind(kAssignedPorts);
    if (table == nullptr) {
        fields.Refuse();
        return nullptr;
    }
    const uint8_t a = fields.Digits(4, 2, 1, table->entries);
    return fields.Refused() ? nullptr : AssignedEntry(*table, a);
}

uint8_t SetAssignedPort(TerminalLine& line) {
    FieldReader fields(line);
    const AssignedPortTable* table = nullptr;
    uint8_t* entry = ReadAssignedEntry(fields, table);
    const PositionIndex position = fields.Position(ParsePositionCode12, ASSIGNED_PORT_AT);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    if (position != 0 && ClassifyPositionIndex(position) > 1) return HANDLER_BAD_INPUT;
    const PortNumber port = LowPositionIndexToPort(position);

    if (table->onePlaceOnly && port != 0)
        for (uint8_t a = 1; a <= table->entries; ++a)
            if (*AssignedEntry(*table, a) == port) *AssignedEntry(*table, a) = 0;
    ReadBack check;
    check.Expect(StoreField(WHOLE_BYTE, entry, port));
    return check.Result();
}

uint8_t ShowAssignedPort(TerminalLine& line) {
    FieldReader fields(line);
    const AssignedPortTable* table = nullptr;
    const uint8_t* entry = ReadAssignedEntry(fields, table);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Port(*entry);
    return HANDLER_OK;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {120, SetNumberPairLevel, ShowNumberPairLevel},
    {121, RunRowOfKind<kSmallOptions, SetOptionFields>, RunRowOfKind<kSmallOptions, ShowOptionFields>},
    {123, RunRowOfKind<kByteOptions, SetOptionFields>, RunRowOfKind<kByteOptions, ShowOptionFields>},
    {124, RunRowOfKind<kSingleByteOption, SetOptionFields>, RunRowOfKind<kSingleByteOption, ShowOptionFields>},
    {129, SetAssignedPort, ShowAssignedPort},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {301, 120, 0, 0, 0},        {374, 121, 1, 0, 0}, {88, 121, 3, 0, 0},         {9219, 121, 4, 0, 0},
    {302, 123, 1, 0, 0},        {624, 123, 5, 0, 0}, {9434, 123, 6, 0, 0},       {835, 123, 7, 0, 0},
    {9161, 123, 8, 0, 0},       {87, 124, 0, 0, 0},  {378, 129, KIND_378, 0, 0}, {379, 129, KIND_379, 0, 0},
    {370, 129, KIND_370, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots120Block, kSlots, kCommands);
