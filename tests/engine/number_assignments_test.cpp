/*
 * Checks the purge that removes stored numbers clashing with a given one. A stored number clashes
 * when it equals the given number, is a prefix of it or begins with it. Each case resets the
 * image, seeds every table with the same small family of numbers, purges once, and compares what
 * is left as sets of digit strings. One-byte tables hold up to two digits and two-byte tables up
 * to four, one digit to a nibble.
 */
#include "engine/number_assignments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/extension_index.h"
#include "engine/field_parsers.h"
#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

// Stored numbers as DialDigitValue nibbles, high first.
uint16_t Packed(const char* digits) {
    size_t n = std::strlen(digits);
    uint16_t v = 0;
    // Missing digits become 0 nibbles at the low end, so "12" packs to 0x1200 and "124" to 0x1240.
    for (size_t i = 0; i < 4; ++i)
        v = static_cast<uint16_t>(v << 4 | (i < n ? DialDigitValue(static_cast<uint8_t>(digits[i])) : 0));
    return v;
}

// A 0 nibble ends the number, so the digit 0 has to be stored as 10: 0x12, 0x30 reads as "123" and
// 0x1A as "10".
std::string Unpacked(uint8_t x, uint8_t y) {
    std::string s;
    for (uint8_t nibble : {uint8_t(x >> 4), uint8_t(x & 15), uint8_t(y >> 4), uint8_t(y & 15)}) {
        if (nibble == 0) break;
        s += nibble == 10 ? '0' : static_cast<char>('0' + nibble);
    }
    return s;
}

const char* const kOneByteSeeds[] = {"1", "12", "13", "2"};
const char* const kTwoByteSeeds[] = {"1", "12", "123", "1234", "13", "2"};

void SeedNumbers() {
    for (int i = 0; i < 4; ++i) {
        // Two digits fit in the high byte: "12" packs to 0x1200 and is stored as 0x12, "1" as
        // 0x10.
        uint8_t v = static_cast<uint8_t>(Packed(kOneByteSeeds[i]) >> 8);
        CodeNumberTable[i] = ShortNumberTable[i] = SpecialNumberTable[i] = v;
    }
    for (int i = 0; i < 6; ++i) {
        uint16_t v = Packed(kTwoByteSeeds[i]);
        uint8_t x = static_cast<uint8_t>(v >> 8), y = static_cast<uint8_t>(v);
        // Records 0 to 5 belong to the extensions of the same index, while those from 248 on are
        // seeded as records without one.
        for (uint8_t* r : {records::ExtensionNumberTable[i], records::NumberRecordTable[i],
                           records::NumberRecordTable[248 + i], records::PairNumberTable[i]}) {
            r[0] = x;
            r[1] = y;
        }
        // Runs after the number is written and counts extensions from 1. The index check at the
        // end of each case relies on these entries.
        UpdateExtensionNumberIndex(static_cast<uint8_t>(i + 1));
    }
}

struct Survivors {
    std::set<std::string> code, shortNumbers, special, extension, looseRecords, pairs;
};

// Besides gathering the numbers, this checks on every call that an extension and its number record
// are either both empty or both filled.
Survivors Collect() {
    Survivors s;
    for (int i = 0; i < 4; ++i) {
        if (CodeNumberTable[i]) s.code.insert(Unpacked(CodeNumberTable[i], 0));
        if (ShortNumberTable[i]) s.shortNumbers.insert(Unpacked(ShortNumberTable[i], 0));
        if (SpecialNumberTable[i]) s.special.insert(Unpacked(SpecialNumberTable[i], 0));
    }
    for (int i = 0; i < 6; ++i) {
        const uint8_t* e = records::ExtensionNumberTable[i];
        const uint8_t* r = records::NumberRecordTable[i];
        EXPECT_EQ(e[0] == 0 && e[1] == 0, r[0] == 0 && r[1] == 0) << "record " << i << " cleared with its extension";
        if (e[0] || e[1]) s.extension.insert(Unpacked(e[0], e[1]));
        const uint8_t* l = records::NumberRecordTable[248 + i];
        if (l[0] || l[1]) s.looseRecords.insert(Unpacked(l[0], l[1]));
        const uint8_t* p = records::PairNumberTable[i];
        if (p[0] || p[1]) s.pairs.insert(Unpacked(p[0], p[1]));
    }
    return s;
}

