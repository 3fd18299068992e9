// The extension directory: one slot per port position in the phone-book area,
// holding an extension number, a reading and a name. Stored into and loaded
// from g_phoneBook in the layout that g_speedDialMemoryMode selects.
#pragma once

#include <cstddef>
#include <cstdint>

#include "phonebook/phone_book_image.h"

constexpr size_t EXT_NUMBER = 0;
constexpr size_t EXT_NUMBER_SIZE = 25;
constexpr size_t EXT_NUMBER_CHARS = 4;
constexpr size_t EXT_READING = 25;
constexpr size_t EXT_READING_SIZE = 21;
constexpr size_t EXT_NAME = 46;
constexpr size_t EXT_NAME_SIZE = 21;
constexpr size_t EXT_TEXT_CHARS = 10;  // stored bytes of the name and the reading

// The 79-byte text form of one directory slot (the slot itself has the same
// layout).
struct ExtensionDirectoryEntry {
    uint8_t bytes[DIRECTORY_ENTRY_SIZE] = {};

    // Extension number: up to 4 characters.
    char* Number() { return reinterpret_cast<char*>(bytes + EXT_NUMBER); }
    const char* Number() const { return reinterpret_cast<const char*>(bytes + EXT_NUMBER); }
    // Reading: up to 10 single-byte characters.
    char* Reading() { return reinterpret_cast<char*>(bytes + EXT_READING); }
    const char* Reading() const { return reinterpret_cast<const char*>(bytes + EXT_READING); }
    // Name: up to 10 bytes of Shift_JIS text.
    char* Name() { return reinterpret_cast<char*>(bytes + EXT_NAME); }
    const char* Name() const { return reinterpret_cast<const char*>(bytes + EXT_NAME); }

    void Clear();
};

static_assert(sizeof(ExtensionDirectoryEntry) == DIRECTORY_ENTRY_SIZE);

// Stores the text form at the slot of `position` in `row` (0-127, each 186
// slots of 79 bytes from the directory start). Row 0 is the extension
// directory; the other rows are not used by this system. 1 stored; 0 when the
// position has no slot, or the slot would lie beyond the phone-book area, and
// nothing changes. The record is changed (cleaned texts, restored reading).
// `whole`, when given, tells whether the reading was taken: false when the
// slot kept its previous reading for an unusable one.
uint8_t StoreExtensionDirectoryEntry(uint16_t row, uint16_t position, ExtensionDirectoryEntry& record,
                                     bool* whole = nullptr);

// Loads the slot of `position` in `row`. 1, or 0 when the position has no
// slot (out is then the cleared form).
uint8_t LoadExtensionDirectoryEntry(uint16_t row, uint16_t position, ExtensionDirectoryEntry& out);
