#include "phonebook/speed_dial.h"

#include <array>
#include <cstring>
#include <utility>

#include "engine/code_tables.h"
#include "engine/numbering.h"
#include "phonebook/duplicate_index.h"
#include "phonebook/record_text.h"
#include "platform/ascii.h"

ExtensionUsageRow g_extensionUsageIndex[EXTENSION_USAGE_ROWS];
int32_t g_usageError = 0;
int32_t g_usageErrorNumber = 0;
int32_t g_duplicateCount = 0;
DuplicatePair g_duplicatePairs[DUPLICATE_PAIR_SLOTS];
UsageCheckRecord g_usageCheckRecords[SPEED_DIAL_SLOTS_FOUR_DIGIT];

namespace {

SpeedDialLookup g_lookup = SpeedDialLookup::Indexed;

bool Indexed() { return g_lookup == SpeedDialLookup::Indexed; }

// ---- The row of each speed-dial number ----------------------------------------
//
// For every number 0-9999 the usage row and the entry it stands in, so that
// taking a number out of its row is one step. A number stands in at most one
// row, once, as long as only the stores change the rows; the map is built
// from the rows whenever it was dropped.

struct UsageRowPlace {
    int16_t row;  // -1: in no row
    int16_t entry;
};

UsageRowPlace g_usageRowOf[SPEED_DIAL_SLOTS_FOUR_DIGIT];
bool g_usageRowMapBuilt = false;

// PhoneBookClearCount when the rows were last emptied.
uint32_t g_usageRowsClears = 0;

bool HasRowPlace(int n) { return n >= 0 && n < SPEED_DIAL_SLOTS_FOUR_DIGIT; }

void EnsureUsageRowMap() {
    if (g_usageRowMapBuilt) return;
    for (UsageRowPlace& place : g_usageRowOf) place = {-1, -1};
    for (int r = 0; r < EXTENSION_USAGE_ROWS; ++r) {
        for (int i = 0; i < EXTENSION_USAGE_LIMIT; ++i) {
            const int n = g_extensionUsageIndex[r].entry[i];
            if (HasRowPlace(n) && g_usageRowOf[n].row < 0) g_usageRowOf[n] = {int16_t(r), int16_t(i)};
        }
    }
    g_usageRowMapBuilt = true;
}

}  // namespace

void SetSpeedDialLookup(SpeedDialLookup lookup) {
    g_lookup = lookup;
    g_usageRowMapBuilt = false;
    InvalidateDuplicateIndex();
}

SpeedDialLookup GetSpeedDialLookup() { return g_lookup; }

void ResetExtensionUsageIndex() {
    for (ExtensionUsageRow& row : g_extensionUsageIndex) {
        for (int32_t& e : row.entry) e = -1;
        row.count = 0;
    }
    g_usageRowMapBuilt = false;
    g_usageRowsClears = PhoneBookClearCount();
}

namespace {
// The index starts empty, before the application's own reset at start.
const bool g_usageIndexStartsEmpty = (ResetExtensionUsageIndex(), true);

// The rows name no entry of a phone book cleared since they were emptied:
// every store first empties them when it was.
void EmptyUsageRowsAfterAClear() {
    if (g_usageRowsClears != PhoneBookClearCount()) ResetExtensionUsageIndex();
}
}  // namespace

int ExtensionUsageRowOf(int value) {
    // The rows follow the positions of the first two ranges.
    const PositionIndex index = PositionNumberToIndex(value);
    return index >= 1 && index <= GetPortCount() ? index - 1 : -1;
}

