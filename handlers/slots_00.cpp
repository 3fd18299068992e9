// Handler slots 0-9: the generic one-bit, two-bit and value options (slots 0,
// 4 and 8) and the small pairs of slots 1, 2, 3, 5 and 7. No command selects
// slots 6 and 9.
#include "engine/handler_registry.h"
#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"

namespace {

constexpr uint8_t Bit(int n) { return static_cast<uint8_t>(1u << n); }

// ---- Slot 0: one option bit ------------------------------------------------------
//
// NNN=d: the digit sets (1) or clears (0) the bitMask bit of the option byte
// that subKind (a location kind) and optionIndex name.

struct FixedLocation {
    // Compared with the command's subKind; the kinds 1, 2, 6 and 7 are resolved in OptionBitByte
    // before this table is searched.
    uint8_t kind;
    uint8_t* byte;
};

// Several kinds may name one byte, since the command's bitMask picks the bit: kinds 32 and 69 both
// lead to byte 12 of OptionBlock080, where command 817 uses bit 7 and command 431 bit 3. Slot 4
// keeps fields in bits 5-4 and 1-0 of the same byte, so a new mask there must avoid them.
constinit const FixedLocation kOptionBitBytes[] = {
    {3, AreaAddress(OptionBlock066, 0)},       {5, AreaAddress(OptionBlock006, 0)},
    {12, AreaAddress(OptionBlock040, 36)},     {14, AreaAddress(OptionBlock139, 0)},
    {16, AreaAddress(OptionBlock139, 2)},      {21, AreaAddress(OptionBlock132, 2)},
    {24, AreaAddress(OptionBlock103, 0)},      {28, AreaAddress(OptionBlock080, 9)},
    {29, AreaAddress(OptionBlock080, 20)},     {31, AreaAddress(OptionBlock003, 1)},
    {32, AreaAddress(OptionBlock080, 12)},     {69, AreaAddress(OptionBlock080, 12)},
    {34, AreaAddress(OptionBlock104, 0)},      {37, AreaAddress(OptionBlock080, 38)},
    {38, AreaAddress(OptionBlock080, 38)},     {41, AreaAddress(LooseOptionBytesA, 0)},
    {44, AreaAddress(LooseOptionBytesA, 0)},   {43, AreaAddress(OptionBlock003, 14)},
    {45, AreaAddress(AddressSettingsA, 1530)}, {46, AreaAddress(LooseOptionBytesA, 3)},
    {47, AreaAddress(AddressSettingsA, 1538)}, {48, AreaAddress(LooseOptionBytesA, 5)},
    {50, AreaAddress(LooseOptionBytesA, 7)},   {51, AreaAddress(OptionBlock139, 5)},
    {52, AreaAddress(OptionBlock132, 3)},      {61, AreaAddress(LooseOptionBytesF, 37)},
    {62, AreaAddress(OptionBlock080, 40)},     {63, AreaAddress(OptionBlock080, 481)},
    {64, AreaAddress(OptionBlock080, 481)},    {65, AreaAddress(OptionBlock080, 481)},
    {67, AreaAddress(OptionBlock080, 482)},    {68, AreaAddress(OptionBlock080, 483)},
};

// The option byte of a slot 0 command; nullptr for a location kind that no
// command uses.
uint8_t* OptionBitByte(const CommandDescriptor& d) {
    // These four kinds add optionIndex to the start of a run, so one kind can serve several
    // commands: 659 and 134 are both kind 1, with indexes 0 and 1. The fixed kinds searched below
    // ignore optionIndex.
    switch (d.subKind) {
        case 1: return OptionByte(OPTION_RUN_003 + d.optionIndex);
        case 2: return OptionByte(OPTION_RUN_040 + d.optionIndex);
        case 6: return OptionByte(OPTION_RUN_055 + d.optionIndex);
        case 7: return OptionByte(OPTION_RUN_063 + d.optionIndex);
        default: break;
    }
    for (const FixedLocation& loc : kOptionBitBytes)
        if (loc.kind == d.subKind) return loc.byte;
    // Both halves answer this with HANDLER_BAD_INPUT.
    return nullptr;
}

uint8_t SetOptionBit(TerminalLine& line) {
    const CommandDescriptor& d = RunningCommand();
    FieldReader fields(line);
    // Position 4 is the first character after "NNN="; positions count as for a three-digit
    // command, also when the command has four digits.
    const uint8_t on = fields.Digits(4, 1, 0, 1);
    uint8_t* byte = OptionBitByte(d);
    if (fields.Refused() || byte == nullptr) return HANDLER_BAD_INPUT;

    ReadBack check;
    // Only the mask bits change, which leaves the rest of the byte to the commands that share it.
    check.Expect(StoreMaskBits(byte, d.bitMask, on == 1));
    return check.Result();
}

uint8_t ShowOptionBit(TerminalLine& line) {
    const CommandDescriptor& d = RunningCommand();
    const uint8_t* byte = OptionBitByte(d);
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    // Tests for any bit of the mask; the rows of slot 0 carry one bit each, so that is the bit the
    // set wrote.
    ShowWriter(line).Flag((*byte & d.bitMask) != 0);
    return HANDLER_OK;
}

// ---- Slots 4 and 8: a small value in a field of one option byte -------------------

enum class ValueRule : uint8_t {
    PLAIN,
    CODED,            // the whole byte holds a code of the value
    DROPS_PORT_BITS,  // lowering the value clears bits 2-0 of PortTable52 byte 47 of every port
};

// Where a value lives: a fixed byte, or the option byte optionIndex + run.
struct ValueLocation {
    uint8_t kind;
    uint8_t low, high;  // accepted digits
    uint8_t* byte;      // nullptr: the option byte of `run`
    uint8_t run;
    // Not used under CODED, which reads and writes the byte as a whole.
    BitField field;
    ValueRule rule = ValueRule::PLAIN;
};

// A fixed byte wins, and optionIndex is then ignored. Otherwise the index is added to the run:
// command 91 (kind 1, optionIndex 3) lands on option byte OPTION_RUN_003 + 3.
uint8_t* ValueByte(const ValueLocation& loc, const CommandDescriptor& d) {
    return loc.byte != nullptr ? loc.byte : OptionByte(loc.run + d.optionIndex);
}

// Returns the first match, so a kind must stand only once in a table. On nullptr the callers
// refuse the command.
const ValueLocation* FindLocation(const ValueLocation* table, size_t n, uint8_t kind) {
    for (size_t i = 0; i < n; ++i)
        if (table[i].kind == kind) return &table[i];
    return nullptr;
}

// Fills the run column of rows with a fixed byte. ValueByte decides by the pointer and never
// compares against this value, so it marks nothing by itself.
constexpr uint8_t NO_RUN = 0;

// The rows of slot 4. Kinds are numbered per table: kind 21 is byte 482 of OptionBlock080 here but
// byte 3 of OptionBlock139 in kOptionValues. The `high` of a row must fit its field, so 3 is the
// limit for two bits.
constinit const ValueLocation kOptionFields[] = {
    {16, 0, 2, AreaAddress(LooseOptionBytesA, 7), NO_RUN, BITS_54},
    {12, 0, 2, AreaAddress(OptionBlock080, 12), NO_RUN, BITS_54},
    {21, 0, 2, AreaAddress(OptionBlock080, 482), NO_RUN, BITS_76, ValueRule::DROPS_PORT_BITS},
    {2, 0, 2, AreaAddress(OptionBlock003, 18), NO_RUN, BITS_54},
    {10, 0, 1, AreaAddress(OptionBlock080, 9), NO_RUN, BITS_76},
    {13, 0, 2, AreaAddress(OptionBlock040, 10), NO_RUN, BITS_54},
    {18, 0, 2, AreaAddress(OptionBlock139, 5), NO_RUN, BITS_10},
    {9, 0, 3, AreaAddress(OptionBlock080, 12), NO_RUN, BITS_10},
    {19, 0, 2, AreaAddress(LooseOptionBytesA, 6), NO_RUN, BITS_54},
    {17, 0, 3, AreaAddress(LooseOptionBytesA, 6), NO_RUN, BITS_76},
    {20, 0, 2, AreaAddress(AddressSettingsA, 32), NO_RUN, BITS_10},
};

// The rows of slot 8. A row with nullptr can serve several commands through optionIndex: kind 1
// covers 91 at index 3 and 846 at index 16. Kind 25 takes 0 to 5 and so needs the three bits of
// BITS_64, and kind 6 must stay within 0 to 3, the indexes of kValueCodes.
constinit const ValueLocation kOptionValues[] = {
    {21, 0, 3, AreaAddress(OptionBlock139, 3), NO_RUN, LOW_NIBBLE},
    {1, 0, 3, nullptr, OPTION_RUN_003, BITS_10},
    {2, 0, 3, nullptr, OPTION_RUN_003, BITS_54},
    {3, 0, 3, nullptr, OPTION_RUN_003, BITS_32},
    {4, 0, 3, nullptr, OPTION_RUN_003, BITS_54},
    {5, 0, 3, nullptr, OPTION_RUN_003, BITS_43},
    {6, 0, 3, nullptr, OPTION_RUN_003, WHOLE_BYTE, ValueRule::CODED},
    {7, 0, 3, AreaAddress(OptionBlock003, 7), NO_RUN, BITS_76},
    {8, 0, 3, nullptr, OPTION_RUN_040, BITS_54},
    {9, 0, 3, nullptr, OPTION_RUN_040, BITS_32},
    {10, 0, 3, nullptr, OPTION_RUN_040, BITS_10},
    {12, 0, 3, nullptr, OPTION_RUN_055, BITS_76},
    {13, 0, 3, nullptr, OPTION_RUN_055, BITS_54},
    {15, 0, 3, AreaAddress(OptionBlock006, 0), NO_RUN, BITS_54},
    {17, 0, 3, AreaAddress(OptionBlock040, 4), NO_RUN, BITS_76},
    {20, 0, 3, AreaAddress(OptionBlock078, 8), NO_RUN, BITS_10},
    {24, 0, 3, AreaAddress(OptionBlock080, 38), NO_RUN, BITS_10},
    {25, 0, 5, AreaAddress(LooseOptionBytesA, 2), NO_RUN, BITS_64},
    {26, 0, 3, AreaAddress(LooseOptionBytesA, 4), NO_RUN, BITS_10},
    {27, 1, 2, AreaAddress(LooseOptionBytesA, 7), NO_RUN, BITS_20},
    {29, 0, 3, AreaAddress(AddressSettingsB, 114), NO_RUN, BITS_10},
    {30, 0, 1, AreaAddress(OptionBlock080, 483), NO_RUN, BITS_10},
};

// The coded values of slot 8, kind 6: value v is stored as kValueCodes[v].
constexpr uint8_t kValueCodes[4] = {2, 7, 10, 15};

// Searches the codes for the stored byte: 10 is kValueCodes[2] and gives 2. A byte that is no code
// gives 0, the same digit that the code 2 gives.
uint8_t DecodeValue(uint8_t byte) {
    for (uint8_t v = 0; v < 4; ++v)
        if (kValueCodes[v] == byte) return v;
    return 0;
}

// The common set of slots 4 and 8; only the table differs. The row is looked up first because it
// holds the digit limits, then the value is read and the byte found, and nothing is stored until
// both are good.
uint8_t SetValueField(TerminalLine& line, const ValueLocation* table, size_t n) {
    const CommandDescriptor& d = RunningCommand();
    const ValueLocation* loc = FindLocation(table, n, d.subKind);
    if (loc == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const uint8_t value = fields.Digits(4, 1, loc->low, loc->high);
    uint8_t* byte = ValueByte(*loc, d);
    if (fields.Refused() || byte == nullptr) return HANDLER_BAD_INPUT;

    // Must run before the store below, because it compares the old field with the new value. Going
    // from 2 to 1 clears the port bits; going from 1 to 2, or storing 2 again, leaves them alone.
    if (loc->rule == ValueRule::DROPS_PORT_BITS && loc->field.get(byte) > value) {
        // p is a record number counted from 0, not a port number, and the loop covers the whole
        // table.
        for (size_t p = 0; p < records::PortTable52.Count(); ++p) SetBits20(0, records::PortTable52[p] + 47);
    }
    ReadBack check;
    // The digit limits of the row keep the value inside kValueCodes. Typing 3 stores 15 over the
    // whole byte, and no earlier bits are kept.
    if (loc->rule == ValueRule::CODED) {
        *byte = kValueCodes[value];
        check.Expect(*byte == kValueCodes[value]);
    } else {
        check.Expect(StoreField(loc->field, byte, value));
    }
    return check.Result();
}

uint8_t ShowValueField(TerminalLine& line, const ValueLocation* table, size_t n) {
    const CommandDescriptor& d = RunningCommand();
    const ValueLocation* loc = FindLocation(table, n, d.subKind);
    // A missing row skips ValueByte, which reads through its reference, so an unknown kind and a
    // missing byte end in the same refusal.
    const uint8_t* byte = loc != nullptr ? ValueByte(*loc, d) : nullptr;
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Digit(loc->rule == ValueRule::CODED ? DecodeValue(*byte) : loc->field.get(byte));
    return HANDLER_OK;
}

// Slot handlers receive the line alone, so these four functions bind the table that belongs to
// their slot.
uint8_t SetOptionField(TerminalLine& line) { return SetValueField(line, kOptionFields, std::size(kOptionFields)); }
uint8_t ShowOptionField(TerminalLine& line) { return ShowValueField(line, kOptionFields, std::size(kOptionFields)); }
uint8_t SetOptionValue(TerminalLine& line) { return SetValueField(line, kOptionValues, std::size(kOptionValues)); }
uint8_t ShowOptionValue(TerminalLine& line) { return ShowValueField(line, kOptionValues, std::size(kOptionValues)); }

// ---- Slot 1: a flag pair per number, single or range form (command 332) ---------
//
// 332=NN,-a,b or 332=NN,MM-a,b; b defaults to a.

constexpr RangeForm kNumberedFlagForm{2, 0, nullptr, 1, 96};
// No skip rules, and finishOnMismatch is true: after a difference the rest of the range is still
// written, and the difference is reported at the end.
constexpr RangeWalk kNumberedFlagWalk{ItemMap::NUMBER, 0, false, true};

// Record 0 belongs to number 1. The form accepts nothing below 1, which keeps n - 1 from wrapping.
uint8_t* NumberedFlagRecord(uint8_t n) { return records::NumberedTable12[n - 1u]; }

uint8_t SetNumberedFlagPair(TerminalLine& line) {
    const uint8_t mask = RunningCommand().bitMask;
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kNumberedFlagForm);
    // For 332=05,-1,0 the data starts at position 8, so a is read at 8 and b at 10. For
    // 332=05,08-1,0 it starts at 10. With 332=05,-1 the place of b is blank and both flags become
    // 1.
    const ValuePair values = ReadValuePair(fields, range.dataAt, 0, 1);
    const uint8_t a = values.first, b = values.second;
    if (fields.Refused()) return HANDLER_BAD_INPUT;

    return WalkRange(range, kNumberedFlagWalk, [&](uint8_t n) {
        uint8_t* rec = NumberedFlagRecord(n);
        // a and b go under the same mask into two neighbouring bytes of the record, 4 and 5.
        StoreMaskBits(rec + 4, mask, a == 1);
        StoreMaskBits(rec + 5, mask, b == 1);
        // The shift leaves bit 7 as 0 or 1, ready to compare with the typed digits. It matches the
        // 0x80 mask that command 332 carries, so mask and shift must change together.
        return (rec[4] >> 7) == a && (rec[5] >> 7) == b;
    });
}

uint8_t ShowNumberedFlagPair(TerminalLine& line) {
    const uint8_t mask = RunningCommand().bitMask;
    FieldReader fields(line);
    uint8_t n = 0;
    // Takes the single form only; a range such as 05,08 is refused. The numbers have no skip rule
    // here, so each one from 1 to 96 can be shown.
    if (!ReadShowTarget(fields, kNumberedFlagForm, kNumberedFlagWalk, n)) return HANDLER_BAD_INPUT;
    const uint8_t* rec = NumberedFlagRecord(n);
    ShowWriter out(line);
    out.Flag((rec[4] & mask) != 0);
    out.Flag((rec[5] & mask) != 0);
    return HANDLER_OK;
}

// ---- Slot 2: four flags and a level (command 9241) ------------------------------
//
// 9241=a,b,c,d,e: bits 7-4 of OptionBlock020 byte 36 and its bits 2-0; bit 3
// is never touched.

constexpr unsigned FLAG_BITS[4] = {7, 6, 5, 4};

// The five digits stand at positions 4, 6, 8, 10 and 12. Typing 1,0,1,0,5 puts 1010 into bits 7-4
// and 101 into bits 2-0: the byte becomes 0xA5 when bit 3 was 0 and 0xAD when it was 1.
uint8_t SetFlagsAndLevel(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t flags[4];
    for (unsigned i = 0; i < 4; ++i) flags[i] = fields.Digits(4 + 2 * i, 1, 0, 1);
    const uint8_t level = fields.Digits(12, 1, 0, 6);
    // All five fields have been read by now, so one bad field leaves the byte as it was.
    if (fields.Refused()) return HANDLER_BAD_INPUT;

    uint8_t* byte = &AreaByte(OptionBlock020, 36);
    for (unsigned i = 0; i < 4; ++i) StoreMaskBits(byte, Bit(FLAG_BITS[i]), flags[i] == 1);
    SetBits20(level, byte);

    ReadBack check;
    // Checks each part by itself instead of the whole byte, so the untouched bit 3 stays out of
    // the comparison.
    for (unsigned i = 0; i < 4; ++i) check.Expect(((*byte >> FLAG_BITS[i]) & 1) == flags[i]);
    check.Expect(GetBits20(byte) == level);
    // Written only after all five parts read back right; this store does not enter the check
    // result.
    if (!check.Failed()) AreaByte(OptionBlock147, 1) = 1;
    return check.Result();
}

uint8_t ShowFlagsAndLevel(TerminalLine& line) {
    const uint8_t* byte = &AreaByte(OptionBlock020, 36);
    ShowWriter out(line);
    // FLAG_BITS runs from 7 down to 4, so the flags come out in the order in which they are typed.
    for (unsigned bit : FLAG_BITS) out.Flag(((*byte >> bit) & 1) != 0);
    out.Digit(GetBits20(byte));
    return HANDLER_OK;
}

// ---- Slot 3: a port by index (commands 001, 316, 9228) --------------------------
//
// NNN=i-ppp: ppp is "000" or a code of 101-156 or 201-248.

// The port byte of index i, or nullptr for an index the command refuses.
uint8_t* IndexedPortByte(FieldReader& fields) {
    const uint8_t kind = RunningCommand().subKind;
    // Kind 3 (command 9228) has four port bytes; the kinds of 001 and 316 have two each.
    const uint8_t i = fields.Digits(4, 1, 1, kind == 3 ? 4 : 2);
    // Leaves before an offset is formed from a bad index; both callers test the pointer for this.
    if (i == FIELD_INVALID8) return nullptr;
    switch (kind) {
        // The offsets allow for indexes that start at 1: kind 1 uses bytes 42 and 43, kind 2 bytes
        // 6 and 7, and kind 3 bytes 44, 88, 132 and 176.
        case 1: return &AreaByte(OptionBlock003, 41u + i);
        case 2: return &AreaByte(OptionBlock139, 5u + i);
        case 3: return &AreaByte(OptionBlock080, 44u * i);
        default: fields.Refuse(); return nullptr;
    }
}

uint8_t SetPortByIndex(TerminalLine& line) {
    FieldReader fields(line);
    uint8_t* byte = IndexedPortByte(fields);
    // Read even after a bad index; the one test that follows covers both fields, so nothing is
    // stored for a half-valid line.
    const PositionIndex position = fields.Position(ParsePositionCode12Short, 6);
    if (fields.Refused() || byte == nullptr) return HANDLER_BAD_INPUT;

    // The byte keeps the port number, not the typed position, and the show hands that byte
    // straight to Port().
    const PortNumber port = LowPositionIndexToPort(position);
    *byte = port;
    ReadBack check;
    check.Expect(*byte == port);
    return check.Result();
}

uint8_t ShowPortByIndex(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t* byte = IndexedPortByte(fields);
    if (fields.Refused() || byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Port(*byte);
    return HANDLER_OK;
}

// ---- Slot 5: a two-bit value per half hour (command 9319) ------------------------
//
// 9319=a,hh,c-v: record a (0-2) of OptionBlock034, hour hh (0-23), half c.

struct QuarterField {
    // Points at the stored byte itself, so a store through it changes OptionBlock034.
    uint8_t* byte;
    BitField field;
};

// Turns the address fields into a byte and a two-bit field. A byte holds two hours of two halves
// each, so the 24 hours of a record take 12 bytes. For a = 1, hh = 13, c = 1 the byte is 12 + 6 =
// 18 and the field is kFields[1][1], BITS_10; hour 12 shares that byte through BITS_76 and
// BITS_54.
bool ReadQuarterField(FieldReader& fields, QuarterField& out) {
    const uint8_t a = fields.Digits(4, 1, 0, 2);
    const uint8_t hh = fields.Digits(6, 2, 0, 23);
    const uint8_t c = fields.Digits(9, 1, 0, 1);
    // Has to come before the lookup, because a refused digit is no valid index for kFields.
    if (fields.Refused()) return false;
    static constexpr BitField kFields[2][2] = {{BITS_76, BITS_54}, {BITS_32, BITS_10}};  // [hh odd][c]
    out.byte = &AreaByte(OptionBlock034, 12u * a + hh / 2u);
    out.field = kFields[hh % 2][c];
    return true;
}

uint8_t SetQuarterField(TerminalLine& line) {
    FieldReader fields(line);
    QuarterField q{};
    const bool found = ReadQuarterField(fields, q);
    // Position 11 follows c and its "-". The set accepts 1 to 3 only, while the two bits can also
    // hold 0 and the show prints whatever is there.
    const uint8_t v = fields.Digits(11, 1, 1, 3);
    // q is filled only when found is true, so both tests must pass before it is used.
    if (!found || fields.Refused()) return HANDLER_BAD_INPUT;
    ReadBack check;
    check.Expect(StoreField(q.field, q.byte, v));
    return check.Result();
}

uint8_t ShowQuarterField(TerminalLine& line) {
    FieldReader fields(line);
    QuarterField q{};
    if (!ReadQuarterField(fields, q)) return HANDLER_BAD_INPUT;
    ShowWriter(line).Digit(q.field.get(q.byte));
    return HANDLER_OK;
}

// ---- Slot 7: an entry of a port list (commands 9200, 9201, 9392) ----------------
//
// 9200=r,ee-ppp and 9201=r,ee-ppp: entry ee (1-16) of list 1 or 2 of record r
// (1-3) of OptionBlock006. 9392=gg,e-ppp: entry e (1-4) of group gg (0-15) of
// OptionBlock063; a port stands in one group at most. Entry 0 with "000"
// empties the whole list.

constexpr uint8_t PORT_LIST_9200 = 1;
// This number and its two neighbours are the subKinds in the rows of slot 7; ReadPortList and
// SetPortListEntry branch on them.
constexpr uint8_t PORT_LIST_9201 = 2;
constexpr uint8_t PORT_GROUPS_9392 = 3;
// The first byte of the groups in OptionBlock063. Sixteen groups of four entries take bytes 289 to
// 352.
constexpr size_t PORT_GROUP_BASE = 289;
constexpr unsigned PORT_GROUP_COUNT = 16;
constexpr unsigned PORT_GROUP_SIZE = 4;
constexpr unsigned PORT_LIST_SIZE = 16;

uint8_t* PortGroup(unsigned g) { return &AreaByte(OptionBlock063, PORT_GROUP_BASE + PORT_GROUP_SIZE * g); }

struct PortList {
    // Points at the stored list, not at a copy, so writing an entry changes the option area
    // directly.
    uint8_t* entries = nullptr;  // entry 1 at entries[0]
    unsigned size = 0;
    uint8_t entry = 0;  // the addressed entry; 0 for the whole list
};

// Reads the address fields; the lowest entry accepted is 0 for a set and 1
// for a show.
bool ReadPortList(FieldReader& fields, uint8_t lowestEntry, PortList& out) {
    const uint8_t kind = RunningCommand().subKind;
    if (kind == PORT_LIST_9200 || kind == PORT_LIST_9201) {
        const uint8_t r = fields.Digits(4, 1, 1, 3);
        out.entry = fields.Digits(6, 2, lowestEntry, PORT_LIST_SIZE);
        // On a refusal entries and size keep their defaults, so a caller must not use the list
        // after false.
        if (fields.Refused()) return false;
        // Each record takes 32 bytes from byte 8 on, the list of 9200 in the first 16 and that of
        // 9201 in the last 16. For 9201 with r = 2 this gives 8 + 32 + 16 = 56, so entry 1 is byte
        // 56 and entry 16 is byte 71.
        out.entries = &AreaByte(OptionBlock006, 8 + 32u * (r - 1u) + (kind == PORT_LIST_9201 ? 16 : 0));
        out.size = PORT_LIST_SIZE;
        return true;
    }
    if (kind == PORT_GROUPS_9392) {
        const uint8_t g = fields.Digits(4, 2, 0, PORT_GROUP_COUNT - 1);
        out.entry = fields.Digits(7, 1, lowestEntry, PORT_GROUP_SIZE);
        if (fields.Refused()) return false;
        out.entries = PortGroup(g);
        out.size = PORT_GROUP_SIZE;
        return true;
    }
    fields.Refuse();
    return false;
}

uint8_t SetPortListEntry(TerminalLine& line) {
    const bool groups = RunningCommand().subKind == PORT_GROUPS_9392;
    FieldReader fields(line);
    PortList list;
    // The lowest entry 0 admits the form that empties the list.
    const bool found = ReadPortList(fields, 0, list);
    // Both address forms put the code at position 9: 9200=2,05-101 has a short record and a long
    // entry, 9392=07,3-201 the reverse.
    const PositionIndex position = fields.Position(ParsePositionCodeChecked, 9);
    if (!found || fields.Refused()) return HANDLER_BAD_INPUT;
    // The groups take only ports of the third range.
    if (groups && position >= 1 && position <= 108) return HANDLER_BAD_INPUT;
    // "000" reads as position 0 and means no port, so it is not sent through the map.
    const PortNumber port = position == 0 ? 0 : PositionIndexToPort(position);
    // A real position that maps to no port is refused, so that it cannot be stored as an empty
    // entry.
    if (position != 0 && (port == 0 || port == FIELD_INVALID8)) return HANDLER_BAD_INPUT;

    ReadBack check;
    // Entry 0 addresses the list as a whole. With a port it is refused before anything is written;
    // with "000" every entry is set to 0 and read back.
    if (list.entry == 0) {
        if (port != 0) return HANDLER_BAD_INPUT;
        for (unsigned e = 0; e < list.size; ++e) {
            list.entries[e] = 0;
            check.Expect(list.entries[e] == 0);
        }
        return check.Result();
    }
    // The sweep comes before the store, because afterwards it would remove the new entry as well.
    // If port p stands in group 2 and is typed for group 7, its old entry turns 0 and group 7 then
    // receives it. The lists of 9200 and 9201 have no such sweep, so a port may stand in them more
    // than once.
    if (groups) {
        // Take the port out of every group first.
        for (unsigned g = 0; g < PORT_GROUP_COUNT; ++g) {
            uint8_t* group = PortGroup(g);
            for (unsigned e = 0; e < PORT_GROUP_SIZE; ++e) {
                // With port 0 the sweep rewrites only entries that are already 0, so emptying one
                // entry disturbs no other.
                if (group[e] != port) continue;
                group[e] = 0;
                check.Expect(group[e] == 0);
                // One hit per group is enough, as each set takes earlier copies out before it
                // stores.
                break;
            }
        }
    }
    // The entry is at least 1 here, since entry 0 has returned above.
    list.entries[list.entry - 1] = port;
    check.Expect(list.entries[list.entry - 1] == port);
    return check.Result();
}

uint8_t ShowPortListEntry(TerminalLine& line) {
    FieldReader fields(line);
    PortList list;
    // The lowest entry 1 refuses the whole-list form, so entry - 1 stays inside the list.
    if (!ReadPortList(fields, 1, list)) return HANDLER_BAD_INPUT;
    ShowWriter(line).Port(list.entries[list.entry - 1]);
    return HANDLER_OK;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {0, SetOptionBit, ShowOptionBit},         {1, SetNumberedFlagPair, ShowNumberedFlagPair},
    {2, SetFlagsAndLevel, ShowFlagsAndLevel}, {3, SetPortByIndex, ShowPortByIndex},
    {4, SetOptionField, ShowOptionField},     {5, SetQuarterField, ShowQuarterField},
    {7, SetPortListEntry, ShowPortListEntry}, {8, SetOptionValue, ShowOptionValue},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    // Slot 0, kind 1: option byte optionIndex of run 0.
    {659, 0, 1, 0, Bit(2)},
    {810, 0, 1, 0, Bit(6)},
    {812, 0, 1, 0, Bit(4)},
    {813, 0, 1, 0, Bit(5)},
    {9313, 0, 1, 0, Bit(7)},
    {134, 0, 1, 1, Bit(6)},
    {671, 0, 1, 1, Bit(5)},
    {675, 0, 1, 1, Bit(7)},
    {22, 0, 1, 3, Bit(4)},
    {143, 0, 1, 3, Bit(3)},
    {123, 0, 1, 8, Bit(3)},
    {124, 0, 1, 8, Bit(7)},
    {137, 0, 1, 8, Bit(6)},
    {182, 0, 1, 8, Bit(4)},
    {811, 0, 1, 8, Bit(5)},
    {612, 0, 1, 13, Bit(6)},
    {9365, 0, 1, 13, Bit(7)},
    {502, 0, 1, 15, Bit(1)},
    {509, 0, 1, 15, Bit(3)},
    {843, 0, 1, 16, Bit(7)},
    {844, 0, 1, 16, Bit(6)},
    {845, 0, 1, 17, Bit(6)},
    {344, 0, 1, 18, Bit(5)},
    {347, 0, 1, 18, Bit(4)},
    {352, 0, 1, 18, Bit(3)},
    {2, 0, 1, 20, Bit(4)},
    {342, 0, 1, 20, Bit(6)},
    {346, 0, 1, 20, Bit(7)},
    {708, 0, 1, 20, Bit(5)},
    {700, 0, 1, 22, Bit(6)},
    {703, 0, 1, 23, Bit(6)},
    {720, 0, 1, 23, Bit(5)},
    {9217, 0, 1, 23, Bit(2)},
    {31, 0, 1, 24, Bit(1)},
    {32, 0, 1, 24, Bit(0)},
    {841, 0, 1, 24, Bit(4)},
    {613, 0, 1, 26, Bit(1)},
    {814, 0, 1, 26, Bit(3)},
    {9251, 0, 1, 26, Bit(0)},
    {324, 0, 1, 27, Bit(2)},
    {330, 0, 1, 27, Bit(3)},
    {336, 0, 1, 28, Bit(3)},
    {9281, 0, 1, 31, Bit(3)},
    {9282, 0, 1, 31, Bit(2)},
    {9283, 0, 1, 31, Bit(1)},
    // Slot 0, kind 2: run 32.
    {392, 0, 2, 1, Bit(7)},
    {849, 0, 2, 1, Bit(6)},
    {609, 0, 2, 3, Bit(1)},
    {713, 0, 2, 6, Bit(7)},
    {39, 0, 2, 7, Bit(7)},
    {626, 0, 2, 7, Bit(1)},
    {714, 0, 2, 7, Bit(4)},
    {9242, 0, 2, 7, Bit(5)},
    // Slot 0, kind 6: run 40.
    {131, 0, 6, 0, Bit(3)},
    {133, 0, 6, 0, Bit(6)},
    {138, 0, 6, 0, Bit(2)},
    {618, 0, 6, 0, Bit(7)},
    {9285, 0, 6, 0, Bit(0)},
    {380, 0, 6, 2, Bit(4)},
    {842, 0, 6, 2, Bit(6)},
    {9271, 0, 6, 2, Bit(5)},
    {375, 0, 6, 3, Bit(4)},
    {524, 0, 6, 4, Bit(3)},
    {617, 0, 6, 5, Bit(4)},
    {45, 0, 6, 16, Bit(4)},
    {46, 0, 6, 16, Bit(3)},
    // Slot 0, kind 7: run 58.
    {9364, 0, 7, 2, Bit(1)},
    // Slot 0, fixed bytes.
    {650, 0, 3, 0, Bit(0)},
    {658, 0, 3, 0, Bit(1)},
    {9205, 0, 5, 0, Bit(7)},
    {9289, 0, 12, 0, Bit(0)},
    {416, 0, 14, 0, Bit(0)},
    {411, 0, 16, 0, Bit(0)},
    {9288, 0, 21, 0, Bit(0)},
    {852, 0, 24, 0, Bit(0)},
    {97, 0, 28, 0, Bit(4)},
    {377, 0, 28, 0, Bit(0)},
    {622, 0, 28, 0, Bit(5)},
    {637, 0, 28, 0, Bit(3)},
    {9245, 0, 29, 0, Bit(4)},
    {9379, 0, 31, 0, Bit(0)},
    {817, 0, 32, 0, Bit(7)},
    {431, 0, 69, 0, Bit(3)},
    {9339, 0, 34, 0, Bit(0)},
    {677, 0, 37, 0, Bit(4)},
    {417, 0, 38, 0, Bit(2)},
    {510, 0, 41, 0, Bit(4)},
    {9503, 0, 44, 0, Bit(5)},
    {628, 0, 43, 0, Bit(0)},
    {9403, 0, 45, 0, Bit(0)},
    {9294, 0, 46, 0, Bit(3)},
    {9411, 0, 47, 0, Bit(0)},
    {405, 0, 48, 0, Bit(4)},
    {420, 0, 48, 0, Bit(6)},
    {425, 0, 50, 0, Bit(3)},
    {809, 0, 50, 0, Bit(7)},
    {661, 0, 51, 0, Bit(4)},
    {730, 0, 52, 0, Bit(2)},
    {808, 0, 52, 0, Bit(0)},
    {429, 0, 61, 0, Bit(0)},
    {9256, 0, 62, 0, Bit(5)},
    {9257, 0, 63, 0, Bit(0)},
    {9416, 0, 64, 0, Bit(1)},
    {827, 0, 65, 0, Bit(4)},
    {9418, 0, 67, 0, Bit(5)},
    {9165, 0, 68, 0, Bit(6)},
    {9450, 0, 68, 0, Bit(5)},

    {332, 1, 0, 0, 0x80},
    {9241, 2, 0, 0, 0},
    {1, 3, 1, 0, 0},
    {316, 3, 2, 0, 0},
    {9228, 3, 3, 0, 0},

    // Slot 4: a two-bit field by kind.
    {189, 4, 16, 0, 0},
    {412, 4, 12, 0, 0},
    {418, 4, 21, 0, 0},
    {521, 4, 2, 0, 0},
    {621, 4, 10, 0, 0},
    {629, 4, 13, 0, 0},
    {660, 4, 18, 0, 0},
    {689, 4, 9, 0, 0},
    {822, 4, 19, 0, 0},
    {859, 4, 17, 0, 0},
    {9429, 4, 20, 0, 0},

    {9319, 5, 0, 0, 0},
    {9200, 7, PORT_LIST_9200, 0, 0},
    {9201, 7, PORT_LIST_9201, 0, 0},
    {9392, 7, PORT_GROUPS_9392, 0, 0},

    // Slot 8: a value field by kind and optionIndex.
    {28, 8, 21, 0, 0},
    {91, 8, 1, 3, 0},
    {92, 8, 6, 2, 0},
    {93, 8, 5, 1, 0},
    {94, 8, 7, 0, 0},
    {95, 8, 3, 29, 0},
    {96, 8, 4, 29, 0},
    {132, 8, 13, 0, 0},
    {187, 8, 26, 0, 0},
    {317, 8, 24, 0, 0},
    {348, 8, 8, 2, 0},
    {373, 8, 10, 4, 0},
    {406, 8, 27, 0, 0},
    {508, 8, 2, 15, 0},
    {522, 8, 2, 16, 0},
    {623, 8, 30, 0, 0},
    {705, 8, 25, 0, 0},
    {725, 8, 9, 3, 0},
    {816, 8, 17, 0, 0},
    {846, 8, 1, 16, 0},
    {847, 8, 3, 24, 0},
    {851, 8, 12, 5, 0},
    {9206, 8, 15, 0, 0},
    {9224, 8, 9, 5, 0},
    {9439, 8, 29, 0, 0},
    {9531, 8, 20, 0, 0},
};

}  // namespace

// In slots 0, 3, 4, 7 and 8 a command row needs a subKind that the slot's switch, table or
// constants know; set and show alike refuse others. optionIndex matters in slots 0 and 8, bitMask
// in slots 0 and 1, and the remaining rows carry 0 there.
DEFINE_HANDLER_BLOCK(HandlerSlots00Block, kSlots, kCommands);
