// The record layer of the system speed-dial list.
//
// Three stores turn a SpeedDialRecord into a stored entry of one of the
// phone-book copies, three loads turn a stored entry back into its text form:
//
//   StoreSpeedDialEntry       direct store into g_phoneBook
//   StageSpeedDialEntry       staged store into g_phoneBookStaging; passes
//                             entries on to g_phoneBookWorking and, when a
//                             block of 50 is complete, stores the block again
//                             through StoreSpeedDialBlockEntry
//   StoreSpeedDialBlockEntry  block store into g_phoneBookWorking with the
//                             duplicate search
//
// Every store cleans the texts, keeps the previous number or reading when the
// new one is unusable (the direct store, asked so, keeps the whole entry for
// an unusable number), and keeps at most 30 entries per extension usage in
// g_extensionUsageIndex. The stores change the record they are given.
//
// The block store's duplicate search and the usage rows are answered from
// indexes kept next to the data (phonebook/duplicate_index.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "phonebook/duplicate_index.h"
#include "phonebook/phone_book_image.h"
#include "platform/ascii.h"

// ---- Per-extension usage index ---------------------------------------------

constexpr int EXTENSION_USAGE_ROWS = 108;
constexpr int EXTENSION_USAGE_LIMIT = 30;

// The speed-dial numbers whose usage names one extension; -1 marks a free
// entry.
struct ExtensionUsageRow {
    int32_t entry[EXTENSION_USAGE_LIMIT];
    int32_t count;
};

// Row e - 101 for extensions 101-160, e - 141 for 201-248. A clear of the
// phone book (ClearPhoneBookImage) empties the rows when a store next runs:
// until then they still hold what they held before it.
extern ExtensionUsageRow g_extensionUsageIndex[EXTENSION_USAGE_ROWS];

// Every entry -1, every count 0; the per-number row map is built again from
// the rows when next needed.
void ResetExtensionUsageIndex();

// The row of an extension usage value, or -1 when the value names none.
int ExtensionUsageRowOf(int value);

// A speed-dial group as the tool writes it and its file reader takes it
// back: the text's value (leading blanks skipped, its digits up to the
// first other character) as two digits "01"-"15", "01" for any other value
// (an empty text's included), into the first two bytes of `field`.
inline void PutSpeedDialGroup(uint8_t* field, std::string_view column) {
    // The common case first: two digits.
    if (column.size() == 2 && IsDigit(column[0]) && IsDigit(column[1])) {
        const int value = (column[0] - '0') * 10 + (column[1] - '0');
        if (value >= 1 && value <= 15) {
            field[0] = uint8_t(column[0]);
            field[1] = uint8_t(column[1]);
            return;
        }
    }
    size_t i = 0;
    while (i < column.size() && column[i] == ' ') ++i;
    int value = 0;
    for (; i < column.size() && IsDigit(column[i]) && value <= 15; ++i) value = value * 10 + (column[i] - '0');
    if (value < 1 || value > 15) value = 1;
    field[0] = uint8_t('0' + value / 10);
    field[1] = uint8_t('0' + value % 10);
}

// ---- Reports of the staged and block stores ---------------------------------

struct DuplicatePair {
    int32_t lower;
    int32_t higher;
};

constexpr int DUPLICATE_PAIR_SLOTS = 50;

extern int32_t g_usageError;                                  // 1 once a usage error was found
extern int32_t g_usageErrorNumber;                            // the speed-dial number of the first one
extern int32_t g_duplicateCount;                              // duplicate findings
extern DuplicatePair g_duplicatePairs[DUPLICATE_PAIR_SLOTS];  // only [0] is set

// Per speed-dial number: "NG" while its last extension usage was refused
// because the extension was full, two blanks once a usage was accepted, zero
// at start; and the refused usage text.
struct UsageCheckRecord {
    char mark[2];
    char usage[3];
};

extern UsageCheckRecord g_usageCheckRecords[SPEED_DIAL_SLOTS_FOUR_DIGIT];

// ResetProcessState (testing/process_state.h) brings the usage index, the
// usage-check records and the report globals back to their start state.

// ---- Stores and loads -------------------------------------------------------

// What the direct store took of a record: false for a number or a reading
// that was unusable (the entry kept its previous one, or for the number with
// UnusableNumber::KeepEntry the whole entry), and for a usage that names a
// full extension (the entry kept its previous values, all of them).
struct SpeedDialFieldsTaken {
    bool number = true;
    bool reading = true;
    bool usage = true;
};

// What the direct store does with a record whose telephone number it cannot
// take as written (a character that no number has, the blank among them, up
// to the number's NUL or its 24th character): KeepPrevious stores the rest
// of the record with the entry's previous number; KeepEntry changes nothing,
// neither the entry nor the usage rows, and leaves the record as it was.
enum class UnusableNumber { KeepPrevious, KeepEntry };

// Direct store into g_phoneBook. 0 when n has no slot (above 9999, or above
// 989 in the 990 layout), else 1. `taken`, when given, tells what the store
// took of the record.
uint8_t StoreSpeedDialEntry(uint16_t n, SpeedDialRecord& record, SpeedDialFieldsTaken* taken = nullptr,
                            UnusableNumber unusable = UnusableNumber::KeepPrevious);

// Staged store. 1 when this entry raised a usage error, else 0.
uint8_t StageSpeedDialEntry(uint16_t n, SpeedDialRecord& record);

// Block store into g_phoneBookWorking with the duplicate search. 0 when n
// has no slot, else 1.
uint8_t StoreSpeedDialBlockEntry(uint16_t n, SpeedDialRecord& record);

// Loads from g_phoneBook, g_phoneBookWorking and g_phoneBookStaging. 0 when n
// is above 9999 (out is then the cleared record), else 1. In the 990 layout a
// number of 1000 or more answers the empty entry.
uint8_t LoadSpeedDialEntry(uint16_t n, SpeedDialRecord& out);
uint8_t LoadWorkingSpeedDialEntry(uint16_t n, SpeedDialRecord& out);
uint8_t LoadStagedSpeedDialEntry(uint16_t n, SpeedDialRecord& out);

// The working copy's entry as it stands, read as LoadStagedSpeedDialEntry
// reads the staging copy: nothing is cleared.
uint8_t PeekWorkingSpeedDialEntry(uint16_t n, SpeedDialRecord& out);

// ---- The current copy's texts, read in place ----------------------------------

// The texts that LoadSpeedDialEntry gives for an entry of g_phoneBook, for a
// writer that copies each one on at once (the rows of the data files)
// without filling a record: the number's characters up to its first nibble 0,
// the reading and the name up to their NUL, the usage ("0" when none is
// stored), the group ("01" when none is stored) and the outside-line group's
// character. Each text starts a field of its full width (number 24 bytes,
// reading and name 20, usage 3, group 2), which may be read whole whatever
// the text's length.
struct SpeedDialTexts {
    char number[SD_NUMBER_CHARS];  // every nibble's character, the blank for nibble 0
    size_t numberLength;
    std::string_view reading;
    std::string_view name;
    std::string_view usage;
    std::string_view group;
    char lineGroup;
};

// The texts of entry n (at most 9999).
void ReadSpeedDialTexts(uint16_t n, SpeedDialTexts& out);
