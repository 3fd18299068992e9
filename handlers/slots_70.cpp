// Handler slots 70-79: per-port fields set for one port or a range of ports
// named by PositionCodes, and the numbered entries of command 351.
#include "engine/console.h"
#include "engine/handler_registry.h"
#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"

namespace {

// The zero is the width of the extra field, so a form made here has only the codes and the data,
// which starts at range.dataAt. The parser decides which position codes the command accepts.
constexpr RangeForm TwoCodes(PositionIndex (*parser)(const TerminalLine&, unsigned)) { return {3, 0, parser}; }
// bitDigits becomes extraDigits, the width at which SetPortBits and ShowPortBit read b from
// range.extraAt. One digit is enough for the bits 1-8 of 113; the arrays that go up to 12, 15, 48
// or 96 need two.
constexpr RangeForm CodesAndBit(PositionIndex (*parser)(const TerminalLine&, unsigned), uint8_t bitDigits) {
    return {3, bitDigits, parser};
}

// The walk fixes how positions are mapped to ports. The set and the show of a command must use the
// same walk, or the show would read another port than the one that was set.
constexpr RangeWalk kFullWalk{ItemMap::FULL};
constexpr RangeWalk kLowWalk{ItemMap::LOW};

// The result can be null. The set handlers then pass over the port and go on, while the shows
// refuse the command. With byte 0 the caller gets the start of the record and adds its own
// offsets.
uint8_t* Port52(PortNumber p, size_t byte) { return PortRecordByte(records::PortTable52, p, byte); }

// ---- Slot 70: two values 0-6 per port (command 140) --------------------------------
//
// 140=PPP,QQQ-a,b: bits 2-0 of PortTable52 bytes 18 and 26.

constexpr RangeForm kPairForm = TwoCodes(ParsePositionCodeExcept8);

// Both values are checked before the walk starts, so a bad second value leaves the first one
// unstored too.
uint8_t SetPortField3Pair(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kPairForm);
    const ValuePair values = ReadValuePair(fields, range.dataAt, 0, 6);
    const uint8_t a = values.first, b = values.second;
    // One test after all reads is enough, because the reader remembers a refusal of any earlier
    // field.
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    return WalkRange(range, kFullWalk, [&](PortNumber p) {
        uint8_t* rec = Port52(p, 0);
        // True lets the walk go on with the next port; false would end it as a read-back
        // difference.
        if (rec == nullptr) return true;
        const bool first = StoreField(BITS_20, rec + 18, a);
        // The store stands to the left of && so that byte 26 is written even when byte 18 did not
        // read back. With the operands swapped, a failed first store would skip the second.
        return StoreField(BITS_20, rec + 26, b) && first;
    });
}

