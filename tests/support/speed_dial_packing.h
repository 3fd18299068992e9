// The packing of a speed-dial number one pair of characters at a time, as
// the stores once packed it: the yardstick of the stores' own packing
// (PackRecordNumber and StoreNumber in phonebook/speed_dial.cpp).
#pragma once

#include <cstdint>

// Packs a number text of exactly 24 characters (validated, blank-padded) into
// 12 bytes, the first character in the low nibble of byte 0. Where a byte
// comes out 0, text[i] becomes NUL, so the text ends at the first all-blank
// pair.
void PackSpeedDialNumber(char* text, uint8_t* packed);
