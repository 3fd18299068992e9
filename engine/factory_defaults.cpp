#include "engine/factory_defaults.h"

#include <cstddef>
#include <string>
#include <vector>

#include "engine/bit_fields.h"
#include "engine/codecs.h"
#include "engine/decimal_numbers.h"
#include "engine/field_parsers.h"
#include "engine/numbering.h"
#include "engine/system_image.h"
#include "platform/ascii.h"

namespace {

// ---- The default values as data ----------------------------------------------
//
// A row writes a short value text into one place of an area, or into the same
// place of a run of records. The value text is a list of tokens separated by
// blanks, written one after another:
//
//   N:      moves to byte N of the record (decimal) before the next token
//   HH      one byte in hex;  HH*K  the byte K times
//   =N      a 16-bit number in decimal, least significant byte first
//   a.b.c.d an IPv4 address, first octet first
//   'DDD    dial digits packed two a byte, high nibble first, "0" as 0xA
//
// Rows are applied in order, so a later row for a few records overrides what
// an earlier row wrote into every record.

struct DefaultRow {
    uint8_t* area;
    size_t areaSize;
    size_t recordSize;  // 0: the row writes one place of the area
    size_t first;       // records first..last, inclusive
    size_t last;
    const char* values;
};

template <size_t N>
constexpr DefaultRow Place(uint8_t (&area)[N], const char* values) {
    return {area, N, 0, 0, 0, values};
}

constexpr DefaultRow Records(const RecordView& table, size_t first, size_t last, const char* values) {
    return {table[0], table.Count() * table.Size(), table.Size(), first, last, values};
}

constexpr DefaultRow EveryRecord(const RecordView& table, const char* values) {
    return Records(table, 0, table.Count() - 1, values);
}

// Runs first..last of `runSize` bytes from the start of an area that holds
// runs of another size than its records.
template <size_t N>
constexpr DefaultRow Runs(uint8_t (&area)[N], size_t runSize, size_t first, size_t last, const char* values) {
    return {area, N, runSize, first, last, values};
}

// A record of WeekTimeTable is 28 time entries of 8 bytes.
constexpr size_t WEEK_TIME_ENTRY_SIZE = 8;
constexpr size_t WEEK_TIME_ENTRIES = records::WeekTimeTable.Size() / WEEK_TIME_ENTRY_SIZE;

// The TelephoneTable16 bytes of telephones 1-128, written with the factory
// defaults and again with the default key layout.
const DefaultRow kTelephoneDefaults = Records(records::TelephoneTable16, 0, 127, "10:09 13:17 1C");

// Records 104-107 are the ports of positions 157-160; the records of a
// per-port table belong to port record + 1.
const DefaultRow kDefaultRows[] = {
    // Per-port areas.
    EveryRecord(records::PortTable52, "0:E0 9E 81 80 FF*9 16:90 42:09 44:10 46:53"),
    Records(records::PortTable52, 104, 107, "0:E4 BE 47:40"),
    Records(records::PortTable52, 128, 247, "17:08"),
    Records(records::PortTable52, 0, 3, "19:FF*6 27:FF*6"),
    EveryRecord(records::PortTable12, "0:01 10:01 01"),
    Records(records::PortTable12, 104, 107, "0:05"),
    EveryRecord(records::PortTable12B, "0:10 10 34 07 6:02 01"),
    Records(records::PortTable12B, 0, 103, "5:10"),
    Records(records::PortTable12B, 108, 127, "5:10"),
    EveryRecord(records::PortTable126, "0:02 FF*12"),
    EveryRecord(records::PortTable4, "1:01"),
    EveryRecord(records::PortTable4B, "2:AA AA"),
    Records(records::PortTable144, 0, 3, "0:11*144"),
    Records(records::PortTable144, 4, 103, "0:AA*144"),
    kTelephoneDefaults,
    Records(records::PortFieldTable8, 0, 103, "1:20"),
    EveryRecord(records::PortFieldTable8, "2:33 33 22 A1 44 A0"),
    Records(records::PortFieldTable8B, 0, 103, "0:63"),
    EveryRecord(records::PortTable20, "11:44 A0 16:AA AA"),
    EveryRecord(records::PortTable8, "0:FF*5"),

    // CO line areas, one record per CO line 01-48.
    EveryRecord(records::CoLineTable20, "0:1A 2:10 4:04 12:04"),
    EveryRecord(records::CoLineTable16, "0:04 10:22 C4 D3"),
    EveryRecord(records::CoLineTable12, "2:97*8"),
    Place(CoLineBitmap8, "0:FF*6"),
    EveryRecord(records::DigitTextTable15, "12:01"),
    EveryRecord(records::FlagValueTable8B, "0:01 01 03 01"),

    // Number areas: two-digit numbers in dial-digit nibbles.
    Place(ShortNumberTable, "0:7A 71 72 73 74 16:75 22:77 41:51 52 53 54 55 56 57 58 81:61 62 63 64 65 66 99:4A"),
    Place(CodeNumberTable, "0:A0 13:80 90"),
    Place(SpecialNumberTable, "0:41"),
    Place(OptionBlock014, "1:02*3 01*4"),
    EveryRecord(records::NumberedTable12, "0:01 3:20 6:30 02"),
    // Byte 2's high nibble comes from FixUpDefaults.
    EveryRecord(records::NumberedTable4, "2:01 02"),

    // Dial-number records: a value, the digits, three time words, a value.
    Records(records::DialEntryTable20, 0, 0, "1:'177 8:=360 =360 =480 14:09"),
    Records(records::DialEntryTable20, 1, 1, "1:'117 8:=360 =360 =480 14:09"),
    Records(records::DialEntryTable20, 2, 2, "1:'0120"),
    Records(records::DialEntryTable20, 3, 3, "1:'0800"),
    Records(records::DialEntryTable20, 4, 4, "1:'050 8:=360 =360 =360 14:0B"),
    Records(records::DialEntryTable20, 5, 5, "1:'0036080 8:=120 =120 =120 14:11"),
    Records(records::DialEntryTable20, 6, 6, "1:'0036090 8:=120 =120 =120 14:11"),
    Records(records::DialEntryTable20, 7, 7, "1:'0039080 8:=120 =120 =120 14:11"),
    Records(records::DialEntryTable20, 8, 8, "1:'0039090 8:=120 =120 =120 14:11"),
    Records(records::DialEntryTable20, 9, 9, "1:'0033080 8:=60 =60 =60 14:08"),
    Records(records::DialEntryTable20, 10, 10, "1:'0033090 8:=60 =60 =60 14:08"),
    Records(records::DialEntryTable20, 11, 11, "1:'0077080 8:=120 =120 =120 14:11"),
    Records(records::DialEntryTable20, 12, 12, "1:'0077090 8:=120 =120 =120 14:11"),
    Records(records::DialEntryTable20, 13, 13, "1:'0088080 8:=120 =120 =120 14:11"),
    Records(records::DialEntryTable20, 14, 14, "1:'0088090 8:=120 =120 =120 14:11"),
    Records(records::DialEntryTable20, 15, 15, "1:'080 8:=52 =52 =60 14:0A"),
    Records(records::DialEntryTable20, 16, 16, "1:'090 8:=52 =52 =60 14:0A"),
    Records(records::DialEntryTable20, 17, 17, "0:0A '070 8:=30 =40 =52 14:0A"),

    // Group, list and time areas.
    EveryRecord(records::GroupRecordTable16, "0:01 02 03 04 05 06 07 08 09 0A 0B 0C 14:01"),
    EveryRecord(records::GroupRecordTable20, "1:04 5:10 8:04 10"),
    Records(records::GroupRecordTable24, 1, 1, "0:01 02 03 04"),
    Records(records::GroupRecordTable4, 4, 15, "1:20"),
    EveryRecord(records::GroupMemberWordTable, "0:=999"),
    Place(DualValueTable13, "8:11 15 09 0D 01 05 20:29 2D 21 25 19 1D"),  // records 4-6 and 10-12
    Place(LooseGroupBytesH, "16:01*15"),  // the second array, bytes 16-30 (byte 15 lies between the arrays)
    EveryRecord(records::DialListTable, "2:91 92 93 11 8:10*4 02 10 16:30 91 92 93 12 23:01 266:01"),
    Place(DialListTable, "0:20"),
    EveryRecord(records::DialRecordTable180, "0:07 01 172:01 01 01 176:01"),
    // Bytes 5 and 6 of every time entry of records 1-15.
    Runs(WeekTimeTable, WEEK_TIME_ENTRY_SIZE, WEEK_TIME_ENTRIES, 16 * WEEK_TIME_ENTRIES - 1, "5:01 01"),
    EveryRecord(records::HexEntryTable254, "0:FF*250"),
    Place(OneHotChoiceTable, "19:01"),
    EveryRecord(records::DataBlock010, "0:20*10"),
    EveryRecord(records::DataBlock026, "0:AA"),
    Place(DataBlock030, "1:A1 2A 9:A8 AA"),
    Place(DataBlock069, "0:FF*96"),
    EveryRecord(records::DataBlock151, "8:0B"),
    Records(records::DialRecordTable18, 0, 1, "16:A0 A0"),

    // Address settings.
    Place(AddressSettingsA,
          "12:192.168.1.100 255.255.255.0 192.168.1.2 33:192.168.1.4 255.255.255.0 192.168.1.2 1536:=8070"),
    Place(AddressSettingsB,
          "0:192.168.1.3 =5060 =65500 =55010 =55020 =55030 =55040 =55050 =55060 =55070 =55080 192.168.1.1 "
          "110:192.168.1.2"),
    Place(AddressSettingsD,
          "48:192.168.1.111 192.168.1.112 192.168.1.113 192.168.1.114 192.168.1.115 192.168.1.116 192.168.1.117 "
          "192.168.1.121 192.168.1.122 192.168.1.123 192.168.1.124 192.168.1.125 192.168.1.126 "
          "156:192.168.1.255 =60000 192.168.1.255 =60002 =50000"),

    // Option areas.
    Place(OptionBlock003,
          "0:10 2:A0 02 48 C0 7:40 0F D0 12:30 14:C0 04 08 AB 20 30 32 99 23:11 A8 08 33 28:AA*4 60 03 "
          "42:01 45:02 02"),
    Place(OptionBlock005, "2:80"),
    Place(OptionBlock006, "0:20"),
    Runs(OptionBlock006, 32, 0, 4, "8:01 02 03 04 24:01 02 03 04"),  // five 32-byte records from byte 8
    EveryRecord(records::OptionBlock007, "2:10 10"),
    Place(OptionBlock008, "0:41 8:40 16:40 24:40"),
    Place(OptionBlock018, "0:02 8:02"),
    Place(OptionBlock020, "8:=50 12:30 A0 19:06 21:0C 28:80 34:01 36:45"),
    // Bytes 36-71 repeat bytes 0-35.
    Runs(OptionBlock034, 36, 0, 1, "0:FF*4 55*5 5A AA AF FF*4 AA*7 AF FF*4 AA*7 AF"),
    Place(OptionBlock040, "1:51 4:10 44 8:33 28:99 35:05 01 38:18 40 18 60 55:05"),
    Place(OptionBlock044, "0:0A*16"),
    Place(OptionBlock055, "0:1C 01 08 10 21 C0 7:20 53 60 0F 12:04 14:31 53 22 72 22 22 44 13 13"),
    Place(OptionBlock058, "3:09"),
    Records(records::OptionBlock061, 0, 2, "1:61 05 44"),
    Place(OptionBlock061, "4:01 8:02"),
    Place(OptionBlock062, "10:20*12"),
    Place(OptionBlock063, "1:02 01 11:20"),
    Place(OptionBlock064, "0:01 5:13 8:01 13:13"),
    Place(OptionBlock078, "8:15"),
    Place(OptionBlock080, "8:11 09 04 0F 80 20 34:20 01 03 38:11 01 40 50 80:01 481:22 41 04 10 32 AA AA 489:11"),
    // Option bytes and the four 44-byte records from byte 41: runs of 44 bytes.
    Runs(OptionBlock080, 44, 0, 9, "74:20"),  // every 44 bytes from 74
    Runs(OptionBlock080, 44, 0, 3, "75:A0*3"),
    Runs(OptionBlock080, 44, 0, 2, "85:50"),
    Place(OptionBlock091, "0:09 0A 0A 4:09 0A 0A 8:08 08 0F 12:08 08 08"),
    EveryRecord(records::OptionBlock092, "0:09 0A 0A"),
    Place(OptionBlock099, "0:12 20"),
    EveryRecord(records::OptionBlock107, "1:01"),
    Place(OptionBlock122, "0:5A 5A 117:01 01 02 81 03 81 11 02 29 04 03 05 04 05 05 05 03 11 23 11 23 12"),
    Place(OptionBlock128, "0:AA 10 01 4:AA 20 01 8:AA 41 02 12:AA 33 03 16:AA 61 03"),
    // The number list; byte 0's high nibble is written apart.
    Place(OptionBlock130, "2:=969 =972 =984 =990 =994 =996 =998 =700 26:05*120"),
    Place(OptionBlock132, "1:04 01"),
    Place(OptionBlock139, "0:01"),
    Place(OptionBlock148, "0:01 02 06 0A"),
    Place(LooseByteGridF, "0:1F 1A 19 25 21 1D 25 1F 1D FA FA FA 1C 17 14 1F 19 18 1F 19 18 FA FA FA"),
    Place(LooseOptionBytesA, "0:30 03 3:51 22 7:09 10 13 27:A1"),
    Place(LooseOptionBytesB, "0:24 02 4:1C 09 7:02 01 03 16:01*8"),
    Place(LooseOptionBytesD, "0:A3 53 81 15 4A 34:01 02 80 AA 10 AA 41 AA 61 47:07 46 80"),
    Place(LooseOptionBytesF, "5:80 7:80 9:80 11:80 13:80 15:80 17:80 40:04 01"),
    Place(LooseOptionBytesH, "24:01"),
    Place(LooseValuePairD, "0:0F 0F"),
    Place(LooseValuePairE, "0:01 01"),
    Place(OptionArea9212, "0:33 33 33"),
    Place(OptionArea9214, "0:33"),
    Place(OptionArea9356, "0:06 06 06 3C"),
};

// Lists of dial-digit entries, one entry per record from record 0. An entry
// is its digits, optionally followed by "(v)": the value of the record's
// byte 0.
struct DialDigitList {
    uint8_t* area;
    size_t areaSize;
    size_t start;  // byte of record 0
    size_t recordSize;
    size_t digitsAt;  // byte of the digits within the record
    const char* entries;
};

constexpr DialDigitList DialList(const RecordView& table, size_t digitsAt, const char* entries) {
    return {table[0], table.Count() * table.Size(), 0, table.Size(), digitsAt, entries};
}

// The same for an area of `head` bytes followed by records of `recordSize`.
template <size_t N>
constexpr DialDigitList DialListAfterHead(uint8_t (&area)[N], size_t head, size_t recordSize, size_t digitsAt,
                                          const char* entries) {
    return {area, N, head, recordSize, digitsAt, entries};
}

const DialDigitList kDialDigitLists[] = {
    DialList(records::DialEntryTable64, 0, "0990 1890990 100 106 108 0051 0052 0055 0045 0062"),
    DialList(records::DialEntryTable16, 0, "104 0120 0800"),
    // 4 bytes, then 32 entries of 6 bytes.
    DialListAfterHead(DialEntryTable32A, 4, 6, 0, "00 0120 0180 0190 0570 070 1 0990 0800"),
    DialList(records::DialEntryTable32B, 0, "070 080 090"),
    DialList(records::DialEntryTable4A, 1, "0036(1) 0039(1) 0033(1) 0077(2) 0088(2) 0033(3) 999(4)"),
    DialList(records::DialEntryTable4B, 1, "0033(1) 001(2) 0041(3) 0061(3) 999(4)"),
    DialList(records::DialEntryTable4C, 1, "080(1) 090(1)"),
};

// The three timer tables of WordTable032, slots 1-13, three words a slot.
using TimerTable = uint16_t[13][3];
constexpr TimerTable kTimerTableA = {{360, 360, 480}, {180, 180, 240}, {120, 150, 180}, {120, 150, 180}, {90, 120, 180},
                                     {90, 120, 180},  {90, 120, 180},  {180, 180, 240}, {120, 120, 150}, {90, 120, 150},
                                     {60, 90, 120},   {45, 52, 90},    {45, 52, 90}};
constexpr TimerTable kTimerTableB = {{360, 360, 480}, {180, 180, 240}, {120, 150, 180}, {120, 150, 180}, {90, 120, 180},
                                     {90, 120, 180},  {90, 120, 180},  {180, 180, 240}, {120, 120, 150}, {90, 120, 150},
                                     {60, 90, 120},   {45, 60, 90},    {45, 52, 90}};
constexpr TimerTable kTimerTableC = {{360, 360, 360}, {360, 360, 360}, {360, 360, 360}, {360, 360, 360},
                                     {360, 360, 360}, {360, 360, 360}, {360, 360, 360}, {360, 360, 360},
                                     {360, 360, 360}, {360, 360, 360}, {360, 360, 360}, {360, 360, 360},
                                     {360, 360, 360}};

// NumberRecordTable byte 0: runs of records holding consecutive two-digit
// numbers.
struct NumberRun {
    uint16_t firstRecord;
    uint16_t lastRecord;
    uint8_t firstNumber;
};
constexpr NumberRun kNumberRecordRuns[] = {{0, 15, 10},  {16, 23, 34},  {40, 47, 50},
                                           {56, 63, 26}, {96, 103, 42}, {104, 105, 58}};

// ---- Writing the values --------------------------------------------------------

int HexValue(char c) { return IsUpperHexDigitChar(uint8_t(c)) ? HexCharValue(uint8_t(c)) : -1; }

// The dial-digit nibble of a digit character: "1"-"9" as 1-9, "0" as 0xA.
uint8_t DialNibble(char c) { return c == '0' ? 0xA : static_cast<uint8_t>(c - '0'); }

// Where the faults of the value texts go: nowhere while the defaults are
// written (a faulty token is skipped as far as it can be), into a list while
// the texts are checked, which then writes nothing.
struct FaultList {
    std::vector<std::string>* faults = nullptr;
    std::string place;  // names the row in a fault