// The digits come out in the order in which 140 takes them, a from byte 18 and then b from byte
// 26. Port52 is called only once ReadShowTarget has filled p.
uint8_t ShowPortField3Pair(TerminalLine& line) {
    FieldReader fields(line);
    PortNumber p = 0;
    const uint8_t* rec = ReadShowTarget(fields, kPairForm, kFullWalk, p) ? Port52(p, 0) : nullptr;
    if (rec == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    out.Digit(GetBits20(rec + 18));
    out.Digit(GetBits20(rec + 26));
    return HANDLER_OK;
}

// ---- Slot 71: 96 numbered entries of digits, port and flag (command 351) ----------
//
// 351=NN-PPP,f,digits. Entry n is record n-1 of NumberEntryTable (byte 2 the
// port, byte 3 bit 0 the flag) and of NumberDigitTable (eight digits). The
// digit count is the one that command 350 stores.

constexpr unsigned NUMBER_ENTRY_COUNT = records::NumberEntryTable.Count();
// Two digits share a byte, so the eight digits take the four bytes that ClearNumberEntry zeroes
// and SetNumberEntry compares.
constexpr uint8_t NUMBER_ENTRY_DIGITS = 8;
// Only this bit of byte 3 belongs to the entry's flag. Each write here goes through the mask and
// keeps the other seven bits.
constexpr uint8_t NUMBER_ENTRY_FLAG = 0x01;

// Entries count from 1 and records from 0, so entry 1 is record 0 and entry 96 is record 95. The
// caller must rule out n = 0 first, since n - 1u would wrap to a huge index.
uint8_t* EntryRecord(unsigned n) { return records::NumberEntryTable[n - 1u]; }
uint8_t* EntryDigits(unsigned n) { return records::NumberDigitTable[n - 1u]; }

// A cleared entry has zero digits, port 0 and no flag. Bytes 0 and 1 of the record and the other
// bits of byte 3 stay as they are. n must be at least 1.
void ClearNumberEntry(unsigned n) {
    uint8_t* digits = EntryDigits(n);
    for (unsigned i = 0; i < 4; ++i) digits[i] = 0;
    EntryRecord(n)[2] = 0;
    EntryRecord(n)[3] &= static_cast<uint8_t>(~NUMBER_ENTRY_FLAG);
}

// Clears, or validates fully and then stores. Nothing is written until the flag, the entry, the
// port and the digit count have passed. The offsets count from the start of the command: in
// 351=05-PPP,1,digits the entry is at 4, the port at 7, the flag at 11 and the digits at 13.
uint8_t SetNumberEntry(TerminalLine& line) {
    FieldReader fields(line);
    // Zero is let through here because a clear uses it for all entries; the store path refuses it
    // further down.
    const uint8_t n = fields.Digits(4, 2, 0, NUMBER_ENTRY_COUNT);
    const PositionIndex position = fields.Position(ParsePositionCodeChecked, 7);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const PortNumber port = PositionIndexToPort(position);
    // A position can parse and still have no port. This test has to come before the clear test,
    // which looks for port 0, and before the port is stored.
    if (port == FIELD_INVALID8) return HANDLER_BAD_INPUT;

    // "000" with no flag, or with the flag 0 and no digits, clears.
    if (port == 0 && (fields.IsBlank(11) || (fields.CharAt(11) == '0' && fields.IsBlank(13)))) {
        // 351=00-000 clears the whole table, while 351=05-000 clears only entry 5.
        if (n == 0) {
            for (unsigned e = 1; e <= NUMBER_ENTRY_COUNT; ++e) ClearNumberEntry(e);
        } else {
            ClearNumberEntry(n);
        }
        return HANDLER_OK;
    }
    // The flag is read only after the clear branch, because a clear may leave position 11 blank.
    const uint8_t flag = fields.Digits(11, 1, 0, 1);
    // Entry 0 and port 0 have a meaning only in a clear. Here they are refused, for instance when
    // 000 comes with the flag 1.
    if (fields.Refused() || n == 0 || port == 0) return HANDLER_BAD_INPUT;
    // The number must have exactly the configured length: when the low nibble is 4, a number of
    // three or five digits is refused.
    const uint8_t count = fields.DigitCount(13, NUMBER_ENTRY_DIGITS);
    if (count != GetLowNibble(&AreaByte(LooseOptionBytesF, 40))) return HANDLER_BAD_INPUT;

    // The new number is packed into the form of the table first, so that the search below can
    // compare it byte by byte.
    uint8_t packed[4] = {};
    PackDialDigits(line, NUMBER_ENTRY_DIGITS, CommandTextPos(13), packed);
    // The other entries of the port lose only the flag and keep their port and digits. Entry n is
    // skipped because its flag is written at the end. A flag of 0 leaves the other entries alone.
    if (flag == 1) {
        // At most one entry of a port carries the flag.
        for (unsigned e = 1; e <= NUMBER_ENTRY_COUNT; ++e)
            if (e != n && EntryRecord(e)[2] == port) EntryRecord(e)[3] &= static_cast<uint8_t>(~NUMBER_ENTRY_FLAG);
    }
    // The same digits move from the entry that held them.
    for (unsigned e = 1; e <= NUMBER_ENTRY_COUNT; ++e) {
        // This search must run before the store. Run afterwards, it could find the new digits in
        // entry n itself and wipe them.
        const uint8_t* digits = EntryDigits(e);
        if (digits[0] == packed[0] && digits[1] == packed[1] && digits[2] == packed[2] && digits[3] == packed[3]) {
            // The old holder loses its port and flag along with the digits. If entry 3 holds the
            // number and entry 7 is being set, 3 ends up empty and 7 takes it over. If n itself is
            // the holder, it is cleared here and filled again below.
            ClearNumberEntry(e);
            break;
        }
    }

    // From here on only entry n is written. The read-backs of digits, port and flag are collected
    // in check, so an early difference does not keep the later fields from being stored.
    const DialDigitField digits{EntryDigits(n), NUMBER_ENTRY_DIGITS};
    ReadBack check;
    digits.Store(fields, 13, check);
    uint8_t* rec = EntryRecord(n);
    rec[2] = port;
    check.Expect(rec[2] == port);
    check.Expect(StoreMaskBits(rec + 3, NUMBER_ENTRY_FLAG, flag == 1));
    return check.Result();
}

// The lowest entry is 1, since no show covers the whole table. The port is not tested, so a
// cleared entry is shown as well and not refused.
uint8_t ShowNumberEntry(TerminalLine& line) {
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, NUMBER_ENTRY_COUNT);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t* rec = EntryRecord(n);
    ShowWriter out(line);
    out.Port(rec[2]);
    out.Flag((rec[3] & NUMBER_ENTRY_FLAG) != 0);
    out.DialDigits({EntryDigits(n), NUMBER_ENTRY_DIGITS});
    return HANDLER_OK;
}

