// The display labels of the key functions that are chosen by a row number:
// outside lines (type 12), message and wait keys (124), power saving, FAX and
// more (140), night and feature keys (156) and dial keys (15). Each row holds
// a 15-byte blank-padded Shift_JIS label.
#pragma once

#include <cstdint>

constexpr int KEY_LABEL_WIDTH = 15;

// Rows in the table of a key type; 0 for a type without a table.
int KeyLabelRowCount(uint8_t type);
// The 15 label bytes of a row, or nullptr for a row outside its table.
const char* KeyLabelRow(uint8_t type, int row);