    bool Checking() const { return faults != nullptr; }
    void Add(const std::string& what) const {
        if (faults) faults->push_back(place + ": " + what);
    }
    void Add(const char* what, const char* token, const char* end) const {
        Add(std::string(what) + " \"" + std::string(token, size_t(end - token)) + "\"");
    }
};

// Writes bytes at a cursor inside one area; a byte that would fall outside
// the area is dropped and counts as a fault.
class AreaCursor {
public:
    AreaCursor(uint8_t* area, size_t areaSize, size_t recordStart, const FaultList& faults = {})
        : m_area(area), m_areaSize(areaSize), m_recordStart(recordStart), m_faults(faults) {}

    const FaultList& Faults() const { return m_faults; }

    void MoveTo(size_t offset) { m_offset = offset; }

    void Put(uint8_t value) {
        const size_t at = m_recordStart + m_offset;
        if (at >= m_areaSize) {
            if (!m_outside) m_faults.Add("value outside its area at byte " + std::to_string(at));
            m_outside = true;
        } else if (!m_faults.Checking()) {
            m_area[at] = value;
        }
        ++m_offset;
    }

    // Packs digit characters two a byte, high nibble first; an odd last
    // digit leaves the low nibble 0, which ends the number.
    void PutDialDigits(const char* digits, size_t n) {
        for (size_t i = 0; i < n; i += 2) {
            uint8_t b = static_cast<uint8_t>(DialNibble(digits[i]) << 4);
            if (i + 1 < n) b = static_cast<uint8_t>(b | DialNibble(digits[i + 1]));
            Put(b);
        }
    }

private:
    uint8_t* m_area;
    size_t m_areaSize;
    size_t m_recordStart;
    FaultList m_faults;
    size_t m_offset = 0;
    bool m_outside = false;
};

// Reads a decimal number from [s, end); advances s.
unsigned ReadDecimal(const char*& s, const char* end) {
    unsigned n = 0;
    while (s < end && IsDigit(*s)) n = n * 10 + unsigned(*s++ - '0');
    return n;
}

void WriteToken(AreaCursor& out, const char* s, const char* end) {
    const char* const token = s;
    // An optional "N:" moves the cursor first.
    const char* p = s;
    while (p < end && IsDigit(*p)) ++p;
    if (p > s && p < end && *p == ':') {
        out.MoveTo(ReadDecimal(s, p));
        s = p + 1;
    }
    if (s == end) return;

    bool dotted = false;
    for (const char* q = s; q < end; ++q) dotted = dotted || *q == '.';

    if (*s == '=') {
        ++s;
        const unsigned word = ReadDecimal(s, end);
        if (s != end || word > 0xFFFF) out.Faults().Add("bad word", token, end);
        out.Put(static_cast<uint8_t>(word & 0xFF));
        out.Put(static_cast<uint8_t>(word >> 8));
    } else if (*s == '\'') {
        ++s;
        for (const char* q = s; q < end; ++q)
            if (!IsDigit(*q)) {
                out.Faults().Add("bad dial digits", token, end);
                break;
            }
        out.PutDialDigits(s, size_t(end - s));
    } else if (dotted) {
        bool badAddress = false;
        for (int octet = 0; octet < 4; ++octet) {
            const unsigned v = ReadDecimal(s, end);
            if (v > 255) badAddress = true;
            out.Put(static_cast<uint8_t>(v));
            if (octet < 3) {
                if (s >= end || *s != '.') badAddress = true;
                if (s < end) ++s;
            }
        }
        if (s != end || badAddress) out.Faults().Add("bad address", token, end);
    } else {
        const int hi = end - s >= 2 ? HexValue(s[0]) : -1;
        const int lo = end - s >= 2 ? HexValue(s[1]) : -1;
        if (hi < 0 || lo < 0) {
            out.Faults().Add("bad byte", token, end);
            return;
        }
        s += 2;
        unsigned count = 1;
        if (s < end && *s == '*') {
            ++s;
            count = ReadDecimal(s, end);
        }
        if (s != end) out.Faults().Add("bad byte", token, end);
        for (unsigned i = 0; i < count; ++i) out.Put(static_cast<uint8_t>(hi * 16 + lo));
    }
}

void WriteValues(AreaCursor& out, const char* values) {
    const char* s = values;
    while (*s) {
        if (*s == ' ') {
            ++s;
            continue;
        }
        const char* end = s;
        while (*end && *end != ' ') ++end;
        WriteToken(out, s, end);
        s = end;
    }
}

void ApplyRow(const DefaultRow& row, const FaultList& faults = {}) {
    if (row.recordSize == 0) {
        AreaCursor out(row.area, row.areaSize, 0, faults);
        WriteValues(out, row.values);
        return;
    }
    for (size_t r = row.first; r <= row.last; ++r) {
        AreaCursor out(row.area, row.areaSize, r * row.recordSize, faults);
        WriteValues(out, row.values);
    }
}

void ApplyDialList(const DialDigitList& list, const FaultList& faults = {}) {
    size_t record = 0;
    const char* s = list.entries;
    while (*s) {
        if (*s == ' ') {
            ++s;
            continue;
        }
        const char* entry = s;
        const char* end = s;
        while (*end && *end != ' ') ++end;
        const char* digits = s;
        while (IsDigit(*s)) ++s;
        const size_t n = size_t(s - digits);
        AreaCursor out(list.area, list.areaSize, list.start + record * list.recordSize, faults);
        bool bad = n == 0;
        if (*s == '(') {
            ++s;
            const char* v = s;
            while (IsDigit(*s)) ++s;
            const unsigned value = ReadDecimal(v, s);
            bad = bad || value > 255 || *s != ')';
            out.MoveTo(0);
            out.Put(static_cast<uint8_t>(value));
            if (*s == ')') ++s;
        }
        // Whatever else the entry holds is skipped, so every entry moves on.
        if (s != end) bad = true;
        if (bad) faults.Add("bad dial entry", entry, end);
        s = end;
        out.MoveTo(list.digitsAt);
        out.PutDialDigits(digits, n);
        ++record;
    }
}

void LoadTimerWords() {
    const TimerTable* groups[4] = {&kTimerTableA, &kTimerTableB, &kTimerTableC, &kTimerTableC};
    for (int g = 0; g < 4; ++g) {
        for (int slot = 1; slot <= 13; ++slot) {
            uint8_t* rec = records::WordTable032[size_t(g * 16 + slot)];
            for (int w = 0; w < 3; ++w) StoreWord((*groups[g])[slot - 1][w], rec + 2 * w);
        }
    }
}

// The defaults that follow from a record's number rather than a fixed value.
void LoadRecordFormulas() {
    for (size_t r = 0; r < records::GroupRecordTable16.Count(); ++r) {
        uint8_t* rec = records::GroupRecordTable16[r];
        rec[12] = static_cast<uint8_t>(r / 8);
        rec[13] = static_cast<uint8_t>(r % 8);
        uint8_t* rec20 = records::GroupRecordTable20[r];
        for (int b = 14; b <= 17; ++b) rec20[b] = static_cast<uint8_t>(r);
    }
    // Byte 8 of each of the 20 twelve-byte entries from byte 26 of every dial
    // list record.
    for (size_t r = 0; r < records::DialListTable.Count(); ++r) {
        uint8_t* rec = records::DialListTable[r];
        for (size_t e = 0; e < 20; ++e) rec[26 + 12 * e + 8] = 0x0B;
    }
    SetHighNibble(2, &AreaByte(OptionBlock130, 0));

    // Ports 1-104: bytes 6-7 hold 50000 + the port's position number.
    for (PortNumber port = 1; port <= 104; ++port)
        StoreWord(static_cast<uint16_t>(50000 + PortToPositionNumber(port)), records::PortAddressTable[port - 1] + 6);
    for (const auto& run : kNumberRecordRuns) {
        for (unsigned r = run.firstRecord; r <= run.lastRecord; ++r) {
            const unsigned n = run.firstNumber + (r - run.firstRecord);
            records::NumberRecordTable[r][0] =
                static_cast<uint8_t>(DialNibble(char('0' + n / 10)) << 4 | DialNibble(char('0' + n % 10)));
        }
    }
}

// Sets the field to `value` when it is 0; the setter and getter name it.
void DefaultWhenZero(uint8_t* p, uint8_t value, void (*set)(uint8_t, uint8_t*), uint8_t (*get)(const uint8_t*)) {
    if (get(p) == 0) set(value, p);
}

}  // namespace