// ---- Bit arrays of a port ------------------------------------------------------------
//
// Slots 72, 75, 77 and 79 set bit b of an array in each port's record; b = 0
// sets every bit of the array.

struct PortBitArray {
    // RowOfKind looks up the rows of kFlagBits by this value. The kBitmap rows are handed over
    // directly, and their kind is not looked up.
    uint8_t kind;
    RangeForm form;
    // Besides mapping positions to ports, the walk tells RangeEndsAllowed which ends of a range
    // SetPortBits may accept.
    RangeWalk walk;
    uint8_t bits;  // the highest b
    // Gives the first byte of the array, or null for a port that has no record.
    uint8_t* (*array)(PortNumber p);
    // With true, b = 1 lies at position 1 and position 0 is left unused by b; with false, b = 1
    // lies at position 0 and b = 96 at position 95.
    bool fromZero;  // bit b at array position b (else b-1)
};

// b must be 1 or more when fromZero is false, as 0 - 1 would wrap. The callers turn b = 0 into a
// loop from 1 or handle it before they come here.
unsigned ArrayPosition(const PortBitArray& a, unsigned b) { return a.fromZero ? b : b - 1; }

// Sets bit b (every bit for 0) of each port of the range to d; a read-back
// difference ends the command after the port it was met in.
uint8_t SetPortBits(TerminalLine& line, const PortBitArray& a) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, a.form);
    const uint8_t b = fields.Digits(range.extraAt, a.form.extraDigits, 0, a.bits);
    const uint8_t d = fields.Digits(range.dataAt, 1, 0, 1);
    // The ends are judged only when the fields were read without a refusal, and before any port is
    // written.
    if (fields.Refused() || !RangeEndsAllowed(a.walk, range)) return HANDLER_BAD_INPUT;
    // b = 0 becomes the loop 1 to a.bits. For 366 that covers positions 0-95; for 642 it covers
    // positions 1-15 and leaves position 0 untouched.
    const unsigned from = b == 0 ? 1 : b;
    const unsigned to = b == 0 ? a.bits : b;
    return WalkRange(range, a.walk, [&](PortNumber p) {
        uint8_t* bytes = a.array(p);
        if (bytes == nullptr) return true;
        // Each port gets its own check, and its bits are all written before the result is looked
        // at. A difference therefore stops the walk between two ports and not in the middle of
        // one.
        ReadBack check;
        for (unsigned j = from; j <= to; ++j) {
            SetBitmapBit(line, ArrayPosition(a, j), d, bytes);
            check.Verified(VerifyBitmapBit(ArrayPosition(a, j), d, bytes));
        }
        return !check.Failed();
    });
}

// Inline, so that a show of a constant row folds the row's form and walk.
inline uint8_t ShowPortBit(TerminalLine& line, const PortBitArray& a) {
    // A single bit is shown, so b starts at 1 here and b = 0 is refused. The range is asked for as
    // well, because its extraAt tells where b stands in the line.
    FieldReader fields(line);
    PortNumber p = 0;
    ItemRange range;
    const bool found = ReadShowTarget(fields, a.form, a.walk, p, range);
    const uint8_t b = fields.Digits(range.extraAt, a.form.extraDigits, 1, a.bits);
    const uint8_t* bytes = found ? a.array(p) : nullptr;
    // Both tests come before the array is read: the first covers a bad b, the second a target that
    // was not found or has no record.
    if (fields.Refused() || bytes == nullptr) return HANDLER_BAD_INPUT;
    AppendBitmapBit(ShowWriter(line).Next(), ArrayPosition(a, b), bytes);
    return HANDLER_OK;
}

