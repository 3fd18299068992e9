#include "engine/toolbox.h"

#include <cstdio>
#include <cstring>

#include "engine/command_descriptors.h"
#include "engine/field_parsers.h"
#include "engine/line_buffers.h"
#include "engine/system_image.h"

namespace {

// ---- Set-B tables ----------------------------------------------------------

// NibbleCodeTable, set B: two copies of one row per nibble value {value, hex
// character, number character}; the copies differ only in row 14.
struct NibbleCodeRow {
    uint8_t value;
    char hex;
    char number;
};

constexpr NibbleCodeRow NibbleCodeTable[2][16] = {
    {
        {0, '0', ' '},  {1, '1', '1'},  {2, '2', '2'},  {3, '3', '3'},
        {4, '4', '4'},  {5, '5', '5'},  {6, '6', '6'},  {7, '7', '7'},
        {8, '8', '8'},  {9, '9', '9'},  {10, 'A', '0'}, {11, 'B', '*'},
        {12, 'C', '#'}, {13, 'D', 'P'}, {14, 'E', 'H'}, {15, 'F', 'M'},
    },
    {
        {0, '0', ' '},  {1, '1', '1'},  {2, '2', '2'},  {3, '3', '3'},
        {4, '4', '4'},  {5, '5', '5'},  {6, '6', '6'},  {7, '7', '7'},
        {8, '8', '8'},  {9, '9', '9'},  {10, 'A', '0'}, {11, 'B', '*'},
        {12, 'C', '#'}, {13, 'D', 'P'}, {14, 'E', '-'}, {15, 'F', 'M'},
    },
};
constexpr const NibbleCodeRow* kCopy1 = NibbleCodeTable[0];
constexpr const NibbleCodeRow* kCopy2 = NibbleCodeTable[1];

struct CodeTriple {
    uint8_t value;
    char letter;
    char character;
};

// Searched from the first row: rows 17-19 repeat 13-15, so the first match
// always wins; the last row ends the table.
constexpr CodeTriple kCodeTriples[24] = {
    {0, '0', ' '},  {1, '1', '1'},  {2, '2', '2'},  {3, '3', '3'},  {4, '4', '4'},  {5, '5', '5'},
    {6, '6', '6'},  {7, '7', '7'},  {8, '8', '8'},  {9, '9', '9'},  {10, 'A', '0'}, {11, 'B', '*'},
    {12, 'C', '#'}, {13, 'D', 'P'}, {14, 'E', '-'}, {15, 'F', 'M'}, {16, 'G', 'G'}, {13, 'D', 'P'},
    {14, 'E', '-'}, {15, 'F', 'M'}, {17, 'H', 'H'}, {18, 'I', 'I'}, {19, 'J', 'J'}, {0, '\0', '\0'},
};

// The value of the first row of a copy whose chosen character is c; 0 when none.
uint8_t FirstRowOf(const NibbleCodeRow* copy, char NibbleCodeRow::*column, uint8_t c) {
    for (unsigned n = 0; n < 16; ++n)
        if (static_cast<uint8_t>(copy[n].*column) == c) return copy[n].value;
    return 0;
}

// ---- Records -------------------------------------------------------------------

constexpr unsigned PORT_RECORDS = 248;
constexpr size_t PORT_RECORD_SIZE = 52;
constexpr unsigned ATTRIBUTE_ENTRIES = 10000;
constexpr size_t ATTRIBUTE_ENTRY_SIZE = 56;
constexpr unsigned GROUP_KEYS = 36;
constexpr unsigned GROUP_LIST_ENTRIES = 24;
constexpr uint8_t GROUP_RECORDS = 16;

const uint8_t* PortRecord(PortNumber p) {
    if (p < 1 || p > PORT_RECORDS) return nullptr;
    return RecordAt(PortTable52, p - 1u, PORT_RECORD_SIZE);
}

// The descriptor row of command n; the sentinel for a number outside
// 000-999 and 9000-9999.
const CommandDescriptor& DescriptorOf(int n) {
    if (!((n >= 0 && n <= 999) || (n >= 9000 && n <= 9999))) return CommandDescriptorTable[SENTINEL_COMMAND_ROW];
    char text[8];
    std::snprintf(text, sizeof text, "%03d", n);
    return CommandDescriptorTable[LookupCommandDescriptorText(text)];
}

}  // namespace

// ---- Numbers -------------------------------------------------------------------

uint16_t ParseDecimal4(const char* text) {
    if (text == nullptr || text[0] < '0' || text[0] > '9') return FIELD_INVALID16;
    uint16_t value = 0;
    for (int i = 0; i < 4 && text[i] >= '0' && text[i] <= '9'; ++i)
        value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
    return value;
}

