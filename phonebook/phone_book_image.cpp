#include "phonebook/phone_book_image.h"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "engine/code_tables.h"
#include "phonebook/duplicate_index.h"
#include "phonebook/speed_dial.h"

namespace {

// The directory slots of the positions 601-616, behind the slots of the
// three port ranges (PositionIndex - 1) and two unused ones.
constexpr int FIRST_EXTRA_SLOT = 188;

// The copies are noted in parts of this many bytes: a part is noted when any
// copy was written in it since the copies were last made the same. Outside
// the noted parts the three copies hold the same bytes.
constexpr size_t COPY_PART_SIZE = 4096;
constexpr size_t COPY_PARTS = (PHONE_BOOK_IMAGE_SIZE + COPY_PART_SIZE - 1) / COPY_PART_SIZE;

std::bitset<COPY_PARTS> g_writtenParts = std::bitset<COPY_PARTS>().set();
PhoneBookCopying g_copying = PhoneBookCopying::Tracked;
size_t g_lastCopied = 0;

size_t SpeedDialSlotOffset(int n) { return SPEED_DIAL_ENTRY_SIZE * static_cast<size_t>(n); }

size_t DirectorySlotOffset(int slot) {
    return ExtensionDirectoryStart() + DIRECTORY_ENTRY_SIZE * static_cast<size_t>(slot);
}

bool HasSpeedDialSlot(int n) { return n >= 0 && n < SpeedDialSlotCount(); }

bool IsDirectorySlot(int slot) { return slot >= 0 && slot < DIRECTORY_SLOT_COUNT; }

// Copies the noted parts of `from` into `to`; answers the bytes copied.
size_t CopyWrittenParts(PhoneBookCopy& to, const PhoneBookCopy& from) {
    size_t copied = 0;
    for (size_t part = 0; part < COPY_PARTS;) {
        if (!g_writtenParts.test(part)) {
            ++part;
            continue;
        }
        size_t end = part;
        while (end < COPY_PARTS && g_writtenParts.test(end)) ++end;
        const size_t offset = part * COPY_PART_SIZE;
        const size_t size = std::min(end * COPY_PART_SIZE, PHONE_BOOK_IMAGE_SIZE) - offset;
        std::memcpy(to + offset, from + offset, size);
        copied += size;
        part = end;
    }
    return copied;
}

// The working slots that the noted parts hold, refiled in the duplicate
// search's index.
void RefileWrittenWorkingSlots() {
    const int slots = SpeedDialSlotCount();
    for (size_t part = 0; part < COPY_PARTS; ++part) {
        if (!g_writtenParts.test(part)) continue;
        const int first = static_cast<int>(part * COPY_PART_SIZE / SPEED_DIAL_ENTRY_SIZE);
        if (first >= slots) break;
        const int last =
            std::min(slots - 1, static_cast<int>(((part + 1) * COPY_PART_SIZE - 1) / SPEED_DIAL_ENTRY_SIZE));
        NoteWorkingSlotsChanged(first, last - first + 1);
    }
}

}  // namespace

// ---- Layout -----------------------------------------------------------------

bool IsSpeedDial990Layout() { return (g_speedDialMemoryMode[0] & 0x03) == SPEED_DIAL_MEMORY_990; }

int SpeedDialSlotCount() { return IsSpeedDial990Layout() ? SPEED_DIAL_SLOTS_990 : SPEED_DIAL_SLOTS_FOUR_DIGIT; }

size_t ExtensionDirectoryStart() { return IsSpeedDial990Layout() ? DIRECTORY_START_990 : DIRECTORY_START_FOUR_DIGIT; }

uint8_t* SpeedDialSlot(PhoneBookCopy& copy, int n) {
    if (!HasSpeedDialSlot(n)) return nullptr;
    NotePhoneBookWritten(SpeedDialSlotOffset(n), SPEED_DIAL_ENTRY_SIZE);
    // A copy is one record of speed-dial entries followed by the directory.
    return RecordAt(copy, static_cast<size_t>(n), SPEED_DIAL_ENTRY_SIZE);
}