// The show of 366 and 180: one bit of one port, or with b = 0 the one value
// that every bit of every port of the range holds.
uint8_t ShowPortBitsOrAll(TerminalLine& line, const PortBitArray& a) {
    // This reader only finds out which kind of show is wanted. For a single bit, ShowPortBit reads
    // the same line again with a reader of its own.
    FieldReader probe(line);
    const ItemRange range = ReadItemRange(probe, a.form);
    if (probe.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t b = probe.Digits(range.extraAt, a.form.extraDigits, 0, a.bits);
    // A range can be shown only as a whole, so two codes together with a b other than 0 are
    // refused.
    if (probe.Refused() || (!range.single && b != 0)) return HANDLER_BAD_INPUT;
    if (b != 0) return ShowPortBit(line, a);

    // Whole bytes are compared, which works for 96 bits (12 bytes) and 48 bits (6 bytes). An array
    // whose size is not a multiple of 8, or that starts at position 1, can't use this show.
    const unsigned bytesPerPort = a.bits / 8u;
    // -1 stands for no port with a record met so far. It is still -1 after the walk if the whole
    // range had none.
    int reference = -1;
    bool uniform = true;
    WalkRange(range, a.walk, [&](PortNumber p) {
        const uint8_t* bytes = a.array(p);
        if (bytes == nullptr) return true;
        // Bit 0 of the first byte found is the sample for all the rest. A first byte of 0xFF makes
        // the reference 1 and passes; 0xFE makes it 0, is then compared with 0x00 and fails.
        if (reference < 0) reference = bytes[0] & 1;
        for (unsigned i = 0; i < bytesPerPort; ++i) uniform = uniform && bytes[i] == (reference == 1 ? 0xFF : 0x00);
        return true;
    });
    // Mixed bits have no single value to show, so they are refused just like a range without
    // records.
    if (reference < 0 || !uniform) return HANDLER_BAD_INPUT;
    ShowWriter(line).Flag(reference == 1);
    return HANDLER_OK;
}

uint8_t* FlagBits113(PortNumber p) { return Port52(p, 4); }
uint8_t* FlagBits9535(PortNumber p) { return PortRecordByte(records::PortTable20, p, 18, 129); }
uint8_t* Bitmap642(PortNumber p) { return Port52(p, 5); }
// The 96 bits take 12 bytes, from byte 1 to byte 12 of the record.
uint8_t* Bitmap366(PortNumber p) { return PortRecordByte(records::PortTable126, p, 1); }
// The 48 bits take bytes 7-12 of the record and follow directly on the two bytes of Bitmap642, so
// neither array can grow without moving the other or byte 14 of command 707.
uint8_t* Bitmap180(PortNumber p) { return Port52(p, 7); }

constexpr uint8_t FLAG_BIT_113 = 1;
constexpr uint8_t FLAG_BIT_9535 = 2;

// The subKind of the running command picks the row. The eight bits of 113 fill exactly the one
// byte in front of Bitmap642.
constexpr PortBitArray kFlagBits[] = {
    {FLAG_BIT_113, CodesAndBit(ParsePositionCodeExcept8, 1), kFullWalk, 8, FlagBits113, false},
    {FLAG_BIT_9535,
     CodesAndBit(ParsePositionCodeChecked, 2),
     {ItemMap::FULL, SKIP_PORTS_TO_128},
     12,
     FlagBits9535,
     false},
};
constexpr PortBitArray kBitmap642{0, CodesAndBit(ParsePositionCode12, 2), kLowWalk, 15, Bitmap642, true};
constexpr PortBitArray kBitmap366{3, CodesAndBit(ParsePositionCodeChecked, 2), kFullWalk, 96, Bitmap366, false};
constexpr PortBitArray kBitmap180{3, CodesAndBit(ParsePositionCodeExcept8, 2), kFullWalk, 48, Bitmap180, false};

// ---- Slot 72: a flag bit of a port (commands 113, 9535) --------------------------
//
// 113=PPP,QQQ,b-d: bits 1-8 from PortTable52 byte 4. 9535=PPP,QQQ,bb-d: bits
// 1-12 from PortTable20 byte 18, for the ports of the third range only.

// 9535 names codes of the third range only.
bool ThirdRangeEnds(const PortBitArray& a, const TerminalLine& line) {
    // The other commands of the slot have no limit of this kind.
    if (a.kind != FLAG_BIT_9535) return true;
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, a.form);
    // A line that can't be read counts as allowed here, since SetPortBits reads it again and
    // refuses it itself. Both ends must be of class 3, so a range that only ends in the third
    // range is turned down.
    return fields.Refused() || (ClassifyPositionIndex(range.first) == 3 && ClassifyPositionIndex(range.last) == 3);
}

