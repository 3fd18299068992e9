/*
 * Locates directory slots in the phone-book copies, keeps one byte per part to tell where the
 * copies may differ, and clears the whole area. Asking for a writable slot sets the note before
 * the caller stores anything, so a note means a possible difference, not a proven one. The layout
 * is read again for each offset, so a slot pointer fits only the memory mode in force when it was
 * obtained.
 */
#include "engine/phone_book_area.h"

#include <algorithm>
#include <cstring>

// At program start every part is noted.
std::array<uint8_t, PHONE_BOOK_PARTS> g_phoneBookWrittenParts = [] {
    std::array<uint8_t, PHONE_BOOK_PARTS> parts;
    parts.fill(1);
    return parts;
}();

namespace {

// The directory slots of the positions 601-616, behind the slots of the
// three port ranges (PositionIndex - 1) and two unused ones.
constexpr int FIRST_EXTRA_SLOT = 188;

uint32_t g_clears = 0;

// In the 990 layout slot 1 starts at 79000 + 79 = 79079.
size_t DirectorySlotOffset(int slot) {
    return ExtensionDirectoryStart() + DIRECTORY_ENTRY_SIZE * static_cast<size_t>(slot);
}

bool IsDirectorySlot(int slot) { return slot >= 0 && slot < DIRECTORY_SLOT_COUNT; }

}  // namespace

// ---- Layout -----------------------------------------------------------------

size_t ExtensionDirectoryStart() { return IsSpeedDial990Layout() ? DIRECTORY_START_990 : DIRECTORY_START_FOUR_DIGIT; }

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
    // Indexes count from 1 and slots from 0: position 201 has index 61 and slot 60.
    if (const PositionIndex index = PositionNumberToIndex(position)) return index - 1;
    if (position >= FIRST_EXTRA_DIRECTORY_POSITION && position <= LAST_EXTRA_DIRECTORY_POSITION)
        return FIRST_EXTRA_SLOT + (position - FIRST_EXTRA_DIRECTORY_POSITION);
    // This value lies above the last slot, 203, so DirectorySlot answers it with nullptr.
    return NO_DIRECTORY_SLOT;
}

// ---- Written parts ------------------------------------------------------------

void NoteWholePhoneBookWritten() { g_phoneBookWrittenParts.fill(1); }

bool IsPhoneBookPartWritten(size_t part) { return part < PHONE_BOOK_PARTS && g_phoneBookWrittenParts[part] != 0; }

bool IsAnyPhoneBookPartWritten() {
    return std::any_of(g_phoneBookWrittenParts.begin(), g_phoneBookWrittenParts.end(),
                       [](uint8_t p) { return p != 0; });
}

void ForgetPhoneBookWrites() { g_phoneBookWrittenParts.fill(0); }

// ---- Clear ----------------------------------------------------------------------

void ClearPhoneBookImage() {
    constexpr size_t ATTRIBUTE_SUB_GROUP = 52;
    // The zeroing must precede the loop, or it would wipe the sub-groups just set.
    std::memset(SpeedDialAttributeTable, 0, sizeof(SpeedDialAttributeTable));
    for (size_t a = 0; a < records::SpeedDialAttributeTable.Count(); ++a)
        records::SpeedDialAttributeTable[a][ATTRIBUTE_SUB_GROUP] = 1;
    std::memset(DataBlock142, 0, sizeof(DataBlock142));

    std::memset(g_phoneBook, 0, PHONE_BOOK_IMAGE_SIZE);
    std::memset(g_phoneBookWorking, 0, PHONE_BOOK_IMAGE_SIZE);
    std::memset(g_phoneBookStaging, 0, PHONE_BOOK_IMAGE_SIZE);
    ForgetPhoneBookWrites();  // the three copies are the same again
    // Counted even when the book was already empty, so dependent indexes rebuild after any clear.
    ++g_clears;
}

uint32_t PhoneBookClearCount() { return g_clears; }