namespace {

// ---- Usage values and the per-extension index -------------------------------

enum class UsageKind { Ignored, Code, Extension, Other };

struct UsageValue {
    UsageKind kind;
    int value;
    int row;  // the index row of an extension usage
};

// The usage value of a usage text (4 bytes) as the record gives it: the text
// takes part when one of its three characters is a digit or when it has at
// most two characters. Its characters are taken as the bytes they are (0x80
// and up above every digit), whether digits or not. Only the digits reach the
// entry (StoreDigitBytes): a value that would name an extension names one
// only when its three characters are the digits stored, so that the
// extension that an entry is counted under is the usage it holds; any other
// such value (of "1;1", say) is of the third class. Inline: every row of an
// import is evaluated, and the stores take apart the value it gives in place.
inline UsageValue EvaluateUsage(const char* text) {
    const auto* u = reinterpret_cast<const uint8_t*>(text);
    const bool takesPart = IsDigit(u[0]) || IsDigit(u[1]) || IsDigit(u[2]) || (u[2] == '\0' && u[3] == '\0');
    if (!takesPart) return {UsageKind::Ignored, 0, -1};
    const size_t length = TextLength(u, SD_USAGE_SIZE);
    int value = 0;
    if (length == 3) {
        value = 100 * (u[0] - '0') + 10 * (u[1] - '0') + (u[2] - '0');
    } else if (length == 1) {
        value = u[0] - '0';
    }
    if (value >= 0 && value <= 7) return {UsageKind::Code, value, -1};
    const int row = ExtensionUsageRowOf(value);
    if (row >= 0 && IsDigit(u[0]) && IsDigit(u[1]) && IsDigit(u[2])) return {UsageKind::Extension, value, row};
    return {UsageKind::Other, value, -1};
}

int FindInRow(const ExtensionUsageRow& row, int n) {
    for (int i = 0; i < EXTENSION_USAGE_LIMIT; ++i) {
        if (row.entry[i] == n) return i;
    }
    return -1;
}

// Takes n out of every row but `keep` by looking through them all.
void RemoveFromRowsByScan(int n, int keep) {
    for (int r = 0; r < EXTENSION_USAGE_ROWS; ++r) {
        if (r == keep) continue;
        ExtensionUsageRow& row = g_extensionUsageIndex[r];
        const int i = FindInRow(row, n);
        if (i < 0) continue;
        row.entry[i] = -1;
        if (row.count > 0) --row.count;
    }
}

// Takes n out of every row but `keep`; only a row that held n loses one from
// its count. Inline in each store (see the field steps below): a number in
// no row is found so from the row map at once.
[[gnu::always_inline]] inline void RemoveFromRows(int n, int keep) {
    if (Indexed() && HasRowPlace(n)) {
        EnsureUsageRowMap();
        UsageRowPlace& place = g_usageRowOf[n];
        if (place.row < 0 || place.row == keep) return;
        ExtensionUsageRow& row = g_extensionUsageIndex[place.row];
        row.entry[place.entry] = -1;
        if (row.count > 0) --row.count;
        place = {-1, -1};
        return;
    }
    RemoveFromRowsByScan(n, keep);
}

// Files n under the extension of `row`; false when the extension already has
// 30 entries and n is not one of them.
bool AcceptExtensionUsage(int n, int r) {
    ExtensionUsageRow& row = g_extensionUsageIndex[r];
    const bool mapped = Indexed() && HasRowPlace(n);
    if (mapped) EnsureUsageRowMap();
    if (mapped ? g_usageRowOf[n].row == r : FindInRow(row, n) >= 0) return true;
    if (row.count >= EXTENSION_USAGE_LIMIT) return false;
    const int free = FindInRow(row, -1);
    if (free < 0) return false;
    RemoveFromRows(n, r);
    row.entry[free] = n;
    ++row.count;
    if (mapped) g_usageRowOf[n] = {int16_t(r), int16_t(free)};
    return true;
}

void RecordUsageError(int n) {
    if (g_usageError == 0) {
        g_usageError = 1;
        g_usageErrorNumber = n;
    }
}

// ---- Field steps shared by the stores ---------------------------------------
//
// The field steps, the number's check and the usage's store stand inline in
// each store, forced ([[gnu::always_inline]]): a store runs for every row of
// an import, and a call, with the registers it saves and restores, costs
// about as much as one of these steps.

// Copies a text of `size` bytes into the entry: ',' becomes a blank, the
// first NUL and everything after it are stored as NUL.
void StoreTextBytes(uint8_t* dst, const uint8_t* src, size_t size) {
    const size_t length = TextLength(src, size);
    std::memset(dst, 0, size);
    for (size_t i = 0; i < length; ++i) dst[i] = src[i] == ',' ? ' ' : src[i];
}

// Copies `size` bytes of a usage or group text into the entry, each digit in
// its place: the first byte that is not a digit (NUL included) and everything
// after it are stored as NUL, so the stored text is what reading it as a
// number sees.
void StoreDigitBytes(uint8_t* dst, const uint8_t* src, size_t size) {
    std::memset(dst, 0, size);
    for (size_t i = 0; i < size && IsDigit(src[i]); ++i) dst[i] = src[i];
}

// A reading or name field of 21 bytes from the record's field at `src`; its
// last byte is always NUL so that the stored text stays terminated. With
// WORD_SEARCH, the record's 24 bytes from `src` (which a record's reading and
// name fields have after them) are taken eight at a time: the text's first
// `length` bytes, the rest NUL, and each comma turned into a blank (by the
// bits in which the two differ) unless the text is known to hold none.
template <bool MayHoldCommas>
void StoreTextField(uint8_t* dst, const uint8_t* src, size_t length) {
    constexpr size_t SIZE = SD_READING_SIZE;
    static_assert(SD_NAME_SIZE == SIZE && SD_NAME + 24 <= SPEED_DIAL_ENTRY_SIZE && SIZE <= MASKED_TEXT_LIMIT);
    if constexpr (WORD_SEARCH) {
        // Each word is stored from its register, the last one's first four
        // bytes and then the closing NUL (no text reaches byte 20): a copy of
        // the words through memory would read them back across their stores.
        auto word = [&](size_t k) {
            const uint64_t w = LoadWord64(src + 8 * k) & BytesBefore(length, 8 * k);
            return MayHoldCommas ? w ^ (MatchingBytes(w, ',') >> 7) * uint8_t(',' ^ ' ') : w;
        };
        const uint64_t first = word(0), second = word(1);
        const uint32_t third = uint32_t(word(2));
        std::memcpy(dst, &first, 8);
        std::memcpy(dst + 8, &second, 8);
        std::memcpy(dst + 16, &third, 4);
        dst[SIZE - 1] = 0;
        return;
    }
    StoreTextBytes(dst, src, SIZE);
    dst[SIZE - 1] = 0;
}

// The reading is single-byte text: a byte 0x80-0xA0 makes the whole reading
// unusable, and the entry keeps its previous one. False when the previous
// one was taken; else true, with the reading's length (up to its first NUL,
// at most 20), whose unsafe bytes (the comma among them) are now blanks.
bool CheckReading(SpeedDialRecord& r, const uint8_t* old, size_t& length) {
    uint8_t* p = r.bytes + SD_READING;
    size_t i = 0;
    for (; i < SD_READING_SIZE - 1; ++i) {
        const uint8_t classes = TEXT_BYTE_CLASSES[p[i]];
        if ((classes & (TEXT_END | TEXT_NON_READING | TEXT_UNSAFE)) == 0) continue;
        if (classes & TEXT_END) break;
        if (classes & TEXT_NON_READING) {
            std::memcpy(p, old + SD_READING, SD_READING_SIZE);
            return false;
        }
        p[i] = ' ';
    }
    length = i;
    return true;
}

// What the pack of a valid number leaves in the record after its `length`
// characters: the blanks it was filled with, and a NUL at the first place of
// every pair packed into a byte 0.
constexpr char PACKED_NUMBER_TAIL[SD_NUMBER_CHARS + 1] = "\0 \0 \0 \0 \0 \0 \0 \0 \0 \0 \0 \0 ";

// A record's telephone number packed a pair of characters at a time by
// table, every pair whatever the number's length, and checked: the first
// nibble 0 is the number's end when its character is the NUL (or after 24
// characters), else a character not of the code (the blank too, the nibble
// code's row 0), and the number is unusable.
struct PackedRecordNumber {
    uint8_t packed[SD_PACKED_NUMBER_SIZE];
    size_t length;  // the characters before the first nibble 0
    bool usable;
};
[[gnu::always_inline]] inline PackedRecordNumber PackRecordNumber(const SpeedDialRecord& r) {
    const uint8_t* chars = r.bytes + SD_NUMBER;
    PackedRecordNumber number;
    for (size_t k = 0; k < SD_PACKED_NUMBER_SIZE; ++k) number.packed[k] = NumberCharPairByte(chars + 2 * k);
    number.length = PackedNumberLength(number.packed);
    number.usable = number.length == SD_NUMBER_CHARS || chars[number.length] == '\0';
    return number;
}

// The number store: a usable number goes into the entry as
// PackSpeedDialNumber packs it once filled with blanks, and the record is
// left as that pack leaves it; for an unusable one the record and the entry
// take the previous packed number.
[[gnu::always_inline]] inline void StoreNumber(SpeedDialRecord& r, uint8_t* e, const uint8_t* old,
                                               const PackedRecordNumber& number) {
    uint8_t* chars = r.bytes + SD_NUMBER;
    if (!number.usable) {
        std::memcpy(r.bytes + SD_NUMBER, old + SD_NUMBER, SD_NUMBER_SIZE);
        std::memcpy(e + SD_NUMBER, r.bytes + SD_NUMBER, SD_NUMBER_CHARS);
        return;
    }
    const size_t length = number.length;
    if constexpr (WORD_SEARCH) {
        // The nibbles before `length` as packed, the blanks' 0 after them;
        // in the record, the characters before `length` and the tail after.
        const uint64_t first =
            LoadWord64(number.packed) & (length >= 16 ? ~uint64_t(0) : (uint64_t(1) << (4 * length)) - 1);
        const uint32_t second = uint32_t(LoadWord64(number.packed + 4) >> 32) &
                                uint32_t((uint64_t(1) << (4 * (length > 16 ? length - 16 : 0))) - 1);
        std::memcpy(e + SD_NUMBER, &first, 8);
        std::memcpy(e + SD_NUMBER + 8, &second, 4);
        const uint64_t tail = LoadWord64(PACKED_NUMBER_TAIL);
        static_assert(SD_NUMBER_CHARS <= MASKED_TEXT_LIMIT);
        for (size_t k = 0; k < SD_NUMBER_CHARS; k += 8) {
            const uint64_t kept = BytesBefore(length, k);
            const uint64_t word = (LoadWord64(chars + k) & kept) | (tail & ~kept);
            std::memcpy(chars + k, &word, 8);
        }
        return;
    }
    for (size_t k = 0; k < SD_PACKED_NUMBER_SIZE; ++k)
        e[SD_NUMBER + k] = number.packed[k] & (2 * k + 1 < length ? 0xFF : 2 * k < length ? 0x0F : 0x00);
    std::memcpy(chars + length, PACKED_NUMBER_TAIL + length, SD_NUMBER_CHARS - length);
}

// Cleaning, reading check, number check, number store, reading and name
// store; the number is checked here unless the store has checked it before
// (`checked`). `old` is the entry as it was before the store began; it may be
// the entry itself, as each step reads its old field before it writes the
// field. The cleaned name and a checked reading hold no comma; the previous
// reading is taken as it stands. Tells whether the number and the reading
// were usable (an unusable one is replaced by the previous one).
struct FieldStepsTaken {
    bool number;
    bool reading;
};
[[gnu::always_inline]] inline FieldStepsTaken ApplyFieldSteps(SpeedDialRecord& r, uint8_t* e, const uint8_t* old,
                                                              const PackedRecordNumber* checked = nullptr) {
    const size_t nameLength = CleanNameText(r.bytes + SD_NAME, SD_NAME_SIZE - 1);
    size_t readingLength = 0;
    const bool readingChecked = CheckReading(r, old, readingLength);
    // Packed after the texts' steps when it was not before, so that their
    // loops need not keep it.
    PackedRecordNumber packedHere;
    if (checked == nullptr) {
        packedHere = PackRecordNumber(r);
        checked = &packedHere;
    }
    StoreNumber(r, e, old, *checked);
    if (readingChecked)
        StoreTextField<false>(e + SD_READING, r.bytes + SD_READING, readingLength);
    else
        StoreTextField<true>(e + SD_READING, r.bytes + SD_READING,
                             TextLength(r.bytes + SD_READING, SD_READING_SIZE - 1));
    StoreTextField<false>(e + SD_NAME, r.bytes + SD_NAME, nameLength);
    return {checked->usable, readingChecked};
}

// Stores an accepted usage, digits only; a usage of three characters resets
// the record's group to "01" and its outside-line group to 0.
[[gnu::always_inline]] inline void StoreUsage(SpeedDialRecord& r, uint8_t* e) {
    StoreDigitBytes(e + SD_USAGE, r.bytes + SD_USAGE, SD_USAGE_SIZE - 1);
    if (TextLength(r.Usage(), SD_USAGE_SIZE) == 3) {
        std::memcpy(r.Group(), "01", 3);
        r.LineGroup() = 0;
    }
}

void StoreGroup(const SpeedDialRecord& r, uint8_t* e) {
    StoreDigitBytes(e + SD_GROUP, r.bytes + SD_GROUP, SD_GROUP_SIZE - 1);
}

bool HasNumber(const SpeedDialRecord& r) { return r.bytes[SD_NUMBER] != 0; }

void SetUsageMark(int n, const char mark[2]) { std::memcpy(g_usageCheckRecords[n].mark, mark, 2); }

bool IsMarkedRefused(int n) { return std::memcmp(g_usageCheckRecords[n].mark, "NG", 2) == 0; }

// The highest number that the staged and block stores take.
int LastStagedNumber() { return SpeedDialSlotCount() - 1; }

// ---- Loads -------------------------------------------------------------------

enum class LoadCopy { Current, Working, Staged };

// What the loads read for an empty stored usage and, from the current copy,
// for an empty stored group; each as wide as its field.
constexpr char EMPTY_USAGE_TEXT[SD_USAGE_SIZE] = "0";
constexpr char EMPTY_GROUP_TEXT[SD_GROUP_SIZE] = "01";

// The stored entry that a load reads: slot n of the copy, or the empty entry
// for a number without a slot in the current layout.
const uint8_t* LoadedSlot(const PhoneBookCopy& copy, uint16_t n) {
    static const uint8_t emptyEntry[SPEED_DIAL_ENTRY_SIZE] = {};
    const uint8_t* slot = SpeedDialSlot(copy, n);
    return slot != nullptr ? slot : emptyEntry;
}

// A stored text of at most `size` bytes, up to its NUL.
std::string_view StoredText(const uint8_t* field, size_t size) {
    return {reinterpret_cast<const char*>(field), TextLength(field, size)};
}

std::string_view LoadedReading(const uint8_t* s) { return StoredText(s + SD_READING, SD_READING_SIZE - 1); }
std::string_view LoadedName(const uint8_t* s) { return StoredText(s + SD_NAME, SD_NAME_SIZE - 1); }

std::string_view LoadedUsage(const uint8_t* s) {
    const std::string_view usage = StoredText(s + SD_USAGE, SD_USAGE_SIZE - 1);
    return usage.empty() ? std::string_view(EMPTY_USAGE_TEXT, 1) : usage;
}

std::string_view LoadedGroup(const uint8_t* s, LoadCopy which) {
    const std::string_view group = StoredText(s + SD_GROUP, SD_GROUP_SIZE - 1);
    return group.empty() && which == LoadCopy::Current ? std::string_view(EMPTY_GROUP_TEXT, 2) : group;
}

uint8_t LoadedLineGroup(const uint8_t* s) { return static_cast<uint8_t>('0' + s[SD_LINE_GROUP]); }

// For every byte of a packed number, the characters of its low and its high
// nibble: one look-up per byte rather than one per nibble.
constexpr std::array<std::array<char, 2>, 256> NUMBER_CHAR_PAIRS = [] {
    std::array<std::array<char, 2>, 256> pairs{};
    for (size_t b = 0; b < 256; ++b) pairs[b] = {NUMBER_CODE_CHARS[b & 0x0F], NUMBER_CODE_CHARS[b >> 4]};
    return pairs;
}();

// Each nibble's character of the packed number, the blank for nibble 0.
void UnpackNumberChars(const uint8_t* s, char* chars) {
    for (size_t i = 0; i < SD_PACKED_NUMBER_SIZE; ++i)
        std::memcpy(chars + 2 * i, NUMBER_CHAR_PAIRS[s[SD_NUMBER + i]].data(), 2);
}

void CopyText(char* dst, std::string_view text) { std::memcpy(dst, text.data(), text.size()); }

uint8_t LoadFrom(PhoneBookCopy& copy, LoadCopy which, uint16_t n, SpeedDialRecord& out) {
    out.Clear();
    out.LineGroup() = '0';
    if (n > 9999) return 0;

    const uint8_t* s = LoadedSlot(std::as_const(copy), n);
    // Each nibble's character, the blank of nibble 0 as NUL.
    char* number = out.Number();
    UnpackNumberChars(s, number);
    for (size_t i = 0; i < SD_NUMBER_CHARS; ++i)
        if (number[i] == ' ') number[i] = '\0';
    CopyText(out.Reading(), LoadedReading(s));
    CopyText(out.Name(), LoadedName(s));
    CopyText(out.Usage(), LoadedUsage(s));
    CopyText(out.Group(), LoadedGroup(s, which));
    out.LineGroup() = LoadedLineGroup(s);

    if (which == LoadCopy::Working && ReadTextAsNumber(out.Usage(), SD_USAGE_SIZE) == 0) {
        std::memset(out.Number(), 0, SD_NUMBER_SIZE);
        std::memset(out.Reading(), 0, SD_READING_SIZE);
        std::memset(out.Name(), 0, SD_NAME_SIZE);
        std::memset(out.Group(), 0, SD_GROUP_SIZE);
        out.LineGroup() = '0';
        if (uint8_t* slot = SpeedDialSlot(copy, n)) {
            std::memset(slot, 0, SPEED_DIAL_ENTRY_SIZE);
            NoteWorkingSlotsChanged(n);
        }
    }
    return 1;
}

}  // namespace

