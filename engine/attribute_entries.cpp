#include "engine/attribute_entries.h"

#include <cstddef>

#include "engine/field_parsers.h"
#include "engine/system_image.h"

namespace {

constexpr unsigned ATTRIBUTE_ENTRIES = 10000;
constexpr size_t ATTRIBUTE_ENTRY_SIZE = 56;

}  // namespace

uint8_t GetEntryGroup(unsigned a) {
    if (a >= ATTRIBUTE_ENTRIES) return FIELD_INVALID8;
    return static_cast<uint8_t>(RecordAt(SpeedDialAttributeTable, a, ATTRIBUTE_ENTRY_SIZE)[53] >> 4);
}

uint8_t IsEntryEmpty(int, const uint8_t* entry) {
    if (entry == nullptr) return 1;
    return (entry[0] == 0 && entry[32] == 0 && entry[12] == 0) ? 1 : 0;
}

uint8_t* GetEntryReading(unsigned a) {
    if (a >= ATTRIBUTE_ENTRIES) return nullptr;
    return RecordAt(SpeedDialAttributeTable, a, ATTRIBUTE_ENTRY_SIZE) + 12;
}