class PurgeNumbers : public ImageTest {};

TEST_F(PurgeNumbers, RemovesEqualPrefixAndLongerNumbersFromTheChosenTables) {
    using Set = std::set<std::string>;
    const Set allOne = {"1", "12", "13", "2"};
    const Set allTwo = {"1", "12", "123", "1234", "13", "2"};
    const Set only2 = {"2"};
    const Set keep13and2 = {"13", "2"};
    struct Case {
        const char* number;
        uint8_t tables;
        Set code, shortNumbers, special, twoByte, pairs;
    };
    // In these rows 1 selects the code numbers, 2 the short numbers and 3 both, while the special
    // numbers are purged for each choice. Tracing "12": "1" goes as its prefix, "12" as its equal,
    // "123" and "1234" because they begin with it, and "13" and "2" stay.
    const Case cases[] = {
        // One digit: every number that begins with it.
        {"1", 1, only2, allOne, only2, allTwo, allTwo},
        {"1", 2, allOne, only2, only2, only2, only2},
        {"1", 3, only2, only2, only2, only2, only2},
        {"2",
         3,
         {"1", "12", "13"},
         {"1", "12", "13"},
         {"1", "12", "13"},
         {"1", "12", "123", "1234", "13"},
         {"1", "12", "123", "1234", "13"}},
        // Two digits: the two-byte tables only when tables is not 1.
        {"12", 1, keep13and2, allOne, keep13and2, allTwo, allTwo},
        {"12", 2, allOne, keep13and2, keep13and2, keep13and2, keep13and2},
        {"12", 3, keep13and2, keep13and2, keep13and2, keep13and2, keep13and2},
        {"13", 3, {"12", "2"}, {"12", "2"}, {"12", "2"}, {"12", "123", "1234", "2"}, {"12", "123", "1234", "2"}},
        // Three and four digits: the two-byte tables whatever the choice.
        {"123", 1, keep13and2, allOne, keep13and2, keep13and2, keep13and2},
        {"1234", 2, allOne, keep13and2, keep13and2, keep13and2, keep13and2},
        {"1235", 3, keep13and2, keep13and2, keep13and2, {"1234", "13", "2"}, {"1234", "13", "2"}},
        {"124", 3, keep13and2, keep13and2, keep13and2, {"123", "1234", "13", "2"}, {"123", "1234", "13", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " tables " + std::to_string(c.tables));
        // A purge changes the tables, so each case needs a fresh image and fresh seeds.
        ResetImageForTest();
        SeedNumbers();
        uint16_t v = Packed(c.number);
        PurgeNumberAssignments(static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
                               static_cast<uint8_t>(std::strlen(c.number)), c.tables);
        Survivors s = Collect();
        EXPECT_EQ(s.code, c.code);
        EXPECT_EQ(s.shortNumbers, c.shortNumbers);
        EXPECT_EQ(s.special, c.special);
        EXPECT_EQ(s.extension, c.twoByte);
        EXPECT_EQ(s.looseRecords, c.twoByte);
        EXPECT_EQ(s.pairs, c.pairs);
        // The number index holds exactly the extensions that kept a number.
        EXPECT_EQ(ExtensionIndexOrder(EXTENSION_INDEX_NUMBER_LIST).size(), c.twoByte.size());
    }
}

TEST_F(PurgeNumbers, RefusesEmptyOrOverlongNumbers) {
    SeedNumbers();
    Survivors before = Collect();
    // Lengths outside 1 to 4 are refused even though the digits 1234 would match seeded numbers.
    // The four calls share one set of seeds, so a removal by any of them would last until the
    // comparison.
    PurgeNumberAssignments(0x12, 0x34, 0, 3);
    PurgeNumberAssignments(0x12, 0x34, 5, 3);
    PurgeNumberAssignments(0x02, 0x00, 2, 3);  // no first digit
    PurgeNumberAssignments(0x00, 0x00, 1, 3);
    Survivors after = Collect();
    EXPECT_EQ(after.code, before.code);
    EXPECT_EQ(after.extension, before.extension);
    EXPECT_EQ(after.pairs, before.pairs);
    EXPECT_EQ(after.special, before.special);
}

}  // namespace