// ---- Direct store -----------------------------------------------------------

uint8_t StoreSpeedDialEntry(uint16_t n, SpeedDialRecord& r, SpeedDialFieldsTaken* taken, UnusableNumber unusable) {
    EmptyUsageRowsAfterAClear();
    const int last = IsSpeedDial990Layout() ? 989 : 9999;
    if (n > last) return 0;
    // The number is packed and checked first: an entry kept whole changes
    // nothing, neither the usage rows (the usage step below changes them) nor
    // the note of its slot's write.
    const PackedRecordNumber number = PackRecordNumber(r);
    if (!number.usable && unusable == UnusableNumber::KeepEntry) [[unlikely]] {
        if (taken) taken->number = false;
        return 1;
    }
    uint8_t* e = SpeedDialSlot(g_phoneBook, n);
    // The four-digit layout stores the whole entry but its unused bytes,
    // each byte that no step writes as 0; the 990 layout keeps those bytes.
    const bool wholeEntry = !IsSpeedDial990Layout();

    // The usage is taken first, as the field steps leave it as it is: an
    // entry that a full extension refuses stays as it was.
    const UsageValue usage = EvaluateUsage(r.Usage());
    if (usage.kind == UsageKind::Extension && !AcceptExtensionUsage(n, usage.row)) {
        // The record's fields go through the steps all the same.
        uint8_t unstored[SPEED_DIAL_ENTRY_SIZE];
        ApplyFieldSteps(r, unstored, e, &number);
        if (taken) taken->usage = false;
        const char* oldUsage = reinterpret_cast<const char*>(e + SD_USAGE);
        if (strnlen(oldUsage, SD_USAGE_SIZE) < 3 && ReadTextAsNumber(oldUsage, SD_USAGE_SIZE) != 0) {
            std::memcpy(r.Group(), e + SD_GROUP, SD_GROUP_SIZE);
            r.LineGroup() = e[SD_LINE_GROUP];
        } else {
            std::memcpy(e + SD_GROUP, "01", 3);
            e[SD_LINE_GROUP] = 0;
            std::memcpy(r.Group(), "01", 3);
            r.LineGroup() = 0;
        }
    } else {
        const FieldStepsTaken steps = ApplyFieldSteps(r, e, e, &number);
        const bool numberValid = steps.number;
        if (taken) {
            taken->number = steps.number;
            taken->reading = steps.reading;
        }
        if (wholeEntry) {
            // The number field's bytes after the packed number (only the
            // last one after a previous number taken as it stood), and the
            // usage and group fields until their stores below; the unused
            // bytes between the name and the usage stay as they were.
            if (numberValid)
                std::memset(e + SD_NUMBER + SD_PACKED_NUMBER_SIZE, 0, SD_NUMBER_SIZE - SD_PACKED_NUMBER_SIZE);
            else
                e[SD_NUMBER + SD_NUMBER_CHARS] = 0;
            std::memset(e + SD_USAGE, 0, SPEED_DIAL_ENTRY_SIZE - SD_USAGE);
        }
        if (usage.kind == UsageKind::Code) {
            RemoveFromRows(n, -1);
            StoreUsage(r, e);
        } else if (usage.kind == UsageKind::Extension) {
            StoreUsage(r, e);
        } else if (wholeEntry) {
            // The entry was cleared and takes no usage: it names no extension.
            RemoveFromRows(n, -1);
        }
    }

    StoreGroup(r, e);
    e[SD_LINE_GROUP] = r.LineGroup() <= 6 ? r.LineGroup() : 0;
    return 1;
}

