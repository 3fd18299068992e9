/*
 * Keeps two records of group membership in step: the member slots of each group, and a 16-bit mask
 * per member with one bit per group. A removal clears the mask bit only if no other slot of the
 * group holds the same member.
 */
#include "engine/group_members.h"

#include "engine/bit_fields.h"
#include "engine/system_image.h"

namespace {

// A group's record holds one byte per member slot.
constexpr unsigned GROUP_SLOTS = records::GroupMemberTable.Size();

// Groups index their table directly, without subtracting 1, and 15 is the top bit of the mask.
bool GroupInRange(uint8_t g) { return g >= 1 && g <= 15; }

}  // namespace

uint8_t* MemberMaskRecord(uint8_t b) {
    if (b < 1 || b > records::MemberMaskTable.Count()) return nullptr;
    return records::MemberMaskTable[b - 1u];
}

uint8_t MemberUniqueInGroup(uint8_t g, uint8_t s, uint8_t b) {
    if (!GroupInRange(g)) return 1;
    const uint8_t* slots = records::GroupMemberTable[g];
    const uint8_t skipped = static_cast<uint8_t>(s - 1);  // s = 0 skips nothing
    for (unsigned k = 0; k < GROUP_SLOTS; ++k) {
        if (k == skipped) continue;
        if (slots[k] == b) return 0;
    }
    return 1;
}

void RemoveGroupMember(uint8_t g, uint8_t m) {
    if (!GroupInRange(g) || m < 1 || m > GROUP_SLOTS) return;
    uint8_t& slot = records::GroupMemberTable[g][m - 1];
    const uint8_t b = slot;
    if (b == 0) return;
    if (MemberUniqueInGroup(g, m, b)) {
        if (uint8_t* record = MemberMaskRecord(b)) {
            StoreWord(static_cast<uint16_t>(LoadWord(record + 4) & ~(1u << g)), record + 4);
        }
    }
    slot = 0;
}
