// One value for every item of a range: NNN=NN,-v or NNN=NN,MM-v (items of
// two digits or PositionCodes, as the command's RangeForm says), stored into
// a field of one byte of each item's record, or as flag bits of that byte.
//
// A set reads the items and the value, refuses before storing when any is
// bad (or when the walk refuses an end of the range), then walks the range;
// a show takes the single form only and appends the one value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"

struct RangeValueRow {
    uint8_t kind;
    // The byte of the item that the walk hands over (a number or a port);
    // nullptr for an item without a record.
    uint8_t* (*byte)(unsigned target);
    BitField field = WHOLE_BYTE;  // the value's field; unused for a flag
    bool flag = false;            // 1 sets, 0 clears the mask bits
    uint8_t mask = 0;             // a flag's bits; 0 takes the command's bitMask
    uint8_t digits = 1;           // the value: `digits` digits in low..high
    uint8_t low = 0, high = 1;
    bool readBack = true;  // false: stored without a read-back
};

// The form, the walk and the rows of one slot (or of one sub-kind).
struct RangeValueSetting {
    RangeForm form;
    RangeWalk walk;
    const RangeValueRow* rows;
    size_t count;
};

template <size_t N>
constexpr RangeValueSetting RangeValues(RangeForm form, RangeWalk walk, const RangeValueRow (&rows)[N]) {
    return {form, walk, rows, N};
}

uint8_t SetRangeValue(TerminalLine& line, const RangeValueSetting& setting);
uint8_t ShowRangeValue(TerminalLine& line, const RangeValueSetting& setting);

// The halves of one setting, as a slot entry names them.
template <const auto& Setting>
uint8_t SetRangeValueOf(TerminalLine& line) {
    return SetRangeValue(line, Setting);
}
template <const auto& Setting>
uint8_t ShowRangeValueOf(TerminalLine& line) {
    return ShowRangeValue(line, Setting);
}