// ---- Staged store -----------------------------------------------------------

uint8_t StageSpeedDialEntry(uint16_t n, SpeedDialRecord& r) {
    EmptyUsageRowsAfterAClear();
    if (n > LastStagedNumber()) return 0;
    uint8_t* e = SpeedDialSlot(g_phoneBookStaging, n);
    uint8_t old[SPEED_DIAL_ENTRY_SIZE];
    std::memcpy(old, e, sizeof(old));
    uint8_t result = 0;

    ApplyFieldSteps(r, e, old);

    const bool hasNumber = HasNumber(r);
    if (!hasNumber && r.Name()[0] == '\0' && r.Reading()[0] == '\0') {
        std::memset(e + SD_USAGE, 0, SD_USAGE_SIZE + SD_GROUP_SIZE + 1);
    } else {
        const UsageValue usage = EvaluateUsage(r.Usage());
        bool store = false;
        bool error = false;
        if (usage.kind == UsageKind::Code) {
            RemoveFromRows(n, -1);
            if (usage.value == 0 && hasNumber) error = true;
            if (usage.value >= 1) {
                std::memset(r.Usage(), 0, SD_USAGE_SIZE);
                r.Usage()[0] = static_cast<char>('0' + usage.value);
            }
            store = true;
        } else if (usage.kind == UsageKind::Extension) {
            if (AcceptExtensionUsage(n, usage.row)) {
                store = true;
            } else {
                SetUsageMark(n, "NG");
                std::memcpy(g_usageCheckRecords[n].usage, r.Usage(), 3);
            }
        } else if (usage.kind == UsageKind::Other && hasNumber) {
            error = true;
            store = true;
        }
        if (store) {
            StoreUsage(r, e);
            SetUsageMark(n, "  ");
        }
        if (error) {
            RecordUsageError(n);
            result = 1;
        }
        StoreGroup(r, e);
        e[SD_LINE_GROUP] = r.LineGroup() & 0x07;
    }

    if (!hasNumber && r.Usage()[0] == '0' && r.Usage()[1] == '\0') {
        std::memset(e, 0, SPEED_DIAL_ENTRY_SIZE);
        result = 0;
        if (g_usageErrorNumber == n) {
            g_usageError = 0;
            g_usageErrorNumber = 0;
        }
    }

    if (result == 0) {
        std::memcpy(SpeedDialSlot(g_phoneBookWorking, n), e, SPEED_DIAL_ENTRY_SIZE);
        NoteWorkingSlotsChanged(n);
    }

    // The block is complete: store it again with the duplicate search.
    if (n % 50 == 49 && g_usageError != 1) {
        for (int m = n - 49; m <= n; ++m) {
            SpeedDialRecord staged;
            LoadStagedSpeedDialEntry(static_cast<uint16_t>(m), staged);
            if (IsMarkedRefused(m)) {
                char refused[SD_USAGE_SIZE] = {};
                std::memcpy(refused, g_usageCheckRecords[m].usage, 3);
                const UsageValue again = EvaluateUsage(refused);
                const bool full = again.row >= 0 && g_extensionUsageIndex[again.row].count >= EXTENSION_USAGE_LIMIT;
                const bool hasText = HasNumber(staged) || staged.Reading()[0] != '\0' || staged.Name()[0] != '\0';
                if (again.row >= 0 && !full && hasText) {
                    std::memcpy(staged.Usage(), refused, SD_USAGE_SIZE);
                    SetUsageMark(m, "  ");
                } else if (full && !HasNumber(staged) && ReadTextAsNumber(staged.Usage(), SD_USAGE_SIZE) == 0) {
                    staged.Clear();
                }
            }
            StoreSpeedDialBlockEntry(static_cast<uint16_t>(m), staged);
        }
    }
    return result;
}

