/*
 * Checks which stored IP addresses the engine reports as already in use. Each test plants
 * four-byte addresses directly in the global settings areas and then asks the check functions
 * about them, so a wrong offset or table bound shows up as a wrong answer. The areas are shared by
 * all the checks and must be cleared before planting, or an address left from an earlier step
 * could answer instead.
 */
#include "engine/address_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

using Check = uint8_t (*)(uint8_t, uint8_t, uint8_t, uint8_t);

// Pairs a check with the place in the image where its address is stored, so that one loop can
// plant an address for one setting and question all of them.
struct Setting {
    int number;
    Check check;
    uint8_t* stored;
    // True where an address of all zeros still counts as a match; the other checks treat stored
    // zeros as no address.
    bool zeroMatches;
};

// The offsets are listed because they do not follow from the setting number: the steps between
// them vary (24, 28, 33, 41), and the last setting lies in another area.
std::vector<Setting> Settings() {
    return {
        {1, IpEqualsAddressSetting1, AddressSettingsA + 12, true},
        {3, IpEqualsAddressSetting3, AddressSettingsA + 20, true},
        {4, IpEqualsAddressSetting4, AddressSettingsA + 24, false},
        {5, IpEqualsAddressSetting5, AddressSettingsA + 28, false},
        {6, IpEqualsAddressSetting6, AddressSettingsA + 33, false},
        {7, IpEqualsAddressSetting7, AddressSettingsA + 41, false},
        {8, IpEqualsAddressSetting8, AddressSettingsA + 45, false},
        {9, IpEqualsAddressSetting9, AddressSettingsA + 49, false},
        {10, IpEqualsAddressSetting10, AddressSettingsA + 1531, false},
        {11, IpEqualsAddressSetting11, AddressSettingsB + 0, false},
    };
}

void Put(uint8_t* at, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    at[0] = a;
    at[1] = b;
    at[2] = c;
    at[3] = d;
}

// The checks are tested over address areas that hold nothing, whatever the
// factory state puts there.
void ClearAddressAreas() {
    // The sizeof covers a whole area only while these names are arrays; with pointers it would
    // clear just a few bytes.
    std::memset(AddressSettingsA, 0, sizeof AddressSettingsA);
    std::memset(AddressSettingsB, 0, sizeof AddressSettingsB);
    std::memset(AddressSettingsD, 0, sizeof AddressSettingsD);
    std::memset(PortAddressTable, 0, sizeof PortAddressTable);
}

class AddressChecksTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        ClearAddressAreas();
    }
};

// Each setting answers for its own four bytes and for no other setting's.
TEST_F(AddressChecksTest, EachSettingComparesItsOwnAddress) {
    const auto settings = Settings();
    for (const auto& held : settings) {
        ClearAddressAreas();
        Put(held.stored, 192, 168, 1, 20);
        for (const auto& s : settings) {
            SCOPED_TRACE(testing::Message() << "held by " << held.number << ", asked " << s.number);
            EXPECT_EQ(s.check(192, 168, 1, 20), s.number == held.number ? 1 : 0);
            EXPECT_EQ(s.check(192, 168, 1, 21), 0);  // last octet differs
            EXPECT_EQ(s.check(20, 1, 168, 192), 0);  // octet order matters
        }
    }
}

TEST_F(AddressChecksTest, AllZeroAddressMatchesOnlySettingsOneAndThree) {
    for (const auto& s : Settings()) EXPECT_EQ(s.check(0, 0, 0, 0), s.zeroMatches ? 1 : 0) << s.number;
    // Holding another address, settings 1 and 3 no longer match 0.0.0.0.
    for (const auto& s : Settings()) {
        Put(s.stored, 10, 0, 0, 1);
        EXPECT_EQ(s.check(0, 0, 0, 0), 0) << s.number;
    }
    EXPECT_EQ(IpUsedInTable248(0, 0, 0, 0), 0);
    EXPECT_EQ(IpUsedInTable27(3, 0, 0, 0, 0), 0);
    EXPECT_EQ(IpUsedInTable27B(0, 0, 0, 0), 0);
}

TEST_F(AddressChecksTest, PortAddressTable) {
    // Index 247 is the last of the 248 entries, so a scan that stops one short fails here.
    Put(records::PortAddressTable[247], 172, 16, 0, 9);
    Put(records::PortAddressTable[10] + 4, 172, 16, 0, 10);  // bytes 4-7 of an entry are not an address
    EXPECT_EQ(IpUsedInTable248(172, 16, 0, 9), 1);
    EXPECT_EQ(IpUsedInTable248(172, 16, 0, 10), 0);
}

TEST_F(AddressChecksTest, TableOf27LeavesOutTheEntryBeingWritten) {
    // Entry 5 starts at byte 48 + 4 * 5 = 68. The first argument of IpUsedInTable27 names the
    // entry to skip, so an entry may keep its own address without being reported as a duplicate.
    Put(AddressSettingsD + 48 + 4 * 5, 10, 20, 30, 40);
    EXPECT_EQ(IpUsedInTable27(5, 10, 20, 30, 40), 0);
    EXPECT_EQ(IpUsedInTable27(4, 10, 20, 30, 40), 1);
    EXPECT_EQ(IpUsedInTable27B(10, 20, 30, 40), 1);
    // With a second copy in entry 6, skipping entry 5 no longer hides the address.
    Put(AddressSettingsD + 48 + 4 * 6, 10, 20, 30, 40);
    EXPECT_EQ(IpUsedInTable27(5, 10, 20, 30, 40), 1);

    // The last entry is scanned; the bytes before the table are not.
    ClearAddressAreas();
    Put(AddressSettingsD + 48 + 4 * 26, 1, 2, 3, 4);
    Put(AddressSettingsD + 44, 5, 6, 7, 8);
    EXPECT_EQ(IpUsedInTable27B(1, 2, 3, 4), 1);
    EXPECT_EQ(IpUsedInTable27(26, 1, 2, 3, 4), 0);
    EXPECT_EQ(IpUsedInTable27(200, 1, 2, 3, 4), 1);  // no such entry: nothing left out
    EXPECT_EQ(IpUsedInTable27B(5, 6, 7, 8), 0);
}

}  // namespace
