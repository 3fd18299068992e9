/*
 * Sets and shows the two values a CO line keeps in the halves of its record. Both directions pick
 * the row for the running command first and use it to find the bytes. A set reads and checks all
 * its input before the walk over the lines stores anything.
 */
#include "handlers/co_line_fields.h"

namespace {

uint8_t* PairByte(const CoLinePair& row, unsigned line, unsigned half) {
    // A row with byte 3 uses bytes 3 and 11.
    return CoLineByte(records::CoLineTable20, line, row.byte + 8u * half);
}

bool StoreHalf(const CoLinePair& row, uint8_t* byte, uint8_t value) {
    // For a flag only the value 1 sets the mask bits; another accepted digit clears them.
    return row.flag ? StoreMaskBits(byte, RunningCommand().bitMask, value == 1) : StoreField(row.field, byte, value);
}

}  // namespace

uint8_t SetCoLinePair(TerminalLine& line, const CoLinePair* rows, size_t n) {
    const CoLinePair* row = RowOfKind(std::span(rows, n));
    if (row == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, CO_LINE_FORM);
    const ValuePair v = ReadValuePair(fields, range.dataAt, row->low, row->high);
    if (v.first == row->refused || v.second == row->refused) fields.Refuse();
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    return WalkRange(range, CO_LINE_WALK, [&](unsigned co) {
        const bool first = StoreHalf(*row, PairByte(*row, co, 0), v.first);
        // The store stands before "&& first" so that the second half is written even when the
        // first one failed.
        return StoreHalf(*row, PairByte(*row, co, 1), v.second) && first;
    });
}

uint8_t ShowCoLinePair(TerminalLine& line, const CoLinePair* rows, size_t n) {
    const CoLinePair* row = RowOfKind(std::span(rows, n));
    if (row == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    uint8_t co = 0;
    if (!ReadShowTarget(fields, CO_LINE_FORM, CO_LINE_WALK, co)) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    for (unsigned half = 0; half < 2; ++half) {
        const uint8_t* byte = PairByte(*row, co, half);
        if (row->flag)
            out.Flag((*byte & RunningCommand().bitMask) != 0);
        else
            out.Digit(row->field.get(byte));
    }
    return HANDLER_OK;
}
