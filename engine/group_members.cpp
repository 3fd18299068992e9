#include "engine/group_members.h"

#include "engine/bit_fields.h"
#include "engine/system_image.h"

namespace {

constexpr unsigned GROUP_SLOTS = 36;
constexpr unsigned MEMBER_MASK_RECORDS = 96;

bool GroupInRange(uint8_t g) { return g >= 1 && g <= 15; }

}  // namespace

uint8_t* MemberMaskRecord(uint8_t b) {
    if (b < 1 || b > MEMBER_MASK_RECORDS) return nullptr;
    return RecordAt(MemberMaskTable, b - 1u, 6);
}

uint8_t MemberUniqueInGroup(uint8_t g, uint8_t s, uint8_t b) {
    if (!GroupInRange(g)) return 1;
    const uint8_t* slots = RecordAt(GroupMemberTable, g, GROUP_SLOTS);
    const uint8_t skipped = static_cast<uint8_t>(s - 1);  // s = 0 skips nothing
    for (unsigned k = 0; k < GROUP_SLOTS; ++k) {
        if (k == skipped) continue;
        if (slots[k] == b) return 0;
    }
    return 1;
}

void RemoveGroupMember(uint8_t g, uint8_t m) {
    if (!GroupInRange(g) || m < 1 || m > GROUP_SLOTS) return;
    uint8_t& slot = RecordAt(GroupMemberTable, g, GROUP_SLOTS)[m - 1];
    const uint8_t b = slot;
    if (b == 0) return;
    if (MemberUniqueInGroup(g, m, b)) {
        if (uint8_t* record = MemberMaskRecord(b)) {
            StoreWord(static_cast<uint16_t>(LoadWord(record + 4) & ~(1u << g)), record + 4);
        }
    }
    slot = 0;
}