// ---- Block store ------------------------------------------------------------

uint8_t StoreSpeedDialBlockEntry(uint16_t n, SpeedDialRecord& r) {
    EmptyUsageRowsAfterAClear();
    if (n > LastStagedNumber()) return 0;
    uint8_t* e = SpeedDialSlot(g_phoneBookWorking, n);
    uint8_t old[SPEED_DIAL_ENTRY_SIZE];
    std::memcpy(old, e, sizeof(old));
    if (n % 50 == 0) {
        NotePhoneBookWritten(SPEED_DIAL_ENTRY_SIZE * n, 50 * SPEED_DIAL_ENTRY_SIZE);
        std::memset(e, 0, 50 * SPEED_DIAL_ENTRY_SIZE);
        NoteWorkingSlotsChanged(n + 1, 49);
    }

    ApplyFieldSteps(r, e, old);

    // Duplicate search over the whole working copy: the same number with the
    // same usage in another slot. Each finding counts; the first one found
    // in slot order is the pair reported.
    char stored[SD_NUMBER_CHARS];
    UnpackSpeedDialNumber(e + SD_NUMBER, stored);
    const DuplicateFindings found = FindDuplicateNumbers(n, stored, ReadTextAsNumber(r.Usage(), SD_USAGE_SIZE) % 256);
    if (found.count > 0) {
        const int k = found.lowestOther;
        if (g_duplicateCount == 0) g_duplicatePairs[0] = {k < n ? k : n, k < n ? n : k};
        g_duplicateCount += found.count;
    }

    const bool hasNumber = HasNumber(r);
    const UsageValue usage = EvaluateUsage(r.Usage());
    bool store = false;
    if (usage.kind == UsageKind::Code) {
        RemoveFromRows(n, -1);
        if (usage.value == 0 && hasNumber) RecordUsageError(n);
        store = true;
    } else if (usage.kind == UsageKind::Extension) {
        store = AcceptExtensionUsage(n, usage.row);
    } else if (usage.kind == UsageKind::Other && hasNumber) {
        RecordUsageError(n);
        store = true;
    }
    if (store) StoreUsage(r, e);
    StoreGroup(r, e);
    e[SD_LINE_GROUP] = r.LineGroup() & 0x07;
    NoteWorkingSlotsChanged(n);
    return 1;
}

