#include "engine/port_records.h"

#include <cstddef>

#include "engine/field_parsers.h"
#include "engine/system_image.h"

namespace {

constexpr unsigned PORT_RECORDS = 248;
constexpr size_t PORT_RECORD_SIZE = 52;
constexpr unsigned GROUP_KEYS = 36;
constexpr unsigned GROUP_LIST_ENTRIES = 24;
constexpr uint8_t GROUP_RECORDS = 16;
constexpr PortNumber LAST_PAIRED_PORT = 104;

const uint8_t* PortRecord(PortNumber p) {
    if (p < 1 || p > PORT_RECORDS) return nullptr;
    return RecordAt(PortTable52, p - 1u, PORT_RECORD_SIZE);
}

}  // namespace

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

uint8_t PortPairUsedElsewhere(PortNumber p, uint8_t a, uint8_t b) {
    // The ports 1-104 in position order; positions 157-160 (ports 105-108)
    // are not looked at.
    for (unsigned index = 1; index <= GetPortCount(); ++index) {
        const PortNumber q = MapLowPositionIndex(PositionIndex(index));
        if (q > LAST_PAIRED_PORT || q == p) continue;
        const uint8_t* fields = RecordAt(PortFieldTable8, q - 1, 8);
        if ((fields[1] & 0x1F) == (a & 0x1F) && (fields[0] & 0x1F) == b &&
            RecordAt(PortFieldTable8B, q - 1, 8)[0] != 99)
            return 1;
    }
    return 0;
}
