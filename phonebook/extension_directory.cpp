#include "phonebook/extension_directory.h"

#include <cstring>

#include "phonebook/record_text.h"

void ExtensionDirectoryEntry::Clear() { std::memset(bytes, 0, sizeof(bytes)); }

namespace {

// Behind the directory start lie 128 rows of 186 slots; row 0 is the
// extension directory. Slots 188-203 of a row reach into the next row.
constexpr size_t DIRECTORY_ROWS = 128;
constexpr size_t DIRECTORY_ROW_SIZE = 186 * DIRECTORY_ENTRY_SIZE;

// The slot of a row and a position in g_phoneBook, or nullptr when the
// position has no slot or the slot would not lie inside the area.
uint8_t* DirectorySlotOf(uint16_t row, uint16_t position) {
    const int slot = PositionToDirectorySlot(position);
    if (slot == NO_DIRECTORY_SLOT || row >= DIRECTORY_ROWS) return nullptr;
    const size_t offset =
        ExtensionDirectoryStart() + DIRECTORY_ROW_SIZE * row + DIRECTORY_ENTRY_SIZE * static_cast<size_t>(slot);
    if (offset + DIRECTORY_ENTRY_SIZE > PHONE_BOOK_IMAGE_SIZE) return nullptr;
    return g_phoneBook + offset;
}

// Stores the first `n` bytes of a text: ',' becomes a blank, the rest of the
// field stays NUL.
void StoreCutText(uint8_t* dst, const uint8_t* src, size_t n) {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i] == ',' ? ' ' : src[i];
}

}  // namespace

uint8_t StoreExtensionDirectoryEntry(uint16_t row, uint16_t position, ExtensionDirectoryEntry& record, bool* whole) {
    uint8_t* slot = DirectorySlotOf(row, position);
    if (slot == nullptr) return 0;
    NotePhoneBookWritten(static_cast<size_t>(slot - g_phoneBook), DIRECTORY_ENTRY_SIZE);
    uint8_t old[DIRECTORY_ENTRY_SIZE];
    std::memcpy(old, slot, sizeof(old));
    std::memset(slot + EXT_NUMBER, 0, EXT_NUMBER_SIZE + EXT_READING_SIZE + EXT_NAME_SIZE);

    uint8_t* r = record.bytes;
    CleanNameText(r + EXT_NAME, EXT_NAME_SIZE - 1);

    // The reading is single-byte text: a byte 0x80-0xA0 in its first 12
    // bytes keeps the previous reading.
    uint8_t* reading = r + EXT_READING;
    for (size_t i = 0; i < 12 && reading[i] != 0; ++i) {
        if (IsNonReadingByte(reading[i])) {
            std::memcpy(reading, old + EXT_READING, EXT_READING_SIZE);
            if (whole) *whole = false;
            break;
        }
        if (IsUnsafeTextByte(reading[i])) reading[i] = ' ';
    }

    // Number: a ',' is stored as a blank, a blank ends the number.
    for (size_t i = 0; i < EXT_NUMBER_CHARS; ++i) {
        const uint8_t c = r[EXT_NUMBER + i];
        if (c == 0 || c == ' ') break;
        slot[EXT_NUMBER + i] = c == ',' ? ' ' : c;
    }

    // The name is cut at 10 bytes without splitting a double-byte character;
    // the reading is single-byte text.
    StoreCutText(slot + EXT_NAME, r + EXT_NAME, DoubleByteSafeLength(r + EXT_NAME, EXT_NAME_SIZE - 1, EXT_TEXT_CHARS));
    StoreCutText(slot + EXT_READING, reading, strnlen(reinterpret_cast<const char*>(reading), EXT_TEXT_CHARS));
    return 1;
}

uint8_t LoadExtensionDirectoryEntry(uint16_t row, uint16_t position, ExtensionDirectoryEntry& out) {
    std::memset(out.bytes + EXT_NUMBER, 0, EXT_NUMBER_SIZE + EXT_READING_SIZE + EXT_NAME_SIZE);
    const uint8_t* slot = DirectorySlotOf(row, position);
    if (slot == nullptr) return 0;
    for (size_t i = 0; i < EXT_NUMBER_CHARS; ++i) {
        const uint8_t c = slot[EXT_NUMBER + i];
        if (c == 0 || c == 'c') break;
        out.bytes[EXT_NUMBER + i] = c;
    }
    std::memcpy(out.Name(), slot + EXT_NAME, strnlen(reinterpret_cast<const char*>(slot + EXT_NAME), EXT_TEXT_CHARS));
    std::memcpy(out.Reading(), slot + EXT_READING,
                strnlen(reinterpret_cast<const char*>(slot + EXT_READING), EXT_TEXT_CHARS));
    return 1;
}
