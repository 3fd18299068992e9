/*
 * Clears stored numbers that clash with a new one, comparing packed digits: two to a byte, high
 * nibble first, a zero nibble meaning no digit. The purge builds a match test from the new
 * number's digits and length and hands it to helpers that walk the one-byte and two-byte tables
 * and zero what matches. Clearing an extension entry also clears the number record of the same
 * index and refiles the extension, while the number records from 248 on are tested by themselves.
 */
#include "engine/number_assignments.h"

#include "engine/extension_index.h"
#include "engine/system_image.h"

namespace {

constexpr int CODE_NUMBER_ENTRIES = 59;  // the table's last byte is no entry
constexpr int SHORT_NUMBER_ENTRIES = records::ShortNumberTable.Count();
constexpr int SPECIAL_NUMBER_ENTRIES = records::SpecialNumberTable.Count();
constexpr int PAIR_NUMBER_ENTRIES = records::PairNumberTable.Count();
constexpr int EXTENSION_NUMBER_ENTRIES = records::ExtensionNumberTable.Count();
constexpr int NUMBER_RECORD_FIRST_LOOSE = 248;  // the entries from 248 on belong to no port
constexpr int NUMBER_RECORD_ENTRIES = records::NumberRecordTable.Count();

// A one-byte table: clears each of its first `entries` entries that `match`
// accepts.
template <typename Match>
void ClearOneByteEntries(const RecordView& table, int entries, Match match) {
    for (int i = 0; i < entries; ++i) {
        uint8_t& e = *table[i];
        if (match(e)) e = 0;
    }
}

// Clears extension entry i (bytes 0-1), its number record with it, and
// files the extension again in the number index.
void ClearExtensionNumber(int i) {
    uint8_t* e = records::ExtensionNumberTable[i];
    e[0] = e[1] = 0;
    uint8_t* r = records::NumberRecordTable[i];
    r[0] = r[1] = 0;
    // Entry i goes by i + 1 here, and both tables already hold zeros when the index is updated.
    UpdateExtensionNumberIndex(static_cast<uint8_t>(i + 1));
}

// The two-byte tables in their order: ExtensionNumberTable, the loose
// entries of NumberRecordTable, PairNumberTable.
template <typename Match>
void ClearTwoByteEntries(Match match) {
    for (int i = 0; i < EXTENSION_NUMBER_ENTRIES; ++i) {
        const uint8_t* e = records::ExtensionNumberTable[i];
        if (match(e[0], e[1])) ClearExtensionNumber(i);
    }
    for (int i = NUMBER_RECORD_FIRST_LOOSE; i < NUMBER_RECORD_ENTRIES; ++i) {
        uint8_t* r = records::NumberRecordTable[i];
        if (match(r[0], r[1])) r[0] = r[1] = 0;
    }
    for (int i = 0; i < PAIR_NUMBER_ENTRIES; ++i) {
        uint8_t* p = records::PairNumberTable[i];
        if (match(p[0], p[1])) p[0] = p[1] = 0;
    }
}

}  // namespace

void PurgeNumberAssignments(uint8_t first, uint8_t second, uint8_t digits, uint8_t tables) {
    // With an empty first digit the match value could be 0, which empty entries equal.
    if (digits == 0 || digits > 4 || (first & 0xF0) == 0) return;
    const uint8_t a = first;
    const uint8_t b = second;
    const uint8_t a1 = a & 0xF0;
    const bool codeTables = tables == 1 || tables == 3;
    const bool shortTables = tables == 2 || tables == 3;

    if (digits == 1) {
        // One digit clashes with everything that starts with it: a = 0x20 matches 0x20 and 0x25.
        // The low nibble of `first` must be 0, as a is compared unmasked.
        auto sameFirst = [a](uint8_t e) { return (e & 0xF0) == a; };
        if (codeTables) ClearOneByteEntries(records::CodeNumberTable, CODE_NUMBER_ENTRIES, sameFirst);
        if (shortTables) {
            ClearOneByteEntries(records::ShortNumberTable, SHORT_NUMBER_ENTRIES, sameFirst);
            for (int i = 0; i < PAIR_NUMBER_ENTRIES; ++i) {
                uint8_t* p = records::PairNumberTable[i];
                if ((p[0] & 0xF0) == a) p[0] = p[1] = 0;
            }
        }
        if (tables != 1) {
            for (int i = 0; i < EXTENSION_NUMBER_ENTRIES; ++i)
                if ((records::ExtensionNumberTable[i][0] & 0xF0) == a) ClearExtensionNumber(i);
            for (int i = NUMBER_RECORD_FIRST_LOOSE; i < NUMBER_RECORD_ENTRIES; ++i) {
                uint8_t* r = records::NumberRecordTable[i];
                if ((r[0] & 0xF0) == a) r[0] = r[1] = 0;
            }
        }
        ClearOneByteEntries(records::SpecialNumberTable, SPECIAL_NUMBER_ENTRIES, sameFirst);
        return;
    }

    // From two digits on, a one-byte entry clashes as the same pair or as the first digit alone:
    // for 0x23, the entries 0x23 and 0x20 go and 0x24 stays.
    auto equalOrPrefix = [a, a1](uint8_t e) { return e == a || e == a1; };
    if (codeTables) ClearOneByteEntries(records::CodeNumberTable, CODE_NUMBER_ENTRIES, equalOrPrefix);
    if (shortTables) ClearOneByteEntries(records::ShortNumberTable, SHORT_NUMBER_ENTRIES, equalOrPrefix);
    ClearOneByteEntries(records::SpecialNumberTable, SPECIAL_NUMBER_ENTRIES, equalOrPrefix);

    if (digits == 2) {
        // The second byte is ignored, so longer numbers that begin with the two digits go as well.
        if (tables != 1) ClearTwoByteEntries([a, a1](uint8_t x, uint8_t) { return x == a || x == a1; });
    } else if (digits == 3) {
        // From three digits on, these tables are purged whatever `tables` says. New number 234
        // (0x23, 0x40) removes 2, 23, 234 and 2345; the low nibble of b must be 0.
        ClearTwoByteEntries(
            [a, a1, b](uint8_t x, uint8_t y) { return x == a1 || (x == a && y == 0) || (x == a && (y & 0xF0) == b); });
    } else {
        // New number 2345 removes 2, 23, 234 and 2345, but 2346 stays.
        ClearTwoByteEntries([a, a1, b](uint8_t x, uint8_t y) {
            return x == a1 || (x == a && y == 0) || (x == a && y == (b & 0xF0)) || (x == a && y == b);
        });
    }
}
