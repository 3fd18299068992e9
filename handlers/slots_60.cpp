// Handler slots 60-69: the confirmed system clear (007), dial codes and
// numbers, the state of a terminal, and the port-range flags of slot 68.
// Slot 60 is the dispatch's UNSUPPORTED_SLOT; no command selects 62 and 69.
#include "engine/console.h"
#include "engine/extension_index.h"
#include "engine/handler_registry.h"
#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"

namespace {

// ---- Slot 61: the confirmed system clear (command 007) ------------------------------
//
// The console has replaced the code by its prompt and taken the answer: the
// clear prompt puts the answer at position 16, the prompt "ﾘｾｯﾄ" stands at
// positions 4-7 and only acknowledges.

constexpr uint8_t kResetPrompt[] = {0xD8, 0xBE, 0xAF, 0xC4};
constexpr unsigned CLEAR_ANSWER_AT = 16;
constexpr uint8_t kClearedMarker[] = {0xFF, 0xFF, 0xFF, 0x00};

// All four bytes must match. A single different character from position 4 on means the prompt is
// no longer on the line, and the caller then looks at the answer position instead.
bool ShowsResetPrompt(const FieldReader& fields) {
    for (unsigned i = 0; i < std::size(kResetPrompt); ++i)
        if (fields.CharAt(4 + i) != kResetPrompt[i]) return false;
    return true;
}

// Two kinds of terminal get HANDLER_OK here. A maintenance terminal gets it whatever it answers,
// and the page-read terminal gets it only while the reset prompt is on its line. Any other
// terminal, or the page-read terminal without the prompt, is refused before anything is written.
uint8_t ConfirmSystemClear(TerminalLine& line) {
    const FieldReader fields(line);
    const uint8_t terminal = GetCommandTerminal();
    if (IsMaintenanceTerminal(terminal)) {
        // A declined clear is not an input error: any answer but '1' leaves the data untouched and
        // still returns HANDLER_OK. The prompt is tested first, so a line still showing it never
        // clears, whatever stands at position 16.
        if (ShowsResetPrompt(fields) || fields.CharAt(CLEAR_ANSWER_AT) != '1') return HANDLER_OK;
        for (size_t i = 0; i < std::size(kClearedMarker); ++i) AreaByte(ImageStateMarker, i) = kClearedMarker[i];
        ClearExtensionIndexLists();
        return HANDLER_OK;
    }
    if (terminal == PAGE_READ_TERMINAL && ShowsResetPrompt(fields)) return HANDLER_OK;
    return HANDLER_BAD_INPUT;
}

// ---- Slot 63: a number and two small values (command 9337) ---------------------------
//
// 9337=nnn,f,v: the number (1-999) in OptionBlock020 bytes 8-9, f in bit 2 and
// v in bits 1-0 of byte 19; "000" alone clears.

constexpr uint8_t TRIPLE_FLAG = 0x04;

// The number decides which of two forms applies, so it is read first. All writes of the long form
// wait until every field has been accepted, so a bad f or v cannot leave a new number beside old
// bits.
uint8_t SetTripleValue(TerminalLine& line) {
    FieldReader fields(line);
    const uint16_t number = fields.Digits16(4, 3, 0, 999);
    uint8_t* low = &AreaByte(OptionBlock020, 8);
    uint8_t* bits = &AreaByte(OptionBlock020, 19);
    ReadBack check;
    // The clear form is recognised before f and v are read, so the operator need not supply them.
    if (number == 0 && fields.IsBlank(8)) {
        low[0] = 0;
        low[1] = 0;
        // One write zeroes the flag and the value together, as they are neighbours in bits 2-0.
        SetBits20(0, bits);
        check.Expect(low[0] == 0 && low[1] == 0 && GetBits20(bits) == 0);
        return check.Result();
    }
    const uint8_t flag = fields.Digits(8, 1, 0, 1);
    const uint8_t value = fields.Digits(10, 1, 0, 2);
    // Zero is valid only in the clear form, so "000,1,2" is refused here although each field is in
    // range.
    if (fields.Refused() || number == 0) return HANDLER_BAD_INPUT;
    low[0] = static_cast<uint8_t>(number);
    low[1] = static_cast<uint8_t>(number >> 8);
    // The number is rebuilt from the stored bytes, not from the local value. For 999 (0x3E7) the
    // bytes are 0xE7 and 0x03, and 0xE7 | 0x300 gives 999 again.
    check.Expect((low[0] | low[1] << 8) == number);
    // The flag and the value are stored separately in the same byte. With f = 1 and v = 2, bits
    // 2-0 end as binary 110.
    check.Expect(StoreMaskBits(bits, TRIPLE_FLAG, flag == 1));
    check.Expect(StoreField(BITS_10, bits, value));
    return check.Result();
}

uint8_t ShowTripleValue(TerminalLine& line) {
    const uint8_t* low = &AreaByte(OptionBlock020, 8);
    const uint8_t bits = AreaByte(OptionBlock020, 19);
    ShowWriter out(line);
    out.Number(static_cast<uint16_t>(low[0] | low[1] << 8), 3, 10);
    out.Flag((bits & TRIPLE_FLAG) != 0);
    out.Digit(GetBits10(&bits));
    return HANDLER_OK;
}

// ---- Slot 64: a short dial code (commands 000, 083) -----------------------------------
//
// Four dial digits in OptionBlock003 bytes 28-29 (000) or 30-31 (083); "00"
// clears the code.

DialDigitField ShortDialCode(uint8_t kind) { return {&AreaByte(OptionBlock003, kind == 2 ? 30 : 28), 4}; }

// A full code fills positions 4-7, so a blank position 7 means fewer than four digits. The only
// short input accepted is the clear form: "1234" is stored, "00" clears and "123" is refused. Set
// and show both get the field from ShortDialCode, so they address the same bytes.
uint8_t SetShortDialCode(TerminalLine& line) {
    const uint8_t kind = RunningCommand().subKind;
    FieldReader fields(line);
    const DialDigitField code = ShortDialCode(kind);
    ReadBack check;
    if (fields.IsBlank(7)) {
        if (!fields.ZeroRun(4, 2)) return HANDLER_BAD_INPUT;
        code.Clear(check);
        return check.Result();
    }
    code.Store(fields, 4, check);
    return check.Result();
}

uint8_t ShowShortDialCode(TerminalLine& line) {
    ShowWriter(line).DialDigits(ShortDialCode(RunningCommand().subKind));
    return HANDLER_OK;
}

// ---- Slot 65: a dial number (commands 9300, 164, 163) ---------------------------------

constexpr uint8_t DIAL_NUMBER_9300 = 1;
constexpr uint8_t DIAL_NUMBER_164 = 2;
constexpr uint8_t DIAL_NUMBER_163 = 3;

// Eleven digits take six bytes, so the 9300 number fills bytes 13-18 and ends just before byte 19,
// which slot 63 uses. The default case stands for 163 but also catches unknown kinds.
// SetDialNumber refuses those in its own switch, while ShowDialNumber relies on kCommands
// registering only the three known kinds.
DialDigitField DialNumber(uint8_t kind) {
    switch (kind) {
        case DIAL_NUMBER_9300: return {&AreaByte(OptionBlock020, 13), 11};
        case DIAL_NUMBER_164: return {&AreaByte(OptionBlock099, 0), 4};
        default: return {&AreaByte(OptionBlock080, 31), 5};
    }
}

// The leading digits that 9300 refuses after its first "0".
bool RefusedTrunkPrefix(const FieldReader& fields) {
    // Matching starts at position 5, after the leading "0", and stops at the end of the prefix, so
    // whatever digits follow do not matter.
    const auto starts = [&](const char* digits) {
        for (unsigned i = 0; digits[i] != '\0'; ++i)
            if (fields.CharAt(5 + i) != static_cast<uint8_t>(digits[i])) return false;
        return true;
    };
    // Seen from position 4, these refuse numbers beginning 00, 0120, 0990, 070, 080 and 090. A
    // number such as 0312345678 passes. The order of the prefixes has no effect on the result.
    for (const char* prefix : {"0", "120", "990", "70", "80", "90"})
        if (starts(prefix)) return true;
    return false;
}

uint8_t SetDialNumber(TerminalLine& line) {
    const uint8_t kind = RunningCommand().subKind;
    FieldReader fields(line);
    const DialDigitField number = DialNumber(kind);
    ReadBack check;
    switch (kind) {
        case DIAL_NUMBER_9300:
            if (fields.CharAt(4) != '0' || RefusedTrunkPrefix(fields)) return HANDLER_BAD_INPUT;
            number.Store(fields, 4, check);
            // The bit is set only once the digits have been stored without a failed check, and the
            // other bits of the byte are kept. Commands 164 and 163 do not touch it.
            if (!check.Failed()) AreaByte(OptionBlock125, 5) |= 0x01;
            return check.Result();
        case DIAL_NUMBER_164:
            // The field holds four digits, so a fifth digit cannot belong to a number and marks
            // the clear form: "00000" clears, "12345" is refused.
            if (fields.DigitCount(4, 5) == 5) {
                if (!fields.ZeroRun(4, 5)) return HANDLER_BAD_INPUT;
                number.Clear(check);
                // The check is not consulted after the clear, so this form answers HANDLER_OK,
                // unlike a store, which returns the result of its check.
                return HANDLER_OK;
            }
            number.Store(fields, 4, check);
            return check.Result();
        case DIAL_NUMBER_163:
            // A leading zero is reserved for the clear form, so a number stored by 163 never
            // begins with 0.
            if (fields.CharAt(4) == '0') {
                if (!fields.ZeroRun(4, 1)) return HANDLER_BAD_INPUT;
                number.Clear(check);
                return HANDLER_OK;
            }
            number.Store(fields, 4, check);
            return check.Result();
        default: return HANDLER_BAD_INPUT;
    }
}

uint8_t ShowDialNumber(TerminalLine& line) {
    ShowWriter(line).DialDigits(DialNumber(RunningCommand().subKind));
    return HANDLER_OK;
}

// ---- Slot 66: a six-digit number (command 9336) -----------------------------------------
//
// OptionBlock020 bytes 0-3, least significant byte first.

uint8_t SetSixDigitNumber(TerminalLine& line) {
    FieldReader fields(line);
    const uint32_t value = fields.Digits32(4, 6, 0, 999999);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    uint8_t* bytes = &AreaByte(OptionBlock020, 0);
    uint32_t stored = 0;
    // Each byte is written and read back in the same pass, and the sum is compared afterwards.
    // 999999 is 0x0F423F, stored as 3F 42 0F 00; the fourth byte is zero for every accepted value.
    for (unsigned i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
        stored |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    ReadBack check;
    check.Expect(stored == value);
    return check.Result();
}

uint8_t ShowSixDigitNumber(TerminalLine& line) {
    const uint8_t* bytes = &AreaByte(OptionBlock020, 0);
    uint32_t value = 0;
    // The cast comes before the shift because a byte would otherwise be promoted to a signed int,
    // and a top byte of 0x80 or more would be shifted into the sign bit.
    for (unsigned i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    ShowWriter(line).Number32(value, 6, 10);
    return HANDLER_OK;
}

// ---- Slot 67: whether a terminal is idle (command 012) ------------------------------------
//
// "1" when the port's terminal has attribute byte 0 at 0 and bits 7-6 of its
// byte 2 clear.

uint8_t ShowTerminalState(TerminalLine& line) {
    FieldReader fields(line);
    const PositionIndex position = fields.Position(ParsePositionCode12, 4);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const PortNumber port = LowPositionIndexToPort(position);
    // The port is tested before its terminal is looked up. A port that fails the test, or has no
    // terminal, is refused rather than reported as busy.
    const TerminalLine* other = StoredPort(port) ? StoredTerminal(port) : nullptr;
    if (other == nullptr) return HANDLER_BAD_INPUT;
    // The mask 0xC0 ignores bits 5-0: with byte 0 at zero, a byte 2 of 0x3F still shows "1", while
    // 0x40 shows "0".
    ShowWriter(line).Flag(other->attributes[0] == 0 && (other->attributes[2] & 0xC0) == 0);
    return HANDLER_OK;
}

// ---- Slot 68: one flag bit for a port or a range of ports ----------------------------------
//
// NNN=PPP,QQQ-d or NNN=PPP,-d: the descriptor's bitMask set (1) or cleared
// (0) in one byte of each port's record. The command's group (by subKind)
// names the parser, the mapping and what becomes of positions 157-160.

struct PortFlagGroup {
    // How the range and the position of the data digit are read from the line.
    RangeForm form;
    // How the positions read become ports, and which positions are passed over.
    RangeWalk walk;
};

// Parser and mapping go together: the groups with ItemMap::LOW use the ParsePositionCode12
// parsers, those with ItemMap::FULL use the Checked or Except8 ones. Change one only with the
// other.
constexpr PortFlagGroup GROUP_A{{3, 0, ParsePositionCode12Short}, {ItemMap::LOW, SKIP_POSITIONS_157_160}};
constexpr PortFlagGroup GROUP_B{{3, 0, ParsePositionCodeChecked}, {ItemMap::FULL, SKIP_POSITIONS_157_160, true}};
constexpr PortFlagGroup GROUP_C{{3, 0, ParsePositionCodeChecked}, {ItemMap::FULL}};
constexpr PortFlagGroup GROUP_E{{3, 0, ParsePositionCodeExcept8}, {ItemMap::FULL}};
constexpr PortFlagGroup GROUP_F{{3, 0, ParsePositionCode12}, {ItemMap::LOW}};

uint8_t* Flags52(PortNumber p, size_t byte) { return PortRecordByte(records::PortTable52, p, byte); }

// The byte offset is a template argument because the rows of kPortFlagKinds hold plain function
// pointers, which cannot carry an offset of their own.
template <size_t Byte>
uint8_t* P52(PortNumber p) {
    return Flags52(p, Byte);
}
uint8_t* P12At0(PortNumber p) { return PortRecordByte(records::PortTable12, p, 0); }
template <size_t Byte>
uint8_t* P12B(PortNumber p) {
    return PortRecordByte(records::PortTable12B, p, Byte);
}
uint8_t* P4At1(PortNumber p) { return PortRecordByte(records::PortTable4, p, 1); }

struct PortFlagKind {
    uint8_t kind;
    const PortFlagGroup* group;
    // Gives the address of the flag byte in the port's record. Both handlers allow for nullptr.
    uint8_t* (*byte)(PortNumber p);
};

// The rows follow the table bytes, not the kind numbers. A byte appears under several kinds when
// its commands need different groups: byte 0 of PortTable52 is reached through kinds 1, 17 and 21.
// The bit itself comes from the command's bitMask, so one row can serve several commands, as kind
// 1 does for 633, 636, 672, 800 and 9207.
constexpr PortFlagKind kPortFlagKinds[] = {
    {1, &GROUP_A, P52<0>},   {17, &GROUP_F, P52<0>},  {21, &GROUP_E, P52<0>},  {2, &GROUP_F, P52<1>},
    {12, &GROUP_C, P52<1>},  {16, &GROUP_B, P52<1>},  {14, &GROUP_A, P52<1>},  {3, &GROUP_B, P52<2>},
    {32, &GROUP_A, P52<2>},  {9, &GROUP_F, P52<3>},   {15, &GROUP_A, P52<3>},  {4, &GROUP_A, P52<16>},
    {23, &GROUP_E, P52<16>}, {5, &GROUP_B, P52<17>},  {11, &GROUP_C, P52<17>}, {24, &GROUP_A, P52<17>},
    {34, &GROUP_A, P52<44>}, {37, &GROUP_E, P52<44>}, {35, &GROUP_A, P52<45>}, {36, &GROUP_A, P52<45>},
    {44, &GROUP_C, P52<47>}, {45, &GROUP_F, P52<47>}, {46, &GROUP_A, P52<47>}, {49, &GROUP_A, P52<48>},
    {22, &GROUP_B, P12At0},  {38, &GROUP_A, P12B<0>}, {42, &GROUP_A, P12B<0>}, {47, &GROUP_C, P12B<0>},
    {43, &GROUP_A, P12B<2>}, {55, &GROUP_C, P12B<6>}, {25, &GROUP_A, P4At1},
};

uint8_t SetPortRangeOption(TerminalLine& line) {
    const CommandDescriptor& d = RunningCommand();
    const PortFlagKind* kind = RowOfKindIn<kPortFlagKinds>();
    if (kind == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kind->group->form);
    // The digit's position depends on which range form was typed, so it is taken from the range
    // just read.
    const uint8_t on = fields.Digits(range.dataAt, 1, 0, 1);
    // Syntax and range ends are both settled before the walk begins, so a refused command changes
    // no port.
    if (fields.Refused() || !RangeEndsAllowed(kind->group->walk, range)) return HANDLER_BAD_INPUT;
    return WalkRange(range, kind->group->walk, [&](PortNumber p) {
        uint8_t* byte = kind->byte(p);
        // A port without this byte counts as done, so a gap in the range is not reported as a
        // failure. Only a store that fails returns false to the walk.
        return byte == nullptr || StoreMaskBits(byte, d.bitMask, on == 1);
    });
}

uint8_t ShowPortRangeOption(TerminalLine& line) {
    const CommandDescriptor& d = RunningCommand();
    const PortFlagKind* kind = RowOfKindIn<kPortFlagKinds>();
    if (kind == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    PortNumber p = 0;
    // The port is valid only after ReadShowTarget succeeds, hence the order in this expression.
    // Unlike in a set, a port without the byte is refused, as there is no flag to show.
    const uint8_t* byte = ReadShowTarget(fields, kind->group->form, kind->group->walk, p) ? kind->byte(p) : nullptr;
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Flag((*byte & d.bitMask) != 0);
    return HANDLER_OK;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {61, ConfirmSystemClear, nullptr},
    {63, SetTripleValue, ShowTripleValue},
    {64, SetShortDialCode, ShowShortDialCode},
    {65, SetDialNumber, ShowDialNumber},
    {66, SetSixDigitNumber, ShowSixDigitNumber},
    {67, nullptr, ShowTerminalState},
    {68, SetPortRangeOption, ShowPortRangeOption},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {7, 61, 0, 0, 0},
    {9337, 63, 0, 0, 0},
    {0, 64, 1, 0, 0},
    {83, 64, 2, 0, 0},
    {9300, 65, DIAL_NUMBER_9300, 0, 0},
    {164, 65, DIAL_NUMBER_164, 0, 0},
    {163, 65, DIAL_NUMBER_163, 0, 0},
    {9336, 66, 0, 0, 0},
    {12, 67, 0, 0, 0},
    // Slot 68: subKind names the group and the byte.
    {633, 68, 1, 0, 0x02},
    {636, 68, 1, 0, 0x01},
    {672, 68, 1, 0, 0x20},
    {800, 68, 1, 0, 0x40},
    {9207, 68, 1, 0, 0x10},
    {840, 68, 17, 0, 0x04},
    {9332, 68, 21, 0, 0x80},
    {631, 68, 2, 0, 0x01},
    {632, 68, 12, 0, 0x02},
    {635, 68, 12, 0, 0x08},
    {702, 68, 12, 0, 0x10},
    {634, 68, 16, 0, 0x04},
    {114, 68, 14, 0, 0x80},
    {326, 68, 3, 0, 0x80},
    {709, 68, 32, 0, 0x40},
    {116, 68, 9, 0, 0x10},
    {135, 68, 15, 0, 0x20},
    {704, 68, 4, 0, 0x10},
    {620, 68, 23, 0, 0x80},
    {500, 68, 5, 0, 0x08},
    {523, 68, 11, 0, 0x40},
    {506, 68, 24, 0, 0x20},
    {807, 68, 34, 0, 0x10},
    {9143, 68, 37, 0, 0x20},
    {802, 68, 35, 0, 0x10},
    {819, 68, 36, 0, 0x08},
    {526, 68, 44, 0, 0x20},
    {715, 68, 45, 0, 0x10},
    {826, 68, 46, 0, 0x08},
    {815, 68, 49, 0, 0x80},
    {501, 68, 22, 0, 0x01},
    {139, 68, 38, 0, 0x01},
    {127, 68, 42, 0, 0x80},
    {520, 68, 47, 0, 0x10},
    {128, 68, 43, 0, 0x04},
    {9145, 68, 55, 0, 0x02},
    {9147, 68, 55, 0, 0x10},
    {9148, 68, 55, 0, 0x20},
    {9151, 68, 55, 0, 0x40},
    {9152, 68, 55, 0, 0x80},
    {414, 68, 25, 0, 0x01},
};

}  // namespace

// A new slot 68 command needs a row in kCommands whose subKind exists in kPortFlagKinds, or both
// handlers refuse it. Its mask must also be free: at present no two commands share a bit of the
// same byte.
DEFINE_HANDLER_BLOCK(HandlerSlots60Block, kSlots, kCommands);