uint8_t SetPortFlagBit(TerminalLine& line) {
    const PortBitArray* a = RowOfKind(kFlagBits);
    if (a == nullptr || !ThirdRangeEnds(*a, line)) return HANDLER_BAD_INPUT;
    return SetPortBits(line, *a);
}

// The table goes in as a template argument, so that ShowPortBit is called with a constant row.
uint8_t ShowPortFlagBit(TerminalLine& line) { return RunConstantRowOfKind<kFlagBits, ShowPortBit>(line); }

// ---- Slot 73: clearing the octets of a port (command 009) ------------------------
//
// 009=PPP,-00 or 009=PPP,QQQ-00: the four bytes of each port's PortOctetTable
// record become 0.

constexpr RangeForm kOctetForm = TwoCodes(ParsePositionCode12Short);
// The skipped positions are passed over within a range, but a command that names one of them alone
// is refused in ClearPortOctets.
constexpr RangeWalk kOctetWalk{ItemMap::LOW, SKIP_POSITIONS_157_160};
constexpr uint8_t KEY_STATUS_OCTETS_ONE = 5;
constexpr uint8_t KEY_STATUS_OCTETS_RANGE = 8;

// Works on one port and is passed to WalkRange as it stands, so its result follows the rule of the
// walk: true to go on, also for a port without a record, and false for a byte that did not read
// back 0.
bool SetOctetsCleared(PortNumber p) {
    uint8_t* rec = PortRecordByte(records::PortOctetTable, p, 0);
    if (rec == nullptr) return true;
    for (unsigned i = 0; i < 4; ++i) rec[i] = 0;
    return rec[0] == 0 && rec[1] == 0 && rec[2] == 0 && rec[3] == 0;
}

uint8_t ClearPortOctets(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kOctetForm);
    fields.Digits(range.dataAt, 2, 0, 0);  // the data is "00" only
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    // One port is handled without WalkRange, because it has to refuse a skipped position and also
    // report the port through SetAssignTerminal.
    if (range.single) {
        const PortNumber p = WalkTarget(kOctetWalk, range.first);
        if (WalkSkips(kOctetWalk, range.first)) return HANDLER_BAD_INPUT;
        ReadBack check;
        check.Expect(SetOctetsCleared(p));
        // The key status and the terminal are set before the result is returned, so they are set
        // even when the read-back failed.
        SetKeyStatus(KEY_STATUS_OCTETS_ONE);
        SetAssignTerminal(p);
        return check.Result();
    }
    // The range form sets its own status before the walk, whatever the walk returns, and does not
    // call SetAssignTerminal.
    SetKeyStatus(KEY_STATUS_OCTETS_RANGE);
    return WalkRange(range, kOctetWalk, SetOctetsCleared);
}

