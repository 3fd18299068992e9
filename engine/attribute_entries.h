// Accessors into the phone-book attribute entries (SpeedDialAttributeTable:
// 10,000 entries of 56 bytes).
#pragma once

#include <cstdint>

// Bits 7-4 of byte 53 of SpeedDialAttributeTable entry a (0-9999), the
// entry's group; FIELD_INVALID8 for an entry above 9999.
uint8_t GetEntryGroup(unsigned a);
// 1 when bytes 0, 32 and 12 of the 56-byte attribute entry are all 0, else 0.
// The first argument is not used.
uint8_t IsEntryEmpty(int unused, const uint8_t* entry);
// The reading text of entry a (its byte 12); nullptr for an entry above 9999.
uint8_t* GetEntryReading(unsigned a);
