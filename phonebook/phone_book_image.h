// The phone book in the phone-book area of the system-data image: the
// copying of its three copies, the speed-dial records, the packing of their
// numbers and the character conversions. The area's layout, its slots and
// the notes of where the copies were written are the engine's
// (engine/phone_book_area.h).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/code_tables.h"
#include "engine/numbering.h"
#include "engine/phone_book_area.h"
#include "engine/system_image.h"
#include "phonebook/record_text.h"

// ---- The copies -------------------------------------------------------------
//
// SyncPhoneBookCopies copies only the parts of the copies that were noted as
// written (engine/phone_book_area.h). The result is that of the whole-area
// copies; those stay as the yardstick (PhoneBookCopying::Literal).

// 1: posted speed-dial rows go through the staged store with the duplicate
// search, and the editing copies are committed. 0: straight into the phone
// book. 1 at start-up.
extern int g_duplicateCheck;

// 1 once a phone book has been loaded (read from the main unit, applied from
// a posted form, or read from a file), else 0; 0 at start-up.
extern int g_phoneBookLoaded;

// commit 0: the working and staging copies become copies of g_phoneBook (the
// notes are then dropped). Any other value: g_phoneBook becomes a copy of the
// working copy.
void SyncPhoneBookCopies(int commit);

// How SyncPhoneBookCopies copies. Tracked (the start value): the noted parts
// only. Literal: the whole area, zeroed first, as the yardstick the tracked
// copies are compared with. Either way the bytes come out the same. Setting
// either notes the whole area as written.
enum class PhoneBookCopying { Tracked, Literal };
void SetPhoneBookCopying(PhoneBookCopying copying);
PhoneBookCopying GetPhoneBookCopying();

// The bytes that the last SyncPhoneBookCopies copied into each copy it
// wrote, for tests and benchmarks.
size_t LastSyncCopiedBytes();

// ClearPhoneBookImage, which empties the three copies, is the engine's
// (engine/phone_book_area.h); the phone book's indexes learn of it from
// PhoneBookClearCount.

// ---- Terminal indexes -------------------------------------------------------
//
// TerminalIndexToExtension, ExtensionToTerminalIndex and LookupTerminalIndex
// are declared with the other numberings in engine/numbering.h.

// ---- Speed-dial records ---------------------------------------------------

// Field offsets shared by the stored entry and its text form.
constexpr size_t SD_NUMBER = 0;
constexpr size_t SD_NUMBER_SIZE = 25;
constexpr size_t SD_PACKED_NUMBER_SIZE = 12;
constexpr size_t SD_NUMBER_CHARS = 24;
constexpr size_t SD_READING = 25;
constexpr size_t SD_READING_SIZE = 21;
constexpr size_t SD_NAME = 46;
constexpr size_t SD_NAME_SIZE = 21;
constexpr size_t SD_UNUSED = 67;
constexpr size_t SD_USAGE = 71;
constexpr size_t SD_USAGE_SIZE = 4;
constexpr size_t SD_GROUP = 75;
constexpr size_t SD_GROUP_SIZE = 3;
constexpr size_t SD_LINE_GROUP = 78;

// The 79-byte text form of one speed-dial entry: the argument of the stores
// and the result of the loads. Texts are NUL-terminated CP932 bytes.
struct SpeedDialRecord {
    uint8_t bytes[SPEED_DIAL_ENTRY_SIZE] = {};

    // Telephone number: up to 24 of '0'-'9', '#', '*', 'P', '-', 'M'.
    char* Number() { return reinterpret_cast<char*>(bytes + SD_NUMBER); }
    const char* Number() const { return reinterpret_cast<const char*>(bytes + SD_NUMBER); }
    // Reading: up to 20 single-byte characters.
    char* Reading() { return reinterpret_cast<char*>(bytes + SD_READING); }
    const char* Reading() const { return reinterpret_cast<const char*>(bytes + SD_READING); }
    // Name: up to 20 bytes of Shift_JIS text.
    char* Name() { return reinterpret_cast<char*>(bytes + SD_NAME); }
    const char* Name() const { return reinterpret_cast<const char*>(bytes + SD_NAME); }
    // Usage: up to 3 decimal characters.
    char* Usage() { return reinterpret_cast<char*>(bytes + SD_USAGE); }
    const char* Usage() const { return reinterpret_cast<const char*>(bytes + SD_USAGE); }
    // Speed-dial group: up to 2 characters.
    char* Group() { return reinterpret_cast<char*>(bytes + SD_GROUP); }
    const char* Group() const { return reinterpret_cast<const char*>(bytes + SD_GROUP); }
    // Outside-line group: a value 0-6 given to a store; '0'-'7' from a load.
    uint8_t& LineGroup() { return bytes[SD_LINE_GROUP]; }
    uint8_t LineGroup() const { return bytes[SD_LINE_GROUP]; }

