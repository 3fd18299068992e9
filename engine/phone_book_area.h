// The phone-book area of the system-data image: its layout, and the notes of
// where its three copies were written.
//
// The area holds the system speed-dial list followed by the extension
// directory. Two layouts share the same bytes; every access takes the layout
// from the low two bits of g_speedDialMemoryMode at that moment, so switching
// the setting moves no data:
//
//   four-digit layout: 10,000 speed-dial slots (0000-9999) of 79 bytes, the
//                      extension directory from byte 790,000;
//   990 layout:        1,000 speed-dial slots (000-989 in use), the extension
//                      directory from byte 79,000.
//
// Copies: g_phoneBook (current), g_phoneBookWorking and g_phoneBookStaging
// (the editor's copies while the duplicate check is on). The phone book's
// records and the copying of the copies: phonebook/phone_book_image.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/numbering.h"
#include "engine/system_image.h"

using PhoneBookCopy = uint8_t[PHONE_BOOK_IMAGE_SIZE];

constexpr uint8_t SPEED_DIAL_MEMORY_990 = 2;

constexpr size_t SPEED_DIAL_ENTRY_SIZE = 79;
constexpr int SPEED_DIAL_SLOTS_FOUR_DIGIT = 10000;
constexpr int SPEED_DIAL_SLOTS_990 = 1000;
constexpr size_t DIRECTORY_START_FOUR_DIGIT = 790000;
constexpr size_t DIRECTORY_START_990 = 79000;
constexpr size_t DIRECTORY_ENTRY_SIZE = 79;
constexpr int DIRECTORY_SLOT_COUNT = 204;  // slots 0-203; 186 and 187 unused
constexpr int NO_DIRECTORY_SLOT = 255;
// Positions 601-616 have directory slots without being ports.
constexpr int FIRST_EXTRA_DIRECTORY_POSITION = 601;
constexpr int LAST_EXTRA_DIRECTORY_POSITION = 616;

static_assert(PHONE_BOOK_IMAGE_SIZE == 10000 * 79 + 128 * 14694);

// ---- Layout -----------------------------------------------------------------

// True while g_speedDialMemoryMode selects the 990 layout. The layout is
// asked for at every slot of a list's walk, so these stand inline.
inline bool IsSpeedDial990Layout() { return (g_speedDialMemoryMode[0] & 0x03) == SPEED_DIAL_MEMORY_990; }

// Speed-dial slots of the current layout: 10,000 or 1,000.
inline int SpeedDialSlotCount() { return IsSpeedDial990Layout() ? SPEED_DIAL_SLOTS_990 : SPEED_DIAL_SLOTS_FOUR_DIGIT; }

// True when n has a speed-dial slot in the current layout.
inline bool HasSpeedDialSlot(int n) { return n >= 0 && n < SpeedDialSlotCount(); }

// Byte offset of speed-dial slot n in a copy.
inline size_t SpeedDialSlotOffset(int n) { return SPEED_DIAL_ENTRY_SIZE * static_cast<size_t>(n); }

// Byte offset of the extension directory in the current layout.
size_t ExtensionDirectoryStart();

// Slot n of a copy in the current layout, or nullptr when n has no slot.
// The form that gives a writable slot notes the slot as written (see "Written
// parts" below); a reader takes the const form (std::as_const on a copy).
// Both stand inline (defined below): a store of every entry asks for its slot.
inline uint8_t* SpeedDialSlot(PhoneBookCopy& copy, int n);
inline const uint8_t* SpeedDialSlot(const PhoneBookCopy& copy, int n) {
    return HasSpeedDialSlot(n) ? copy + SpeedDialSlotOffset(n) : nullptr;
}

// Directory slot s (0-203) of a copy in the current layout, or nullptr for a
// slot outside 0-203. The writable form notes the slot as written.
uint8_t* DirectorySlot(PhoneBookCopy& copy, int slot);
const uint8_t* DirectorySlot(const PhoneBookCopy& copy, int slot);

// The directory slot of a port position: 101-160 → 0-59, 201-248 → 60-107,
// 301-378 → 108-185, 601-616 → 188-203; NO_DIRECTORY_SLOT for anything else.
int PositionToDirectorySlot(int position);

// ---- Written parts ------------------------------------------------------------
//
// The three copies are the same except where one of them was written since
// they were last made the same. Every write of a copy notes its bytes (the
// writable slot accessors above do it; a writer that reaches the bytes any
// other way calls NotePhoneBookWritten), in parts of PHONE_BOOK_PART_SIZE
// bytes: a part is noted when any copy was written in it. Outside the noted
// parts the three copies hold the same bytes. At program start every part is
// noted.

constexpr size_t PHONE_BOOK_PART_SIZE = 4096;
constexpr size_t PHONE_BOOK_PARTS = (PHONE_BOOK_IMAGE_SIZE + PHONE_BOOK_PART_SIZE - 1) / PHONE_BOOK_PART_SIZE;

// The noted parts, a byte each (1: noted) so that a note is one store: read
// and written only through the functions of this section.
extern std::array<uint8_t, PHONE_BOOK_PARTS> g_phoneBookWrittenParts;

// Bytes offset .. offset + size - 1 of a copy were written. Inline: every
// store of an entry notes its slot, and a slot lies in one or two parts, its
// first and its last.
inline void NotePhoneBookWritten(size_t offset, size_t size) {
    if (size == 0 || offset >= PHONE_BOOK_IMAGE_SIZE) return;
    const size_t end = offset + size < PHONE_BOOK_IMAGE_SIZE ? offset + size : PHONE_BOOK_IMAGE_SIZE;
    const size_t first = offset / PHONE_BOOK_PART_SIZE, last = (end - 1) / PHONE_BOOK_PART_SIZE;
    g_phoneBookWrittenParts[first] = 1;
    g_phoneBookWrittenParts[last] = 1;
    for (size_t part = first + 1; part < last; ++part) g_phoneBookWrittenParts[part] = 1;
}

inline uint8_t* SpeedDialSlot(PhoneBookCopy& copy, int n) {
    if (!HasSpeedDialSlot(n)) return nullptr;
    NotePhoneBookWritten(SpeedDialSlotOffset(n), SPEED_DIAL_ENTRY_SIZE);
    // A copy is one record of speed-dial entries followed by the directory.
    return RecordAt(copy, static_cast<size_t>(n), SPEED_DIAL_ENTRY_SIZE);
}

// Every part is noted: the copies may differ anywhere.
void NoteWholePhoneBookWritten();

// Whether part `part` (0 .. PHONE_BOOK_PARTS - 1) is noted.
bool IsPhoneBookPartWritten(size_t part);
// True when any part is noted.
bool IsAnyPhoneBookPartWritten();

// No part is noted: the three copies are the same again.
void ForgetPhoneBookWrites();

// ---- Clear ----------------------------------------------------------------------

// Empties the phone book: g_phoneBook, the working and the staging copy are
// zeroed and no part is noted, so that a later commit cannot bring back a
// stale copy; the speed-dial attribute entries are zeroed with their
// sub-group (byte 52) set to 1, and DataBlock142 is zeroed. The clear is
// counted (PhoneBookClearCount).
void ClearPhoneBookImage();

// The clears of the phone book since the program started. The indexes that
// the phone book keeps beside the image (the per-extension usage index, the
// duplicate search's index) remember the count they were built at and empty
// themselves before their next use when it has moved.
uint32_t PhoneBookClearCount();
