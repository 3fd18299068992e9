/*
 * Checks two sorted lists of ports, one ordered by stored extension number and one by directory
 * name, each kept as a doubly linked chain. A test writes the record first and then calls the
 * update for that port, which takes only the port and finds the rest in the stored data. The order
 * is compared with a literal sequence, and links and count must agree with it.
 */
#include "engine/extension_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/dispatch.h"
#include "engine/phone_book_area.h"
#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

using Order = std::vector<uint8_t>;

// Stores a number (digits as typed) in the port's ExtensionNumberTable record.
void SetNumber(uint8_t port, const char* digits) {
    // Ports start at 1, so 0 must not be passed. Four digits fill two bytes, high nibble first:
    // "201" becomes 0x2A 0x10, with unused nibbles left 0.
    uint8_t* r = records::ExtensionNumberTable[port - 1];
    r[0] = r[1] = 0;
    for (int i = 0; i < 4 && digits[i]; ++i) {
        uint8_t nibble = DialDigitValue(static_cast<uint8_t>(digits[i]));
        r[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? nibble << 4 : nibble);
    }
}

// Clears all 21 name bytes first, or "Aaa" written over "Sato" would read "Aaao". The copy has no
// bound of its own, so the name must fit those 21 bytes.
void SetName(int position, const char* name) {
    uint8_t* entry = DirectorySlot(g_phoneBook, PositionToDirectorySlot(position));
    std::memset(entry + 46, 0, 21);
    std::memcpy(entry + 46, name, std::strlen(name));
}

// The list read forwards must be the list read backwards, and its count.
void ExpectConsistent(int list) {
    Order forward = ExtensionIndexOrder(list);
    EXPECT_EQ(ExtensionIndexMarks[list], forward.size());
    for (size_t i = 0; i < forward.size(); ++i) {
        // A port's two link bytes sit at twice its number, previous then next, and 0 means no
        // neighbour.
        uint8_t prev = records::ExtensionIndexLinks[list][2 * forward[i]];
        uint8_t next = records::ExtensionIndexLinks[list][2 * forward[i] + 1];
        EXPECT_EQ(prev, i == 0 ? 0 : forward[i - 1]);
        EXPECT_EQ(next, i + 1 == forward.size() ? 0 : forward[i + 1]);
    }
}

class ExtensionIndex : public ImageTest {};

TEST_F(ExtensionIndex, NumberListFollowsTheStoredNumbers) {
    const std::pair<uint8_t, const char*> numbers[] = {{3, "201"}, {1, "15"},   {7, "100"}, {2, "1"},
                                                       {5, "0"},   {4, "2011"}, {6, "15"}};
    for (auto [port, digits] : numbers) {
        SetNumber(port, digits);
        UpdateExtensionNumberIndex(port);
        // Checking after every step covers new heads, tails and middle entries. Port 7 ("100")
        // goes ahead of port 1 ("15") because digits are compared from the left, not by value.
        ExpectConsistent(EXTENSION_INDEX_NUMBER_LIST);
    }
    // "0" first, a number before the longer ones it begins, equal numbers by port.
    EXPECT_EQ(ExtensionIndexOrder(EXTENSION_INDEX_NUMBER_LIST), (Order{5, 2, 7, 1, 6, 3, 4}));

    SetNumber(7, "9");
    UpdateExtensionNumberIndex(7);
    SetNumber(3, "");
    UpdateExtensionNumberIndex(3);  // no number: not filed
    UpdateExtensionNumberIndex(1);  // refiling an unchanged extension keeps the order
    EXPECT_EQ(ExtensionIndexOrder(EXTENSION_INDEX_NUMBER_LIST), (Order{5, 2, 1, 6, 4, 7}));
    ExpectConsistent(EXTENSION_INDEX_NUMBER_LIST);

    UpdateExtensionNumberIndex(249);  // outside the ports: nothing
    EXPECT_EQ(ExtensionIndexOrder(EXTENSION_INDEX_NUMBER_LIST).size(), 6u);
    UpdateExtensionNumberIndex(0);
    EXPECT_TRUE(ExtensionIndexOrder(EXTENSION_INDEX_NUMBER_LIST).empty());
    ExpectConsistent(EXTENSION_INDEX_NUMBER_LIST);
}