uint8_t FormatFixedDecimal(uint32_t value, uint8_t width, char* buffer) {
    std::memset(buffer, ' ', width);
    if (width < 1 || width > 3) return 0;
    static constexpr uint32_t kLimit[4] = {0, 10, 100, 1000};
    if (value >= kLimit[width]) value = 0;  // a value that does not fit shows as zeros
    for (int i = width - 1; i >= 0; --i) {
        buffer[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return 0;
}

uint8_t SplitDecimalDigits(uint32_t value) {
    std::memset(g_digitSplit, 0, sizeof g_digitSplit);
    g_digitSplitValue = value;
    uint8_t index = 0;
    while (value > 9) {
        g_digitSplit[index++] = static_cast<uint8_t>(value % 10);
        value /= 10;
    }
    g_digitSplit[index] = static_cast<uint8_t>(value);
    return index;
}

// ---- Set-B code tables ----------------------------------------------------------

uint8_t NibbleToNumberCharB(uint8_t n) { return static_cast<uint8_t>(kCopy1[n & 0x0F].number); }
uint8_t NibbleToNumberCharB2(uint8_t n) { return static_cast<uint8_t>(kCopy2[n & 0x0F].number); }
uint8_t HighNibbleToNumberCharB(uint8_t b) { return NibbleToNumberCharB(static_cast<uint8_t>(b >> 4)); }
uint8_t HighNibbleToNumberCharB2(uint8_t b) { return NibbleToNumberCharB2(static_cast<uint8_t>(b >> 4)); }
uint8_t NibbleToHexCharB(uint8_t n) { return static_cast<uint8_t>(kCopy1[n & 0x0F].hex); }
uint8_t NibbleToHexCharB2(uint8_t n) { return NibbleToHexCharB(n); }
uint8_t HighNibbleToHexCharB(uint8_t b) { return NibbleToHexCharB(static_cast<uint8_t>(b >> 4)); }

uint8_t NumberCharToNibbleB(uint8_t c) { return FirstRowOf(kCopy2, &NibbleCodeRow::number, c); }
uint8_t NumberCharToHighNibbleB(uint8_t c) { return static_cast<uint8_t>(NumberCharToNibbleB(c) << 4); }
uint8_t HexCharToNibbleB(uint8_t c) { return FirstRowOf(kCopy1, &NibbleCodeRow::hex, c); }
uint8_t HexCharToHighNibbleB(uint8_t c) { return static_cast<uint8_t>(HexCharToNibbleB(c) << 4); }

uint8_t CodeCharToValueB(uint8_t c) {
    for (const auto& t : kCodeTriples)
        if (static_cast<uint8_t>(t.character) == c) return t.value;
    return 0;
}

uint8_t CodeCharToHighValueB(uint8_t c) { return static_cast<uint8_t>((CodeCharToValueB(c) & 0x0F) << 4); }

uint8_t ValueToCodeCharB(uint8_t v) {
    for (const auto& t : kCodeTriples)
        if (t.value == v) return static_cast<uint8_t>(t.character);
    return ' ';
}

// ---- Command descriptors --------------------------------------------------------

uint8_t GetAddressFieldCount(int n) { return DescriptorOf(n).AddressFieldCount(); }

uint8_t GetDataFieldWidths(int n, int32_t* widths) {
    const CommandDescriptor& d = DescriptorOf(n);
    const uint8_t k = d.DataFieldCount();
    // A row has six field bytes; a count beyond them reports no further widths.
    for (unsigned i = 0; i < k && i < sizeof d.fieldSpec; ++i) widths[i] = d.fieldSpec[i] & 0x0F;
    return k;
}

// ---- Port and key records -----------------------------------------------------

uint8_t GetPortFieldB(PortNumber p) {
    const uint8_t* r = PortRecord(p);
    return r ? static_cast<uint8_t>((r[16] >> 2) & 0x03) : FIELD_INVALID8;
}

uint8_t GetPortClass(PortNumber p) {
    const uint8_t* r = PortRecord(p);
    return r ? static_cast<uint8_t>(r[2] & 0x3F) : FIELD_INVALID8;
}

uint8_t ClassifyTerminalKey(PortNumber p, uint8_t k, uint8_t) {
    if (k == 0 || k > GROUP_KEYS) return 0;
    const uint8_t g = GetPortClass(p);
    if (g >= GROUP_RECORDS) return 0;  // no group tables beyond group 15
    if (RecordAt(GroupMemberTable, g, GROUP_KEYS)[k - 1] != 0) return 1;
    if (RecordAt(GroupMemberTableB, g, GROUP_KEYS)[k - 1] != 0) return 2;
    if (RecordAt(GroupMemberTableC, g, GROUP_KEYS)[k - 1] != 0) return 3;
    const uint8_t* list = RecordAt(GroupListTable24, g, GROUP_LIST_ENTRIES);
    const uint8_t* listB = RecordAt(GroupListTable24B, g, GROUP_LIST_ENTRIES);
    for (unsigned i = 0; i < GROUP_LIST_ENTRIES; ++i) {
        if (list[i] == k) return 4;
        if (listB[i] == k) return 5;
    }
    return 0;
}

uint8_t CopyStatusField6(uint8_t* destination) {
    return CopyUpTo(destination, UnitStatusBuffer + 4, UnitStatusBuffer[3], 6);
}

uint8_t CopyStatusField2(uint8_t* destination) {
    return CopyUpTo(destination, UnitStatusBuffer + 1, UnitStatusBuffer[0], 2);
}

uint8_t GetHardwareModel() { return 2; }

// ---- Phone-book attribute entries and terminals ---------------------------------

uint8_t GetEntryGroup(unsigned a) {
    if (a >= ATTRIBUTE_ENTRIES) return FIELD_INVALID8;
    return static_cast<uint8_t>(RecordAt(SpeedDialAttributeTable, a, ATTRIBUTE_ENTRY_SIZE)[53] >> 4);
}

uint8_t IsEntryEmpty(int, const uint8_t* entry) {
    if (entry == nullptr) return 1;
    return (entry[0] == 0 && entry[32] == 0 && entry[12] == 0) ? 1 : 0;
}

uint8_t* GetEntryReading(unsigned a) {
    if (a >= ATTRIBUTE_ENTRIES) return nullptr;
    return RecordAt(SpeedDialAttributeTable, a, ATTRIBUTE_ENTRY_SIZE) + 12;
}
