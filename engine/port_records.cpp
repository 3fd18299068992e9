/*
 * Answers queries on per-port and per-group records of the system image. Ports count from 1 and
 * records from 0, hence the subtraction of one at each port look-up. The key query goes from port
 * to group to that group's tables, where the first match decides; the pair query scans the other
 * ports.
 */
#include "engine/port_records.h"

#include <cstddef>

#include "engine/field_parsers.h"
#include "engine/system_image.h"

namespace {

// A class's record holds one byte per key, its list record one key number
// per entry.
constexpr unsigned GROUP_KEYS = records::GroupMemberTable.Size();
constexpr unsigned GROUP_LIST_ENTRIES = records::GroupListTable24.Size();
constexpr PortNumber LAST_PAIRED_PORT = 104;

const uint8_t* PortRecord(PortNumber p) {
    if (p < 1 || p > records::PortTable52.Count()) return nullptr;
    return records::PortTable52[p - 1u];
}

}  // namespace

uint8_t GetPortFieldB(PortNumber p) {
    const uint8_t* r = PortRecord(p);
    // Byte 0x58 shifted by 2 is 0x16, and the mask leaves 2.
    return r ? static_cast<uint8_t>((r[16] >> 2) & 0x03) : FIELD_INVALID8;
}

uint8_t GetPortClass(PortNumber p) {
    const uint8_t* r = PortRecord(p);
    return r ? static_cast<uint8_t>(r[2] & 0x3F) : FIELD_INVALID8;
}

uint8_t ClassifyTerminalKey(PortNumber p, uint8_t k, uint8_t) {
    // Key 0 would index before the record and match list entries holding 0.
    if (k == 0 || k > GROUP_KEYS) return 0;
    const uint8_t g = GetPortClass(p);
    // The field can hold up to 63, and an unknown port gives FIELD_INVALID8; both stop here.
    if (g >= records::GroupMemberTable.Count()) return 0;  // no group tables beyond group 15
    if (records::GroupMemberTable[g][k - 1] != 0) return 1;
    if (records::GroupMemberTableB[g][k - 1] != 0) return 2;
    if (records::GroupMemberTableC[g][k - 1] != 0) return 3;
    const uint8_t* list = records::GroupListTable24[g];
    const uint8_t* listB = records::GroupListTable24B[g];
    // Both lists advance together, so for a key in both the lower entry wins, and list wins a tie.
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
        const uint8_t* fields = records::PortFieldTable8[q - 1];
        // b is compared unmasked, so a value above 31 matches no port.
        if ((fields[1] & 0x1F) == (a & 0x1F) && (fields[0] & 0x1F) == b && records::PortFieldTable8B[q - 1][0] != 99)
            return 1;
    }
    return 0;
}
