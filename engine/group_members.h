// Bookkeeping of the group members: the member slots of GroupMemberTable
// and the group masks of MemberMaskTable.
#pragma once

#include <cstdint>

// Empties member slot m (1-36) of group g (1-15) in GroupMemberTable and, when
// the member stands in no other slot of the group, clears bit g of its mask in
// MemberMaskTable. A group or slot out of range changes nothing; a member
// number above 96 has no mask record, so only its slot is emptied.
void RemoveGroupMember(uint8_t g, uint8_t m);
// 1 when no slot of group g other than slot s (1-36; 0 skips nothing) holds
// member number b, else 0. A group outside 1-15 holds nothing: 1.
uint8_t MemberUniqueInGroup(uint8_t g, uint8_t s, uint8_t b);

// Record b-1 of MemberMaskTable for member number b (1-96), whose bytes 4-5
// hold the member's group mask; nullptr for any other number.
uint8_t* MemberMaskRecord(uint8_t b);
