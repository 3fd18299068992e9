/*
 * Works on raw record bytes of the group slot tables. Three tables hold a slot at byte s-1, while
 * the list is searched for the slot's number, so taking a slot out needs both forms. The address
 * fields are range-checked before they index a record.
 */
#include "handlers/group_slots.h"

#include "engine/group_members.h"
#include "engine/system_image.h"

uint8_t* GroupSlotRecord(GroupSlotTable table, uint8_t g) {
    switch (table) {
        case GroupSlotTable::MEMBERS: return records::GroupMemberTable[g];
        case GroupSlotTable::LIST: return records::GroupListTable24[g];
        case GroupSlotTable::VALUES_C: return records::GroupMemberTableC[g];
        case GroupSlotTable::VALUES_B: return records::GroupMemberTableB[g];
    }
    return nullptr;
}

void TakeSlotOutOfGroupList(uint8_t g, uint8_t s) {
    uint8_t* list = GroupSlotRecord(GroupSlotTable::LIST, g);
    for (unsigned e = 0; e < GROUP_LIST_ENTRIES; ++e)
        if (list[e] == s) list[e] = 0;
}

void TakeSlotOutOfOtherTables(uint8_t g, uint8_t s, GroupSlotTable kept) {
    // Checked before any write, as s = 0 would reach the byte before the record.
    if (g < 1 || g > GROUP_COUNT || s < 1 || s > GROUP_SLOT_COUNT) return;
    if (kept != GroupSlotTable::LIST) TakeSlotOutOfGroupList(g, s);
    if (kept != GroupSlotTable::VALUES_C) GroupSlotRecord(GroupSlotTable::VALUES_C, g)[s - 1] = 0;
    if (kept != GroupSlotTable::VALUES_B) GroupSlotRecord(GroupSlotTable::VALUES_B, g)[s - 1] = 0;
    if (kept != GroupSlotTable::MEMBERS) RemoveGroupMember(g, s);
}

bool ReadGroupSlot(FieldReader& fields, uint8_t lastSlot, uint8_t lastValue, GroupSlotAddress& out) {
    out.g = fields.Digits(4, 2, 1, GROUP_COUNT);
    out.s = fields.Digits(7, 2, 0, lastSlot);
    out.v = fields.Digits(10, 2, 0, lastValue);
    // Group 3 with slot 00 passes with value 00 but not with value 05. Refused is tested first
    // because a refused field holds a marker, not a number.
    if (!fields.Refused() && out.s == 0 && out.v != 0) fields.Refuse();
    return !fields.Refused();
}

uint8_t ClearGroupRecord(uint8_t* bytes, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        if (!StoreField(WHOLE_BYTE, bytes + i, 0)) return HANDLER_MISMATCH;
    return HANDLER_OK;
}

uint8_t ShowGroupSlotByte(TerminalLine& line, GroupSlotTable table, uint8_t lastSlot) {
    FieldReader fields(line);
    const uint8_t g = fields.Digits(4, 2, 1, GROUP_COUNT);
    // The lower bound of 1 keeps s - 1 inside the record.
    const uint8_t s = fields.Digits(7, 2, 1, lastSlot);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Number(GroupSlotRecord(table, g)[s - 1], 2, 10);
    return HANDLER_OK;
}