uint8_t ShowPortOctets(TerminalLine& line) {
    FieldReader fields(line);
    PortNumber p = 0;
    const uint8_t* rec =
        ReadShowTarget(fields, kOctetForm, kOctetWalk, p) ? PortRecordByte(records::PortOctetTable, p, 0) : nullptr;
    if (rec == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    for (unsigned i = 0; i < 4; ++i) out.Number(rec[i], 3, 10);
    return HANDLER_OK;
}

// ---- Slot 74: a nibble of a port (commands 325, 710, 718) ------------------------
//
// NNN=PPP,QQQ-vv: the low nibble of one byte of the port's record. A new
// value of 710 first takes the port out of both group member lists.

constexpr uint8_t NIBBLE_325 = 1;
constexpr uint8_t NIBBLE_710 = 2;
constexpr uint8_t NIBBLE_718 = 3;

// One row per command of the slot. The highest value is 15 for each of them, so only the lowest is
// kept in the row.
struct PortNibble {
    uint8_t kind;
    RangeForm form;
    // With 1, as for 710, the value 0 is refused; 325 and 718 accept it.
    uint8_t low;
    uint8_t* (*byte)(PortNumber p);
};

uint8_t* Nibble325(PortNumber p) { return Port52(p, 3); }
uint8_t* Nibble710(PortNumber p) { return Port52(p, 2); }
uint8_t* Nibble718(PortNumber p) { return PortRecordByte(records::PortTable4, p, 0); }

constexpr PortNibble kNibbles[] = {
    {NIBBLE_325, TwoCodes(ParsePositionCode12), 0, Nibble325},
    {NIBBLE_710, TwoCodes(ParsePositionCodeChecked), 1, Nibble710},
    {NIBBLE_718, TwoCodes(ParsePositionCodeChecked), 0, Nibble718},
};

constexpr unsigned MEMBER_GROUPS = 16;  // GroupRecordTable24 records 0-15
constexpr unsigned MEMBER_BYTES = 16;   // bytes 0-15 of each
// The number of groups and of entries per group follow from the table's own dimensions, with two
// bytes to an entry.
constexpr unsigned MEMBER_WORD_GROUPS = records::GroupMemberWordTable.Count();
constexpr unsigned MEMBER_WORDS = records::GroupMemberWordTable.Size() / 2;  // 16-bit entries

// Clears every member entry that holds port p; false when one does not read
// back 0.
bool RemoveFromMemberLists(PortNumber p) {
    for (unsigned g = 0; g < MEMBER_GROUPS; ++g) {
        uint8_t* members = records::GroupRecordTable24[g];
        for (unsigned i = 0; i < MEMBER_BYTES; ++i) {
            // The search goes on after a hit, so a port that stands in several groups, or twice in
            // one, is removed everywhere.
            if (members[i] != p) continue;
            members[i] = 0;
            if (members[i] != 0) return false;
        }
    }
    for (unsigned g = 0; g < MEMBER_WORD_GROUPS; ++g) {
        uint8_t* words = records::GroupMemberWordTable[g];
        for (unsigned i = 0; i < MEMBER_WORDS; ++i) {
            uint8_t* w = words + 2 * i;
            // The low byte comes first. Port 5 is stored as 05 00, while 05 01 is 261 and stays.
            // Both bytes have to be compared and cleared together.
            if ((w[0] | w[1] << 8) != p) continue;
            w[0] = 0;
            w[1] = 0;
            if (w[0] != 0 || w[1] != 0) return false;
        }
    }
    return true;
}

// The row supplies the byte and the lowest value; only 710 has a side effect beyond its own
// nibble.
uint8_t SetPortNibble(TerminalLine& line) {
    const PortNibble* n = RowOfKind(kNibbles);
    if (n == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, n->form);
    const uint8_t value = fields.Digits(range.dataAt, 2, n->low, 15);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    return WalkRange(range, kFullWalk, [&](PortNumber p) {
        uint8_t* byte = n->byte(p);
        if (byte == nullptr) return true;
        // The old nibble must be compared before it is overwritten below. Changing 3 to 5 removes
        // the port from the lists, while storing 5 over 5 leaves its memberships alone. If the
        // removal fails, the walk ends with this port's nibble unchanged.
        if (n->kind == NIBBLE_710 && GetLowNibble(byte) != value && !RemoveFromMemberLists(p)) return false;
        return StoreField(LOW_NIBBLE, byte, value);
    });
}

// The nibble is shown as a two-digit decimal number, the same width in which the set takes it.
uint8_t ShowPortNibble(TerminalLine& line) {
    const PortNibble* n = RowOfKind(kNibbles);
    if (n == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    PortNumber p = 0;
    const uint8_t* byte = ReadShowTarget(fields, n->form, kFullWalk, p) ? n->byte(p) : nullptr;
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Number(GetLowNibble(byte), 2, 10);
    return HANDLER_OK;
}

// ---- Slots 75, 77, 79: bit maps of a port (commands 642, 366, 180) ---------------

uint8_t SetPortBitmap15(TerminalLine& line) { return SetPortBits(line, kBitmap642); }
// Uses the plain show, since 15 bits from position 1 do not fill whole bytes. A b of 0 is
// therefore refused here, unlike in the shows of 366 and 180.
uint8_t ShowPortBitmap15(TerminalLine& line) { return ShowPortBit(line, kBitmap642); }
uint8_t SetPortBitmap96(TerminalLine& line) { return SetPortBits(line, kBitmap366); }
uint8_t ShowPortBitmap96(TerminalLine& line) { return ShowPortBitsOrAll(line, kBitmap366); }
uint8_t SetPortBitmap48(TerminalLine& line) { return SetPortBits(line, kBitmap180); }
uint8_t ShowPortBitmap48(TerminalLine& line) { return ShowPortBitsOrAll(line, kBitmap180); }

// ---- Slot 76: one field of a port ---------------------------------------------------

constexpr BitField BITS_65{SetBits65, GetBits65};

// A row holds everything that differs between the commands of the slot, so a new single-digit
// field needs only a row, a byte function and an entry in kCommands.
struct PortField {
    uint8_t kind;
    RangeForm form;
    RangeWalk walk;
    // Both bounds are inclusive and apply to one digit. They must fit the width of the field, as
    // 0-6 does in the three bits of BITS_20.
    uint8_t low, high;  // the value
    uint8_t* (*byte)(PortNumber p);
    BitField field;
};

constexpr uint8_t FIELD_701 = 6;  // two values: the high and the low nibble

uint8_t* Field073(PortNumber p) { return PortRecordByte(records::PortTable12, p, 10); }
uint8_t* Field111(PortNumber p) { return Port52(p, 1); }
uint8_t* Field701(PortNumber p) { return PortRecordByte(records::PortTable12B, p, 7); }
// This byte is shared with Field9253: 719 uses bits 2-0 and 9253 bits 5-4, so each store must
// leave the other's bits alone.
uint8_t* Field719(PortNumber p) { return PortRecordByte(records::PortTable12B, p, 5); }
uint8_t* Field801(PortNumber p) { return Port52(p, 48); }
uint8_t* Field9140(PortNumber p) { return PortRecordByte(records::PortTable12B, p, 1); }
uint8_t* Field9253(PortNumber p) { return PortRecordByte(records::PortTable12B, p, 5); }

constexpr RangeWalk kFirstPairWalk{ItemMap::LOW, SKIP_OUTSIDE_FIRST_PAIRS, true};
constexpr RangeWalk kShortLowWalk{ItemMap::LOW, SKIP_POSITIONS_157_160};

// The first number is the subKind that RowOfKind looks for, not an index, and has to agree with
// the one in kCommands.
constexpr PortField kPortFields[] = {
    {1, TwoCodes(ParsePositionCode12), kFirstPairWalk, 0, 3, Field073, BITS_10},
    {10, TwoCodes(ParsePositionCodeChecked), kFullWalk, 0, 2, Field111, BITS_65},
    {FIELD_701, TwoCodes(ParsePositionCode12Short), kShortLowWalk, 0, 4, Field701, HIGH_NIBBLE},
    {7, TwoCodes(ParsePositionCodeChecked), kFullWalk, 0, 6, Field719, BITS_20},
    {9, TwoCodes(ParsePositionCode12Short), kShortLowWalk, 0, 5, Field801, BITS_20},
    {4, TwoCodes(ParsePositionCodeChecked), kFullWalk, 1, 6, Field9140, BITS_64},
    {8, TwoCodes(ParsePositionCodeChecked), kFullWalk, 0, 2, Field9253, BITS_54},
};

uint8_t SetPortField(TerminalLine& line) {
    const PortField* f = RowOfKind(kPortFields);
    if (f == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, f->form);
    const uint8_t value = fields.Digits(range.dataAt, 1, f->low, f->high);
    const bool pair = f->kind == FIELD_701;
    // The second digit stands two places after the first, with the comma of a,b in between. Its
    // range is 1-3, so 0 is refused. For the other commands, second is a placeholder that is not
    // stored.
    const uint8_t second = pair ? fields.Digits(range.dataAt + 2, 1, 1, 3) : 0;
    if (fields.Refused() || !RangeEndsAllowed(f->walk, range)) return HANDLER_BAD_INPUT;
    return WalkRange(range, f->walk, [&](PortNumber p) {
        uint8_t* byte = f->byte(p);
        if (byte == nullptr) return true;
        const bool same = StoreField(f->field, byte, value);
        // For 701 the low nibble is stored in the same byte even if the high one did not read
        // back, and a difference in either of them ends the walk.
        return pair ? StoreField(LOW_NIBBLE, byte, second) && same : same;
    });
}

uint8_t ShowPortField(TerminalLine& line) {
    const PortField* f = RowOfKind(kPortFields);
    if (f == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    PortNumber p = 0;
    const uint8_t* byte = ReadShowTarget(fields, f->form, f->walk, p) ? f->byte(p) : nullptr;
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    out.Digit(f->field.get(byte));
    // The low nibble follows as a second digit, in the order in which the set takes the two
    // values.
    if (f->kind == FIELD_701) out.Digit(GetLowNibble(byte));
    return HANDLER_OK;
}

// ---- Slot 78: a target port for a range of ports (command 707) --------------------
//
// 707=PPP,QQQ-RRR: PortTable52 byte 14 of each port becomes the port of RRR.

constexpr RangeForm kTargetForm = TwoCodes(ParsePositionCode12);

// The target is parsed with the same parser as the range and converted once, before the walk, so
// every port that is written gets the same number.
uint8_t SetPortRangeTarget(TerminalLine& line) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, kTargetForm);
    const PositionIndex target = fields.Position(ParsePositionCode12, range.dataAt);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    // The target uses the low map, like the ports of kLowWalk, so that a code means the same port
    // on both sides of the command.
    const PortNumber port = LowPositionIndexToPort(target);
    return WalkRange(range, kLowWalk, [&](PortNumber p) {
        uint8_t* byte = Port52(p, 14);
        if (byte == nullptr) return true;
        *byte = port;
        return *byte == port;
    });
}

uint8_t ShowPortRangeTarget(TerminalLine& line) {
    FieldReader fields(line);
    PortNumber p = 0;
    const uint8_t* byte = ReadShowTarget(fields, kTargetForm, kLowWalk, p) ? Port52(p, 14) : nullptr;
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    // The stored byte is a port number; Port turns it into output, as it does for the port in
    // ShowNumberEntry.
    ShowWriter(line).Port(*byte);
    return HANDLER_OK;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {70, SetPortField3Pair, ShowPortField3Pair},
    {71, SetNumberEntry, ShowNumberEntry},
    {72, SetPortFlagBit, ShowPortFlagBit},
    {73, ClearPortOctets, ShowPortOctets},
    {74, SetPortNibble, ShowPortNibble},
    {75, SetPortBitmap15, ShowPortBitmap15},
    {76, SetPortField, ShowPortField},
    {77, SetPortBitmap96, ShowPortBitmap96},
    {78, SetPortRangeTarget, ShowPortRangeTarget},
    {79, SetPortBitmap48, ShowPortBitmap48},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {140, 70, 0, 0, 0},
    {351, 71, 0, 0, NUMBER_ENTRY_FLAG},
    {113, 72, FLAG_BIT_113, 0, 0},
    {9535, 72, FLAG_BIT_9535, 0, 0},
    {9, 73, 0, 0, 0},
    {325, 74, NIBBLE_325, 0, 0},
    {710, 74, NIBBLE_710, 0, 0},
    {718, 74, NIBBLE_718, 0, 0},
    {642, 75, 0, 0, 0},
    {73, 76, 1, 0, 0},
    {111, 76, 10, 0, 0},
    {701, 76, FIELD_701, 0, 0},
    {719, 76, 7, 0, 0},
    {801, 76, 9, 0, 0},
    {9140, 76, 4, 0, 0},
    {9253, 76, 8, 0, 0},
    {366, 77, 3, 0, 0},
    {707, 78, 0, 0, 0},
    {180, 79, 3, 0, 0},
};

}  // namespace

// Every handlerSlot in kCommands needs an entry in kSlots. Commands 009 and 073 are written there
// as 9 and 73, because a leading zero would make the literal octal.
DEFINE_HANDLER_BLOCK(HandlerSlots70Block, kSlots, kCommands);
