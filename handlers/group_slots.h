// The 36 numbered slots of each of the 15 groups and the four tables that
// can hold one: GroupMemberTable (a member number in byte s-1),
// GroupListTable24 (the slot number s in one of its 24 entries) and
// GroupMemberTableC and GroupMemberTableB (a value in byte s-1). A slot stands
// in at most one of them, so a set that gives a slot a value in one table
// first takes the slot out of the other three.
#pragma once

#include <cstdint>

#include "handlers/handler_frame.h"

constexpr uint8_t GROUP_COUNT = 15;                                       // groups 1-15, group g in record g
constexpr uint8_t GROUP_SLOT_COUNT = records::GroupMemberTable.Size();    // a byte per slot
constexpr uint8_t GROUP_LIST_ENTRIES = records::GroupListTable24.Size();  // a byte per entry

enum class GroupSlotTable : uint8_t { MEMBERS, LIST, VALUES_C, VALUES_B };

// Record g of a table: 36 slot bytes, or the 24 list entries.
uint8_t* GroupSlotRecord(GroupSlotTable table, uint8_t g);

// Sets to 0 every entry of group g's list that holds slot s.
void TakeSlotOutOfGroupList(uint8_t g, uint8_t s);

// Takes slot s (1-36) of group g (1-15) out of every table but `kept`; a
// member taken out of GroupMemberTable loses its group bit when it stands in
// no other slot of the group.
void TakeSlotOutOfOtherTables(uint8_t g, uint8_t s, GroupSlotTable kept);

// ---- The commands of the slot tables -------------------------------------------
//
// gg,ss-vv: group g at 4 (1-15), slot or list entry s at 7, value v at 10.
// s = 0 with v = 0 names the group's whole record; s = 0 with any other value
// is refused. A show names an entry of 1 or more.

struct GroupSlotAddress {
    uint8_t g, s, v;
};

// The fields of a set (s 0..lastSlot, v 0..lastValue); false when refused.
bool ReadGroupSlot(FieldReader& fields, uint8_t lastSlot, uint8_t lastValue, GroupSlotAddress& out);

// Sets `count` bytes of a record to 0 one by one; the first that does not
// read back 0 ends the clear with HANDLER_MISMATCH.
uint8_t ClearGroupRecord(uint8_t* bytes, unsigned count);

// The show of entry s (1..lastSlot) of record g of a table: two decimal digits.
uint8_t ShowGroupSlotByte(TerminalLine& line, GroupSlotTable table, uint8_t lastSlot);
