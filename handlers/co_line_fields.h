// The CO lines 01-48 as one line or a range of lines, and the settings that
// keep two values per line in the two halves of the line's CoLineTable20
// record (byte k holds the first value, byte k + 8 the second).
//
// A set reads NN,-a,b or NN,MM-a,b (b left out takes a); a show reads NN,-.
#pragma once

#include <cstddef>
#include <iterator>
#include <cstdint>

#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"

inline constexpr uint8_t CO_LINE_COUNT = 48;
inline constexpr RangeForm CO_LINE_FORM{2, 0, nullptr, 1, CO_LINE_COUNT};
inline constexpr RangeWalk CO_LINE_WALK{ItemMap::NUMBER};
// Only lines 3 and 4 of each four carry the setting; another line as an end
// refuses the command.
inline constexpr RangeWalk CO_LINE_PAIRS_WALK{ItemMap::NUMBER, SKIP_LINES_1_2_OF_4, true};

// Byte `byte` of the record of CO line n.
inline uint8_t* CoLineByte(const RecordView& table, unsigned n, size_t byte) {
    return n <= CO_LINE_COUNT ? NumberedRecordByte(table, n, byte) : nullptr;
}

// One row of a two-value setting.
struct CoLinePair {
    uint8_t kind;
    uint8_t byte;            // the first half; the second is byte + 8
    BitField field;          // the field of each value (flags: unused)
    bool flag;               // a flag: the descriptor's bitMask set or cleared
    uint8_t low, high;       // the digits accepted
    uint8_t refused = 0xFF;  // a digit inside low..high that is refused
};

// The set and show halves over a table of rows chosen by subKind.
uint8_t SetCoLinePair(TerminalLine& line, const CoLinePair* rows, size_t n);
uint8_t ShowCoLinePair(TerminalLine& line, const CoLinePair* rows, size_t n);

// The halves of one slot's table, as a slot entry names them.
template <const auto& Rows>
uint8_t SetCoLinePairOf(TerminalLine& line) {
    return SetCoLinePair(line, Rows, std::size(Rows));
}
template <const auto& Rows>
uint8_t ShowCoLinePairOf(TerminalLine& line) {
    return ShowCoLinePair(line, Rows, std::size(Rows));
}