// ---- Loads -------------------------------------------------------------------

uint8_t LoadSpeedDialEntry(uint16_t n, SpeedDialRecord& out) {
    return LoadFrom(g_phoneBook, LoadCopy::Current, n, out);
}

uint8_t LoadWorkingSpeedDialEntry(uint16_t n, SpeedDialRecord& out) {
    return LoadFrom(g_phoneBookWorking, LoadCopy::Working, n, out);
}

uint8_t LoadStagedSpeedDialEntry(uint16_t n, SpeedDialRecord& out) {
    return LoadFrom(g_phoneBookStaging, LoadCopy::Staged, n, out);
}

uint8_t PeekWorkingSpeedDialEntry(uint16_t n, SpeedDialRecord& out) {
    return LoadFrom(g_phoneBookWorking, LoadCopy::Staged, n, out);
}

void ReadSpeedDialTexts(uint16_t n, SpeedDialTexts& out) {
    const uint8_t* s = LoadedSlot(g_phoneBook, n);
    UnpackNumberChars(s, out.number);
    out.numberLength = PackedNumberLength(s + SD_NUMBER);
    out.reading = LoadedReading(s);
    out.name = LoadedName(s);
    out.usage = LoadedUsage(s);
    out.group = LoadedGroup(s, LoadCopy::Current);
    out.lineGroup = static_cast<char>(LoadedLineGroup(s));
}