const uint8_t* SpeedDialSlot(const PhoneBookCopy& copy, int n) {
    if (!HasSpeedDialSlot(n)) return nullptr;
    return copy + SpeedDialSlotOffset(n);
}

uint8_t* DirectorySlot(PhoneBookCopy& copy, int slot) {
    if (!IsDirectorySlot(slot)) return nullptr;
    NotePhoneBookWritten(DirectorySlotOffset(slot), DIRECTORY_ENTRY_SIZE);
    return &AreaByte(copy, DirectorySlotOffset(slot));
}

const uint8_t* DirectorySlot(const PhoneBookCopy& copy, int slot) {
    if (!IsDirectorySlot(slot)) return nullptr;
    return copy + DirectorySlotOffset(slot);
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
    if (g_copying == PhoneBookCopying::Literal) {
        if (commit == 0) {
            std::memset(g_phoneBookWorking, 0, PHONE_BOOK_IMAGE_SIZE);
            std::memcpy(g_phoneBookWorking, g_phoneBook, PHONE_BOOK_IMAGE_SIZE);
            std::memset(g_phoneBookStaging, 0, PHONE_BOOK_IMAGE_SIZE);
            std::memcpy(g_phoneBookStaging, g_phoneBook, PHONE_BOOK_IMAGE_SIZE);
            InvalidateDuplicateIndex();
            g_writtenParts.reset();
        } else {
            std::memcpy(g_phoneBook, g_phoneBookWorking, PHONE_BOOK_IMAGE_SIZE);
        }
        g_lastCopied = PHONE_BOOK_IMAGE_SIZE;
        return;
    }
    if (commit == 0) {
        g_lastCopied = CopyWrittenParts(g_phoneBookWorking, g_phoneBook);
        CopyWrittenParts(g_phoneBookStaging, g_phoneBook);
        RefileWrittenWorkingSlots();
        g_writtenParts.reset();
    } else {
        // The staging copy may still differ from the others in the noted
        // parts: they stay noted.
        g_lastCopied = CopyWrittenParts(g_phoneBook, g_phoneBookWorking);
    }
}

void NotePhoneBookWritten(size_t offset, size_t size) {
    if (size == 0 || offset >= PHONE_BOOK_IMAGE_SIZE) return;
    const size_t last = std::min(offset + size, PHONE_BOOK_IMAGE_SIZE) - 1;
    for (size_t part = offset / COPY_PART_SIZE; part <= last / COPY_PART_SIZE; ++part) g_writtenParts.set(part);
}

void SetPhoneBookCopying(PhoneBookCopying copying) {
    g_copying = copying;
    g_writtenParts.set();
}

size_t LastSyncCopiedBytes() { return g_lastCopied; }

void ClearPhoneBookImage() {
    constexpr size_t ATTRIBUTE_SUB_GROUP = 52;
    std::memset(SpeedDialAttributeTable, 0, sizeof(SpeedDialAttributeTable));
    for (size_t a = 0; a < records::SpeedDialAttributeTable.Count(); ++a)
        records::SpeedDialAttributeTable[a][ATTRIBUTE_SUB_GROUP] = 1;
    std::memset(DataBlock142, 0, sizeof(DataBlock142));

    std::memset(g_phoneBook, 0, PHONE_BOOK_IMAGE_SIZE);
    std::memset(g_phoneBookWorking, 0, PHONE_BOOK_IMAGE_SIZE);
    std::memset(g_phoneBookStaging, 0, PHONE_BOOK_IMAGE_SIZE);
    g_writtenParts.reset();  // the three copies are the same again
    InvalidateDuplicateIndex();
    ResetExtensionUsageIndex();
}

// ---- Speed-dial records ---------------------------------------------------

void SpeedDialRecord::Clear() { std::memset(bytes, 0, sizeof(bytes)); }

void SpeedDialEntry::Clear() const { std::memset(m_slot, 0, SPEED_DIAL_ENTRY_SIZE); }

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
