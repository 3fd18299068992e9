// The WeekTimeTable: seven days of 32 bytes in each record (day d at 32d),
// four 8-byte entries in each day (entry e, 1-4, at 8(e-1)). Bytes 0-3 of an entry hold the start and end times of
// command 698, bytes 4-6 the coded values of command 699.
#pragma once

#include <cstdint>

#include "engine/system_image.h"

constexpr uint8_t WEEK_DAYS = 7;
constexpr uint8_t WEEK_ENTRIES = 4;

inline uint8_t* WeekEntry(unsigned r, unsigned d, unsigned e) {
    return records::WeekTimeTable[r] + 32 * d + 8 * (e - 1);
}
