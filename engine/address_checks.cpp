#include "engine/address_checks.h"

#include "engine/system_image.h"

namespace {

// Entry i starts at byte 48 + 4 * i, so entry 3 is at byte 60 and the last, entry 26, takes bytes
// 152-155.
constexpr unsigned TABLE27_START = 48;
constexpr unsigned TABLE27_ENTRIES = 27;

bool Equal4(const uint8_t* stored, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return stored[0] == a && stored[1] == b && stored[2] == c && stored[3] == d;
}

bool AllZero(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return (a | b | c | d) == 0; }

// The four bytes at `offset` of an area, checked against its size.
template <size_t N>
const uint8_t* Address4(uint8_t (&area)[N], size_t offset) {
    static_assert(N >= 4);
    // Asking for the last of the four bytes makes one bounds check cover them all; stepping back 3
    // then gives the first.
    return &AreaByte(area, offset + 3) - 3;
}

template <size_t N>
uint8_t MatchStored(uint8_t (&area)[N], size_t offset, bool zeroMatches, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    if (!zeroMatches && AllZero(a, b, c, d)) return 0;
    return Equal4(Address4(area, offset), a, b, c, d) ? 1 : 0;
}

// Scans the 27 addresses of AddressSettingsD, leaving out entry `skipped`
// (none when it is 27 or above).
uint8_t ScanTable27(unsigned skipped, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    if (AllZero(a, b, c, d)) return 0;
    for (unsigned i = 0; i < TABLE27_ENTRIES; ++i) {
        // An entry being rewritten with the address it already holds must not conflict with
        // itself.
        if (i == skipped) continue;
        if (Equal4(Address4(AddressSettingsD, TABLE27_START + 4 * i), a, b, c, d)) return 1;
    }
    return 0;
}

}  // namespace

uint8_t IpEqualsAddressSetting1(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return MatchStored(AddressSettingsA, 12, true, a, b, c, d);
}
uint8_t IpEqualsAddressSetting3(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return MatchStored(AddressSettingsA, 20, true, a, b, c, d);
}
uint8_t IpEqualsAddressSetting4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return MatchStored(AddressSettingsA, 24, false, a, b, c, d);
}
uint8_t IpEqualsAddressSetting5(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return MatchStored(AddressSettingsA, 28, false, a, b, c, d);
}
uint8_t IpEqualsAddressSetting6(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return MatchStored(AddressSettingsA, 33, false, a, b, c, d);
}
uint8_t IpEqualsAddressSetting7(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return MatchStored(AddressSettingsA, 41, false, a, b, c, d);
}
uint8_t IpEqualsAddressSetting8(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return MatchStored(AddressSettingsA, 45, false, a, b, c, d);
}
uint8_t IpEqualsAddressSetting9(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return MatchStored(AddressSettingsA, 49, false, a, b, c, d);
}
uint8_t IpEqualsAddressSetting10(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return MatchStored(AddressSettingsA, 1531, false, a, b, c, d);
}
uint8_t IpEqualsAddressSetting11(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return MatchStored(AddressSettingsB, 0, false, a, b, c, d);
}

uint8_t IpUsedInTable248(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    // Rejected before the scan, since an entry whose four bytes are zero would otherwise match.
    if (AllZero(a, b, c, d)) return 0;
    for (unsigned p = 0; p < records::PortAddressTable.Count(); ++p)
        if (Equal4(records::PortAddressTable[p], a, b, c, d)) return 1;
    return 0;
}

uint8_t IpUsedInTable27(uint8_t i, uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return ScanTable27(i, a, b, c, d); }

uint8_t IpUsedInTable27B(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    // The scan's index stops at 26, so passing 27 as the skipped entry leaves none out.
    return ScanTable27(TABLE27_ENTRIES, a, b, c, d);
}
