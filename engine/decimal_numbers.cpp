/*
 * Converts numbers to decimal digits and back, taking or adding one digit at a time by ten, as
 * text, a global digit area or BCD.
 */
#include "engine/decimal_numbers.h"

#include <cstring>

#include "engine/system_image.h"

uint8_t FormatFixedDecimal(uint32_t value, uint8_t width, char* buffer) {
    std::memset(buffer, ' ', width);
    if (width < 1 || width > 3) return 0;
    static constexpr uint32_t kLimit[4] = {0, 10, 100, 1000};
    if (value >= kLimit[width]) value = 0;  // a value that does not fit shows as zeros
    // Fills from the right because value % 10 yields the units first: 7 at width 3 gives "007".
    for (int i = width - 1; i >= 0; --i) {
        buffer[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return 0;
}

uint8_t SplitDecimalDigits(uint32_t value) {
    std::memset(g_digitSplit, 0, sizeof g_digitSplit);
    g_digitSplitValue = value;
    uint8_t index = 0;
    while (value > 9) {
        AreaByte(g_digitSplit, index++) = static_cast<uint8_t>(value % 10);
        value /= 10;
    }
    // Stored outside the loop, so 0 still yields one digit at index 0.
    AreaByte(g_digitSplit, index) = static_cast<uint8_t>(value);
    return index;
}

uint16_t ToBcd(unsigned value) {
    uint16_t bcd = 0;
    // Digits above the fourth are dropped: 12345 gives 0x2345.
    for (unsigned shift = 0; shift < 16; shift += 4, value /= 10)
        bcd = static_cast<uint16_t>(bcd | (value % 10) << shift);
    return bcd;
}

int FromBcd(uint16_t bcd) {
    int value = 0;
    // Highest nibble first: 0x0120 runs 0, 1, 12, 120.
    for (int shift = 12; shift >= 0; shift -= 4) {
        const int digit = (bcd >> shift) & 0x0F;
        if (digit > 9) return -1;
        value = value * 10 + digit;
    }
    return value;
}