    void Clear() { std::memset(bytes, 0, sizeof(bytes)); }
};

static_assert(sizeof(SpeedDialRecord) == SPEED_DIAL_ENTRY_SIZE);

// A view of one stored speed-dial entry (79 bytes of a copy). The number is
// packed into bytes 0-11 in SpeedDialNumberCode; the slot is empty when byte
// 0 is 0.
class SpeedDialEntry {
public:
    explicit SpeedDialEntry(uint8_t* slot) : m_slot(slot) {}

    uint8_t* Bytes() const { return m_slot; }
    uint8_t* PackedNumber() const { return m_slot + SD_NUMBER; }
    char* Reading() const { return reinterpret_cast<char*>(m_slot + SD_READING); }
    char* Name() const { return reinterpret_cast<char*>(m_slot + SD_NAME); }
    char* Usage() const { return reinterpret_cast<char*>(m_slot + SD_USAGE); }
    char* Group() const { return reinterpret_cast<char*>(m_slot + SD_GROUP); }
    uint8_t& LineGroup() const { return m_slot[SD_LINE_GROUP]; }

    bool IsEmpty() const { return m_slot[SD_NUMBER] == 0; }
    void Clear() const;

private:
    uint8_t* m_slot;
};

// ---- Number packing -------------------------------------------------------

// Unpacks 12 bytes into 24 characters, the first character from the low
// nibble of byte 0; a nibble 0 ends the number and the rest of the 24
// characters become NUL. No NUL is written beyond the 24.
void UnpackSpeedDialNumber(const uint8_t* packed, char* text);

// The length of a packed number: the place of its first nibble 0, or 24 when
// it has none. Eight bytes at a time where it can (WORD_SEARCH): a nibble is
// 0 when all four of its bits are 0.
inline size_t PackedNumberLength(const uint8_t* packed) {
    if constexpr (WORD_SEARCH) {
        constexpr uint64_t NIBBLE_LOW_BITS = 0x1111111111111111ull;
        auto zeroNibbles = [](uint64_t word) {
            const uint64_t ones = ~word;
            return ones & (ones >> 1) & (ones >> 2) & (ones >> 3) & NIBBLE_LOW_BITS;
        };
        const uint64_t first = zeroNibbles(LoadWord64(packed));
        if (first != 0) return size_t(std::countr_zero(first) / 4);
        uint32_t rest;
        std::memcpy(&rest, packed + 8, sizeof rest);
        const uint64_t last = zeroNibbles(rest) & uint32_t(NIBBLE_LOW_BITS);
        return last != 0 ? 16 + size_t(std::countr_zero(last) / 4) : SD_NUMBER_CHARS;
    }
    for (size_t i = 0; i < SD_NUMBER_CHARS; ++i)
        if (((packed[i / 2] >> (i % 2 * 4)) & 0x0F) == 0) return i;
    return SD_NUMBER_CHARS;
}

// 0 when a and b are the same number, 1 when a sorts after b, 2 when a sorts
// before b; characters compare as unsigned bytes, at most 24 of them.
uint8_t CompareSpeedDialNumbers(const char* a, const char* b);

// ---- Character conversions --------------------------------------------------
//
// Over the nibble code and the code triples of engine/code_tables.h.

// Number characters of the SpeedDialNumberCode: nibble 0 is a blank. Inline,
// as the loads and stores convert every character of every number.
inline char NibbleToNumberChar(uint8_t b) { return NumberCharOfNibble(b, NumberCharCopy::WithDash); }
inline char HighNibbleToNumberChar(uint8_t b) { return NumberCharOfNibble(uint8_t(b >> 4), NumberCharCopy::WithDash); }
// 0 for a character not in the code.
inline uint8_t NumberCharToNibble(char c) { return NibbleOfNumberChar(uint8_t(c)); }
// The nibble in bits 7-4.
inline uint8_t NumberCharToHighNibble(char c) { return static_cast<uint8_t>(NumberCharToNibble(c) << 4); }

// Hexadecimal characters '0'-'9', 'A'-'F'.
char NibbleToHexChar(uint8_t b);
char NibbleToHexChar2(uint8_t b);
char HighNibbleToHexChar(uint8_t b);
uint8_t HexCharToNibble(char c);      // 0 for a character not in the table
uint8_t HexCharToHighNibble(char c);  // the nibble in bits 7-4

// The key-text codes: 1-9 are '1'-'9', 10 '0', 11 '*', 12 '#', 13 'P',
// 14 '-', 15 'M', 16 'G', 17-20 'H'-'K'; 0 is a blank.
char ValueToCodeChar(uint8_t value);  // blank for a value not in the table
uint8_t CodeCharToValue(char c);      // 0 for a character not in the table
