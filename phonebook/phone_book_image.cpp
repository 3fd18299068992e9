#include "phonebook/phone_book_image.h"

#include <cstring>

#include "engine/code_tables.h"
#include "phonebook/duplicate_index.h"
#include "phonebook/speed_dial.h"

namespace {

// The directory slots of the positions 601-616, behind the slots of the
// three port ranges (PositionIndex - 1) and two unused ones.
constexpr int FIRST_EXTRA_SLOT = 188;

}  // namespace

// ---- Layout -----------------------------------------------------------------

bool IsSpeedDial990Layout() { return (g_speedDialMemoryMode[0] & 0x03) == SPEED_DIAL_MEMORY_990; }

int SpeedDialSlotCount() { return IsSpeedDial990Layout() ? SPEED_DIAL_SLOTS_990 : SPEED_DIAL_SLOTS_FOUR_DIGIT; }

size_t ExtensionDirectoryStart() { return IsSpeedDial990Layout() ? DIRECTORY_START_990 : DIRECTORY_START_FOUR_DIGIT; }

uint8_t* SpeedDialSlot(PhoneBookCopy& copy, int n) {
    if (n < 0 || n >= SpeedDialSlotCount()) return nullptr;
    return RecordAt(copy, static_cast<size_t>(n), SPEED_DIAL_ENTRY_SIZE);
}

uint8_t* DirectorySlot(PhoneBookCopy& copy, int slot) {
    if (slot < 0 || slot >= DIRECTORY_SLOT_COUNT) return nullptr;
    return &AreaByte(copy, ExtensionDirectoryStart() + DIRECTORY_ENTRY_SIZE * static_cast<size_t>(slot));
}

int PositionToDirectorySlot(int position) {
    if (const PositionIndex index = PositionNumberToIndex(position)) return index - 1;
    if (position >= FIRST_EXTRA_DIRECTORY_POSITION && position <= LAST_EXTRA_DIRECTORY_POSITION)
        return FIRST_EXTRA_SLOT + (position - FIRST_EXTRA_DIRECTORY_POSITION);
    return NO_DIRECTORY_SLOT;
}

// ---- The copies -------------------------------------------------------------

int g_duplicateCheck = 1;
int g_phoneBookLoaded = 0;

void SyncPhoneBookCopies(int commit) {
    if (commit == 0) {
        std::memset(g_phoneBookWorking, 0, PHONE_BOOK_IMAGE_SIZE);
        std::memcpy(g_phoneBookWorking, g_phoneBook, PHONE_BOOK_IMAGE_SIZE);
        std::memset(g_phoneBookStaging, 0, PHONE_BOOK_IMAGE_SIZE);
        std::memcpy(g_phoneBookStaging, g_phoneBook, PHONE_BOOK_IMAGE_SIZE);
        InvalidateDuplicateIndex();
    } else {
        std::memcpy(g_phoneBook, g_phoneBookWorking, PHONE_BOOK_IMAGE_SIZE);
    }
}

void ClearPhoneBookImage() {
    constexpr size_t ATTRIBUTE_ENTRY_SIZE = 56;
    constexpr size_t ATTRIBUTE_SUB_GROUP = 52;
    std::memset(SpeedDialAttributeTable, 0, sizeof(SpeedDialAttributeTable));
    for (size_t a = 0; a < sizeof(SpeedDialAttributeTable) / ATTRIBUTE_ENTRY_SIZE; ++a) {
        RecordAt(SpeedDialAttributeTable, a, ATTRIBUTE_ENTRY_SIZE)[ATTRIBUTE_SUB_GROUP] = 1;
    }
    std::memset(DataBlock142, 0, sizeof(DataBlock142));

    std::memset(g_phoneBook, 0, PHONE_BOOK_IMAGE_SIZE);
    std::memset(g_phoneBookWorking, 0, PHONE_BOOK_IMAGE_SIZE);
    std::memset(g_phoneBookStaging, 0, PHONE_BOOK_IMAGE_SIZE);
    InvalidateDuplicateIndex();
    ResetExtensionUsageIndex();
}

// ---- Speed-dial records ---------------------------------------------------

void SpeedDialRecord::Clear() { std::memset(bytes, 0, sizeof(bytes)); }

void SpeedDialEntry::Clear() const { std::memset(slot_, 0, SPEED_DIAL_ENTRY_SIZE); }

// ---- Number packing -------------------------------------------------------

void PackSpeedDialNumber(char* text, uint8_t* packed) {
    for (size_t i = 0; i < SD_NUMBER_CHARS; i += 2) {
        const uint8_t b = static_cast<uint8_t>(NumberCharToNibble(text[i]) | NumberCharToHighNibble(text[i + 1]));
        packed[i / 2] = b;
        if (b == 0) text[i] = '\0';
    }
}

void UnpackSpeedDialNumber(const uint8_t* packed, char* text) {
    size_t j = 0;
    for (; j < SD_NUMBER_CHARS; ++j) {
        const uint8_t b = packed[j / 2];
        const uint8_t nibble = (j % 2 == 0) ? (b & 0x0F) : (b >> 4);
        if (nibble == 0) break;
        text[j] = NibbleToNumberChar(nibble);
    }
    for (; j < SD_NUMBER_CHARS; ++j) text[j] = '\0';
}

uint8_t CompareSpeedDialNumbers(const char* a, const char* b) {
    for (size_t i = 0; i < SD_NUMBER_CHARS; ++i) {
        const uint8_t ca = static_cast<uint8_t>(a[i]);
        const uint8_t cb = static_cast<uint8_t>(b[i]);
        if (ca == 0 && cb == 0) return 0;
        if (cb < ca) return 1;
        if (cb > ca) return 2;
    }
    return 0;
}

// ---- Character conversions --------------------------------------------------

char NibbleToNumberChar(uint8_t b) { return NumberCharOfNibble(b, NumberCharCopy::WithDash); }

char HighNibbleToNumberChar(uint8_t b) { return NumberCharOfNibble(uint8_t(b >> 4), NumberCharCopy::WithDash); }

uint8_t NumberCharToNibble(char c) { return NibbleOfNumberChar(uint8_t(c)); }

uint8_t NumberCharToHighNibble(char c) { return static_cast<uint8_t>(NumberCharToNibble(c) << 4); }

char NibbleToHexChar(uint8_t b) { return HexCharOfNibble(b); }

char NibbleToHexChar2(uint8_t b) { return HexCharOfNibble(b); }

char HighNibbleToHexChar(uint8_t b) { return HexCharOfNibble(uint8_t(b >> 4)); }

uint8_t HexCharToNibble(char c) { return NibbleOfHexChar(uint8_t(c)); }

uint8_t HexCharToHighNibble(char c) { return static_cast<uint8_t>(HexCharToNibble(c) << 4); }

char ValueToCodeChar(uint8_t value) { return CodeCharOfValue(value, CodeTripleRows::All); }

uint8_t CodeCharToValue(char c) { return CodeValueOfChar(uint8_t(c), CodeTripleRows::All); }
