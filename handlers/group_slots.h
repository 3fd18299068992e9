// The 36 numbered slots of each of the 15 groups and the four tables that
// can hold one: GroupMemberTable (a member number in byte s-1),
// GroupListTable24 (the slot number s in one of its 24 entries) and
// GroupMemberTableC and GroupMemberTableB (a value in byte s-1). A slot stands
// in at most one of them, so a set that gives a slot a value in one table
// first takes the slot out of the other three.
#pragma once

#include <cstdint>

constexpr uint8_t GROUP_COUNT = 15;      // groups 1-15, group g in record g
constexpr uint8_t GROUP_SLOT_COUNT = 36;
constexpr uint8_t GROUP_LIST_ENTRIES = 24;

enum class GroupSlotTable : uint8_t { MEMBERS, LIST, VALUES_C, VALUES_B };

// Record g of a table: 36 slot bytes, or the 24 list entries.
uint8_t* GroupSlotRecord(GroupSlotTable table, uint8_t g);

// Sets to 0 every entry of group g's list that holds slot s.
void TakeSlotOutOfGroupList(uint8_t g, uint8_t s);

// Takes slot s (1-36) of group g (1-15) out of every table but `kept`; a
// member taken out of GroupMemberTable loses its group bit when it stands in
// no other slot of the group.
void TakeSlotOutOfOtherTables(uint8_t g, uint8_t s, GroupSlotTable kept);
