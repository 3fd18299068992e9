/*
 * Keeps the phone book's working and staging copies in step with g_phoneBook, and unpacks,
 * compares and converts the characters of its numbers and codes. Writers note the parts they
 * touch; SyncPhoneBookCopies then copies those parts in the direction that `commit` selects. A
 * refresh also updates the duplicate search's index and drops the notes, while a commit leaves
 * them for the next refresh. A write that is not noted is therefore missed by the tracked copying.
 */
#include "phonebook/phone_book_image.h"

#include <algorithm>
#include <cstring>

#include "engine/code_tables.h"
#include "phonebook/duplicate_index.h"

namespace {

PhoneBookCopying g_copying = PhoneBookCopying::Tracked;
// Counts one copy only: a refresh fills two copies but reports the bytes of one.
size_t g_lastCopied = 0;

// Copies the noted parts of `from` into `to`; answers the bytes copied.
size_t CopyWrittenParts(PhoneBookCopy& to, const PhoneBookCopy& from) {
    // Neighbouring noted parts are joined into one memcpy: with parts 2, 3 and 4 noted, a single
    // copy starts at part 2 and covers all three.
    size_t copied = 0;
    for (size_t part = 0; part < PHONE_BOOK_PARTS;) {
        if (!IsPhoneBookPartWritten(part)) {
            ++part;
            continue;
        }
        size_t end = part;
        while (end < PHONE_BOOK_PARTS && IsPhoneBookPartWritten(end)) ++end;
        const size_t offset = part * PHONE_BOOK_PART_SIZE;
        // The last part may reach beyond the image when the image size is no multiple of the part
        // size; the minimum stops the copy at the image's end.
        const size_t size = std::min(end * PHONE_BOOK_PART_SIZE, PHONE_BOOK_IMAGE_SIZE) - offset;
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
    for (size_t part = 0; part < PHONE_BOOK_PARTS; ++part) {
        if (!IsPhoneBookPartWritten(part)) continue;
        // Slots are found by byte offset, with slot 0 at the start of the copy. Entries need not
        // line up with parts, so a slot across a boundary belongs to both and is refiled for
        // either one.
        const int first = static_cast<int>(part * PHONE_BOOK_PART_SIZE / SPEED_DIAL_ENTRY_SIZE);
        // Parts are visited in rising order, so once one starts behind the last slot, the later
        // ones hold no slots either.
        if (first >= slots) break;
        const int last =
            std::min(slots - 1, static_cast<int>(((part + 1) * PHONE_BOOK_PART_SIZE - 1) / SPEED_DIAL_ENTRY_SIZE));
        NoteWorkingSlotsChanged(first, last - first + 1);
    }
}

}  // namespace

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
            // The whole working copy was replaced, so the index is dropped as a whole instead of
            // slot by slot.
            InvalidateDuplicateIndex();
            ForgetPhoneBookWrites();
        } else {
            std::memcpy(g_phoneBook, g_phoneBookWorking, PHONE_BOOK_IMAGE_SIZE);
        }
        g_lastCopied = PHONE_BOOK_IMAGE_SIZE;
        return;
    }
    // Nothing written since the last refresh: the copies are the same.
    if (!IsAnyPhoneBookPartWritten()) {
        g_lastCopied = 0;
        return;
    }
    if (commit == 0) {
        // Both copies and the refiling read the notes, so these are dropped last; forgetting them
        // earlier would leave the staging copy or the index out of date.
        g_lastCopied = CopyWrittenParts(g_phoneBookWorking, g_phoneBook);
        CopyWrittenParts(g_phoneBookStaging, g_phoneBook);
        RefileWrittenWorkingSlots();
        ForgetPhoneBookWrites();
    } else {
        // The staging copy may still differ from the others in the noted
        // parts: they stay noted.
        g_lastCopied = CopyWrittenParts(g_phoneBook, g_phoneBookWorking);
    }
}

// Noting the whole area makes the next tracked sync copy everything, so it does not depend on
// notes from before the switch.
void SetPhoneBookCopying(PhoneBookCopying copying) {
    g_copying = copying;
    NoteWholePhoneBookWritten();
}

PhoneBookCopying GetPhoneBookCopying() { return g_copying; }

size_t LastSyncCopiedBytes() { return g_lastCopied; }

// ---- Speed-dial records ---------------------------------------------------

void SpeedDialEntry::Clear() const { std::memset(m_slot, 0, SPEED_DIAL_ENTRY_SIZE); }

// ---- Number packing -------------------------------------------------------

void UnpackSpeedDialNumber(const uint8_t* packed, char* text) {
    // The bytes 0x21 0x03 hold the nibbles 1, 2, 3, 0 in reading order, giving three characters
    // and then 21 NULs. The second loop continues from where the first stopped, so old text in the
    // buffer is overwritten.
    size_t j = 0;
    for (; j < SD_NUMBER_CHARS; ++j) {
        const uint8_t b = packed[j / 2];
        const uint8_t nibble = (j % 2 == 0) ? (b & 0x0F) : (b >> 4);
        if (nibble == 0) break;
        text[j] = NibbleToNumberChar(nibble);
    }
    for (; j < SD_NUMBER_CHARS; ++j) text[j] = '\0';
}

// A number that is the start of another sorts before it, as NUL is the lowest byte: "12" against
// "123" answers 2. Bytes after a common NUL are not compared. The answer is no signed difference
// as from strcmp.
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

char NibbleToHexChar(uint8_t b) { return HexCharOfNibble(b); }

char NibbleToHexChar2(uint8_t b) { return HexCharOfNibble(b); }

char HighNibbleToHexChar(uint8_t b) { return HexCharOfNibble(uint8_t(b >> 4)); }

// The character '0' and an unknown character both give 0, so a caller that must tell them apart
// has to check first.
uint8_t HexCharToNibble(char c) { return NibbleOfHexChar(uint8_t(c)); }

// 'A' gives 0xA0, ready to be combined with the low nibble of a second character.
uint8_t HexCharToHighNibble(char c) { return static_cast<uint8_t>(HexCharToNibble(c) << 4); }

// Uses the same row selection as CodeCharToValue; the two must agree for a code to survive the way
// to text and back.
char ValueToCodeChar(uint8_t value) { return CodeCharOfValue(value, CodeTripleRows::All); }

uint8_t CodeCharToValue(char c) { return CodeValueOfChar(uint8_t(c), CodeTripleRows::All); }