std::vector<std::string> DefaultValueTextProblems(const char* values, size_t areaSize) {
    std::vector<std::string> faults;
    AreaCursor out(nullptr, areaSize, 0, FaultList{&faults, "text"});
    WriteValues(out, values);
    return faults;
}

std::vector<std::string> FactoryDefaultProblems() {
    std::vector<std::string> faults;
    size_t index = 0;
    for (const auto& row : kDefaultRows) ApplyRow(row, FaultList{&faults, "row " + std::to_string(index++)});
    index = 0;
    for (const auto& list : kDialDigitLists)
        ApplyDialList(list, FaultList{&faults, "dial list " + std::to_string(index++)});
    return faults;
}

void NumberDefaultPorts() {
    // Every position of the three ranges numbers its port.
    for (PositionIndex index = 1; PositionIndexToNumber(index) != 0; ++index) {
        const PortNumber port = PositionIndexToPort(index);
        const unsigned pos = PositionIndexToNumber(index);
        uint8_t* rec = records::ExtensionNumberTable[port - 1];
        const char hundreds = char('0' + pos / 100);
        const char tens = char('0' + pos / 10 % 10);
        const char units = char('0' + pos % 10);
        rec[0] = static_cast<uint8_t>(DialNibble(hundreds) << 4 | DialNibble(tens));
        rec[1] = static_cast<uint8_t>(DialNibble(units) << 4);  // low nibble 0 ends the number
    }
}

