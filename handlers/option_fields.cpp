/*
 * Runs set and show commands from a row that describes an optional index and a list of values. A
 * set reads and checks everything into a local array, then stores value by value; a show reads
 * only the index. Both find their byte, bit and mask through the same helpers, so a show looks
 * where the set stored.
 */
#include "handlers/option_fields.h"

namespace {

// A wide field goes through the 16-bit reader and is cut to a byte; its refusal is turned into
// FIELD_INVALID8 so that callers test one marker.
uint8_t ReadTyped(FieldReader& fields, const TypedField& t) {
    if (!t.wide) return fields.Digits(t.at, t.digits, t.lo, t.hi);
    const uint16_t v = fields.Digits16(t.at, t.digits, t.lo, t.hi);
    return v == FIELD_INVALID16 ? FIELD_INVALID8 : static_cast<uint8_t>(v);
}

// Reads the index of the row; 0 for a row without one. Refuses a bad index.
uint8_t ReadIndex(FieldReader& fields, const OptionFieldCommand& row) {
    if (row.index.digits == 0) return 0;
    const uint8_t index = ReadTyped(fields, row.index);
    if (index != FIELD_INVALID8 && row.indexRefused != nullptr && row.indexRefused(index)) fields.Refuse();
    return index;
}

// The place of the value for an index: its byte and, for a bitmap, the bit.
uint8_t* ByteOf(const OptionValue& v, const OptionFieldCommand& row, uint8_t index) {
    // For a bitmap the index picks a bit counted from the first byte, so the stride plays no part.
    if (row.index.digits == 0 || v.kind == ValueKind::BITMAP) return v.bytes.first;
    // With lo = 1 and a stride of 4, index 3 lies 8 bytes after the first.
    return v.bytes.first + size_t(index - row.index.lo) * v.bytes.stride;
}

unsigned BitOf(const OptionFieldCommand& row, uint8_t index) { return unsigned(index - row.index.lo); }

// A mask of 0 in the row hands the choice to the running command's descriptor, so one row can
// serve commands that differ only in their bit.
uint8_t MaskOf(const OptionValue& v) { return v.mask != 0 ? v.mask : RunningCommand().bitMask; }

}  // namespace

uint8_t SetOptionFields(TerminalLine& line, const OptionFieldCommand& row) {
    FieldReader fields(line);
    const uint8_t index = ReadIndex(fields, row);
    uint8_t values[OPTION_VALUES_MAX] = {};
    // The loop does not stop at a bad value; the single test after it keeps a half-valid command
    // from storing anything.
    for (size_t i = 0; i < row.valueCount; ++i) {
        const OptionValue& v = row.values[i];
        values[i] = ReadTyped(fields, v.typed);
        if (values[i] != FIELD_INVALID8 && v.refused != nullptr && v.refused(index, values[i])) fields.Refuse();
    }
    if (fields.Refused()) return HANDLER_BAD_INPUT;

    ReadBack check;
    // A mismatch does not end this loop either: later values are still stored and the result
    // reports the failure.
    for (size_t i = 0; i < row.valueCount; ++i) {
        const OptionValue& v = row.values[i];
        uint8_t* byte = ByteOf(v, row, index);
        switch (v.kind) {
            case ValueKind::FIELD: check.Expect(StoreField(v.field, byte, values[i])); break;
            // Only a typed 1 turns the flag on; another accepted value turns it off.
            case ValueKind::FLAG: check.Expect(StoreMaskBits(byte, MaskOf(v), values[i] == 1)); break;
            case ValueKind::BITMAP:
                SetBitmapBit(line, BitOf(row, index), values[i], byte);
                check.Verified(VerifyBitmapBit(BitOf(row, index), values[i], byte));
                break;
            // Packs the character from the line again; the parsed value served only for the
            // checks.
            case ValueKind::DIAL_CHAR: DialDigitField{byte, 1}.Store(fields, v.typed.at, check); break;
        }
    }
    return check.Result();
}

uint8_t ShowOptionFields(TerminalLine& line, const OptionFieldCommand& row) {
    FieldReader fields(line);
    const uint8_t index = ReadIndex(fields, row);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    for (size_t i = 0; i < row.valueCount; ++i) {
        const OptionValue& v = row.values[i];
        uint8_t* byte = ByteOf(v, row, index);
        switch (v.kind) {
            case ValueKind::FIELD:
                if (v.width == 1)
                    out.Digit(v.field.get(byte));
                else
                    out.Number(v.field.get(byte), v.width, 10);
                break;
            // Shows 1 only when all mask bits are set: mask 0x06 with byte 0x02 shows 0.
            case ValueKind::FLAG: out.Flag((*byte & MaskOf(v)) == MaskOf(v)); break;
            case ValueKind::BITMAP: AppendBitmapBit(out.Next(), BitOf(row, index), byte); break;
            case ValueKind::DIAL_CHAR: out.DialDigits({byte, 1}); break;
        }
    }
    return HANDLER_OK;
}
