// The purge of the stored numbers that clash with a new number: the code,
// short, special and pair number tables, the extension numbers and the loose
// number records.
#pragma once

#include <cstdint>

// Removes every stored number that equals a new number, is a prefix of it or
// begins with it, before the new number is stored. `first` holds the new
// number's first and second digits (DialDigitValue nibbles, high first),
// `second` its third and fourth, `digits` its length 1..4; `tables` 1, 2 or
// 3 chooses the tables. Nothing happens for 0 or more than 4 digits, or when
// the first digit is empty.
void PurgeNumberAssignments(uint8_t first, uint8_t second, uint8_t digits, uint8_t tables);