TEST_F(ExtensionIndex, NameListFollowsTheDirectoryNames) {
    SetName(101, "Sato");
    SetName(201, "Abe");
    SetName(301, "Kato");
    SetName(102, "Abe");
    // Port 57 is filed before port 2, yet 2 comes first among the equal "Abe" names, so ties go by
    // port and not by filing order.
    for (uint8_t port : {1, 57, 129, 2, 3}) UpdateExtensionNameIndex(port);  // port 3 has no name
    EXPECT_EQ(ExtensionIndexOrder(EXTENSION_INDEX_NAME_LIST), (Order{2, 57, 129, 1}));
    ExpectConsistent(EXTENSION_INDEX_NAME_LIST);
    // The two lists are kept apart.
    EXPECT_TRUE(ExtensionIndexOrder(EXTENSION_INDEX_NUMBER_LIST).empty());

    SetName(101, "Aaa");
    UpdateExtensionNameIndex(1);
    EXPECT_EQ(ExtensionIndexOrder(EXTENSION_INDEX_NAME_LIST), (Order{1, 2, 57, 129}));
    ExpectConsistent(EXTENSION_INDEX_NAME_LIST);
}

TEST_F(ExtensionIndex, ClearedListsStartEmptyAgain) {
    for (uint8_t port = 1; port <= 248; ++port) {
        // Odd ports share "12" and even ports "3", so the order is 1, 3 up to 247, then 2, 4 up to
        // 248.
        SetNumber(port, port % 2 ? "12" : "3");
        UpdateExtensionNumberIndex(port);
    }
    ExpectConsistent(EXTENSION_INDEX_NUMBER_LIST);
    EXPECT_EQ(ExtensionIndexOrder(EXTENSION_INDEX_NUMBER_LIST).size(), 248u);
    EXPECT_EQ(ExtensionIndexOrder(EXTENSION_INDEX_NUMBER_LIST).front(), 1);
    EXPECT_EQ(ExtensionIndexOrder(EXTENSION_INDEX_NUMBER_LIST).back(), 248);
    ClearExtensionIndexLists();
    EXPECT_TRUE(ExtensionIndexOrder(EXTENSION_INDEX_NUMBER_LIST).empty());
    // Clearing leaves the stored numbers alone, so port 248 can be filed again without SetNumber.
    UpdateExtensionNumberIndex(248);
    EXPECT_EQ(ExtensionIndexOrder(EXTENSION_INDEX_NUMBER_LIST), (Order{248}));
    ExpectConsistent(EXTENSION_INDEX_NUMBER_LIST);
}

TEST_F(ExtensionIndex, ClearExtensionIndexListsZeroesOnlyTheListAreas) {
    std::memset(ExtensionIndexLinks, 0xEE, sizeof ExtensionIndexLinks);
    std::memset(ExtensionIndexHeads, 0xEE, sizeof ExtensionIndexHeads);
    std::memset(ExtensionIndexMarks, 0xEE, sizeof ExtensionIndexMarks);
    ClearExtensionIndexLists();
    for (size_t i = 0; i < sizeof ExtensionIndexLinks; ++i) {
        // Each list has 500 link bytes: 498 are the pairs for 0 to 248, and the last two must keep
        // 0xEE.
        bool cleared = (i % 500) < 498;
        EXPECT_EQ(ExtensionIndexLinks[i], cleared ? 0 : 0xEE) << i;
    }
    for (uint8_t b : ExtensionIndexHeads) EXPECT_EQ(b, 0);
    for (uint8_t b : ExtensionIndexMarks) EXPECT_EQ(b, 0);
}

}  // namespace
