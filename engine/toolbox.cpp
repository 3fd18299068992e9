/*
 * Converts decimal numbers and answers questions about commands, ports, keys, unit status and
 * attribute entries from the tables of the system image. Most lookups check their number before
 * they index, because RecordAt checks only in debug builds; a bad number yields an invalid marker,
 * nullptr or 0. The digit split leaves its result in shared globals, which the next split
 * overwrites.
 */
#include "engine/toolbox.h"

#include <cstdio>
#include <cstring>

#include "engine/command_descriptors.h"
#include "engine/field_parsers.h"
#include "engine/line_buffers.h"
#include "engine/system_image.h"

namespace {

// ---- Records -------------------------------------------------------------------

constexpr unsigned PORT_RECORDS = 248;
constexpr size_t PORT_RECORD_SIZE = 52;
constexpr unsigned ATTRIBUTE_ENTRIES = 10000;
constexpr size_t ATTRIBUTE_ENTRY_SIZE = 56;
constexpr unsigned GROUP_KEYS = 36;
constexpr unsigned GROUP_LIST_ENTRIES = 24;
constexpr uint8_t GROUP_RECORDS = 16;

const uint8_t* PortRecord(PortNumber p) {
    // Ports count from 1 and records from 0: port 248 is record 247, at byte 247 * 52 = 12844.
    if (p < 1 || p > PORT_RECORDS) return nullptr;
    return RecordAt(PortTable52, p - 1u, PORT_RECORD_SIZE);
}

// The descriptor row of command n; the sentinel for a number outside
// 000-999 and 9000-9999.
const CommandDescriptor& DescriptorOf(int n) {
    if (!((n >= 0 && n <= 999) || (n >= 9000 && n <= 9999))) return CommandDescriptorTable[SENTINEL_COMMAND_ROW];
    char text[8];
    // Numbers are padded to at least three digits for the text lookup: 7 becomes "007", while 9000
    // keeps its four.
    std::snprintf(text, sizeof text, "%03d", n);
    return CommandDescriptorTable[LookupCommandDescriptorText(text)];
}

}  // namespace

// ---- Numbers -------------------------------------------------------------------

uint16_t ParseDecimal4(const char* text) {
    if (text == nullptr || text[0] < '0' || text[0] > '9') return FIELD_INVALID16;
    uint16_t value = 0;
    // Stops after four digits or at the first other character: "12-" gives 12 and "12345" gives
    // 1234. The largest result, 9999, fits 16 bits.
    for (int i = 0; i < 4 && text[i] >= '0' && text[i] <= '9'; ++i)
        value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
    return value;
}

uint8_t FormatFixedDecimal(uint32_t value, uint8_t width, char* buffer) {
    // The blanks are written before the width is checked, so a width above 3 leaves a blank field
    // of that width. No terminator is added.
    std::memset(buffer, ' ', width);
    if (width < 1 || width > 3) return 0;
    static constexpr uint32_t kLimit[4] = {0, 10, 100, 1000};
    if (value >= kLimit[width]) value = 0;  // a value that does not fit shows as zeros
    // Fills from the right with leading zeros: 7 in width 2 becomes "07", and 100 becomes "00".
    for (int i = width - 1; i >= 0; --i) {
        buffer[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return 0;
}

// Stores the lowest digit first and returns the index of the highest, one less than the digit
// count: 507 leaves 7, 0, 5 and returns 2.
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
    // The class has six bits and can reach 63, but the group tables hold only 16 records.
    if (g >= GROUP_RECORDS) return 0;  // no group tables beyond group 15
    if (RecordAt(GroupMemberTable, g, GROUP_KEYS)[k - 1] != 0) return 1;
    if (RecordAt(GroupMemberTableB, g, GROUP_KEYS)[k - 1] != 0) return 2;
    if (RecordAt(GroupMemberTableC, g, GROUP_KEYS)[k - 1] != 0) return 3;
    const uint8_t* list = RecordAt(GroupListTable24, g, GROUP_LIST_ENTRIES);
    const uint8_t* listB = RecordAt(GroupListTable24B, g, GROUP_LIST_ENTRIES);
    // Both lists are searched position by position, so the earlier position wins: a key at
    // listB[0] and list[3] gives 5. At the same position the first list wins. Zero bytes never
    // match, since key 0 was turned away above.
    for (unsigned i = 0; i < GROUP_LIST_ENTRIES; ++i) {
        if (list[i] == k) return 4;
        if (listB[i] == k) return 5;
    }
    return 0;
}

uint8_t CopyStatusField6(uint8_t* destination) {
    // This field follows the two-byte one in the same buffer: byte 3 is its length and its data
    // starts at byte 4.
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
    // Looks only at the first byte of each of three parts, so bytes left behind a leading zero do
    // not make an entry count as used. Offset 12 is where GetEntryReading points.
    return (entry[0] == 0 && entry[32] == 0 && entry[12] == 0) ? 1 : 0;
}

uint8_t* GetEntryReading(unsigned a) {
    if (a >= ATTRIBUTE_ENTRIES) return nullptr;
    // Points into the image itself, so a write through it changes the table.
    return RecordAt(SpeedDialAttributeTable, a, ATTRIBUTE_ENTRY_SIZE) + 12;
}
