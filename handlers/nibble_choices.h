// A small value of one nibble typed as two digits 01-15, or cleared by the
// single digit 0: NNN=vv or NNN=0 (any other single digit is refused). The
// show appends "0" for a cleared value, else the value as two digits.
#pragma once

#include <cstdint>

#include "handlers/handler_frame.h"

struct NibbleChoice {
    uint8_t* byte;
    BitField field;      // the value's nibble
    uint8_t onMask;      // bits set with every value and cleared with it; 0 for none
    uint8_t clearMask;   // the bits that the clear sets to 0
    bool clearReadBack;  // the clear reads those bits back
};

// The value typed at text position `at` (as for a three-digit command); the
// fields read before it must be good.
uint8_t SetNibbleChoice(FieldReader& fields, const NibbleChoice& choice, unsigned at);
void ShowNibbleChoice(ShowWriter& out, const NibbleChoice& choice);
