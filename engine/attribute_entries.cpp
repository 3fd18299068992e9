/*
 * Reads single fields of the phone book's attribute entries by fixed byte offset, checking the
 * entry number before the table is indexed.
 */
#include "engine/attribute_entries.h"

#include <cstddef>

#include "engine/field_parsers.h"
#include "engine/system_image.h"

uint8_t GetEntryGroup(unsigned a) {
    if (a >= records::SpeedDialAttributeTable.Count()) return FIELD_INVALID8;
    // A byte of 0x35 gives group 3.
    return static_cast<uint8_t>(records::SpeedDialAttributeTable[a][53] >> 4);
}

uint8_t IsEntryEmpty(int, const uint8_t* entry) {
    // A null entry counts as empty.
    if (entry == nullptr) return 1;
    return (entry[0] == 0 && entry[32] == 0 && entry[12] == 0) ? 1 : 0;
}

uint8_t* GetEntryReading(unsigned a) {
    if (a >= records::SpeedDialAttributeTable.Count()) return nullptr;
    return records::SpeedDialAttributeTable[a] + 12;
}