void SetDefaultDialNumber(uint8_t force) {
    if (force == 0 && AreaByte(DialEntryTable3, 28) != 0) return;
    AreaCursor out(DialEntryTable3, sizeof DialEntryTable3, 28);
    out.PutDialDigits(DEFAULT_DIAL_NUMBER, sizeof DEFAULT_DIAL_NUMBER - 1);
}

void LoadFactoryDefaults() {
    for (const auto& row : kDefaultRows) ApplyRow(row);
    for (const auto& list : kDialDigitLists) ApplyDialList(list);
    LoadTimerWords();
    LoadRecordFormulas();
    NumberDefaultPorts();
    SetDefaultDialNumber(1);
}

void FixUpDefaults() {
    for (size_t r = 0; r < records::NumberedTable4.Count(); ++r) {
        uint8_t* rec = records::NumberedTable4[r];
        DefaultWhenZero(rec + 2, r < 2 ? 1 : 2, SetHighNibble, GetHighNibble);
        if (r >= 2) DefaultWhenZero(rec + 3, 2, SetBits20, GetBits20);
    }
    for (size_t r = 0; r < records::OptionBlock085.Count(); ++r) {
        uint8_t* rec = records::OptionBlock085[r];
        DefaultWhenZero(rec + 1, 2, SetBits20, GetBits20);
        DefaultWhenZero(rec + 12, 1, SetLowNibble, GetLowNibble);
        DefaultWhenZero(rec + 10, 0x5A, StoreByte, LoadByte);
    }
    for (size_t r = 104; r <= 107; ++r) records::PortAddressTable[r][4] = 0;
    for (size_t r = 0; r < records::OptionBlock007.Count(); ++r) {
        uint8_t* rec = records::OptionBlock007[r];
        DefaultWhenZero(rec + 2, 0x10, StoreByte, LoadByte);
        DefaultWhenZero(rec + 3, 0x10, StoreByte, LoadByte);
    }
    DefaultWhenZero(&AreaByte(AddressSettingsB, 29), 1, StoreByte, LoadByte);
    DefaultWhenZero(&AreaByte(AddressSettingsB, 115), 4, SetBits20, GetBits20);
    DefaultWhenZero(&AreaByte(AddressSettingsB, 115), 4, SetHighNibble, GetHighNibble);
    for (size_t b = 0; b < sizeof CodeOptionTable; ++b)
        DefaultWhenZero(&AreaByte(CodeOptionTable, b), b == 1 ? 2 : 1, SetBits20, GetBits20);
}

void LoadDefaultKeyLayout() {
    for (size_t t = 0; t < records::TelephoneKeyTable.Count(); ++t) {
        uint8_t* rec = records::TelephoneKeyTable[t];
        for (int k = 1; k <= 36; ++k) {
            rec[2 * (k - 1)] = 12;  // a key without an assignment
            rec[2 * (k - 1) + 1] = static_cast<uint8_t>(ToBcd(static_cast<unsigned>(k)));
        }
        for (int j = 0; j < 80; ++j) rec[72 + j] = j < 36 ? static_cast<uint8_t>(0x80 + j) : 0;
        rec[419] = 0xA4;
        rec[420] = 0xA5;
        rec[421] = 0xA9;
        rec[422] = 0xA7;
    }
    ApplyRow(kTelephoneDefaults);
}
