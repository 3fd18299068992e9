// Option commands described as rows: an optional index field, then up to
// five value fields, each stored into a field of one image byte.
//
// The index (when the command has one) chooses the byte: the value's byte
// for the lowest index, plus `stride` for every index above it. A set reads
// the index and every value, refuses before storing when any is bad, stores
// every value and reads each back; a show reads the index the same way and
// appends every value with "," between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "handlers/handler_frame.h"

// One typed field: `digits` characters at text position `at` (as for a
// three-digit command), accepted in lo..hi. `wide` reads it with the 16-bit
// reader. digits = 0: the command has no such field.
struct TypedField {
    uint8_t at = 0;
    uint8_t digits = 0;
    uint8_t lo = 0;
    uint8_t hi = 0;
    bool wide = false;
};

enum class ValueKind : uint8_t {
    FIELD,      // a bit field of the byte, shown as one digit or decimal digits
    FLAG,       // 1 sets, 0 clears the mask bits; shown "1" when all are set
    BITMAP,     // bit (index - lowest index) of the byte, by the bitmap codec
    DIAL_CHAR,  // the typed character as one DialDigitCode nibble (bits 7-4)
};

// The bytes of a value: the byte of the lowest index (or the only byte), and
// the distance from one index to the next.
struct ByteRun {
    uint8_t* first;
    uint8_t stride;
};

// `count` bytes `stride` apart from byte `offset` of an area, or the one byte
// `offset` (count 1); a run that leaves its area cannot be named (the
// constant evaluation fails).
template <size_t N>
constexpr ByteRun IndexedBytes(uint8_t (&area)[N], size_t offset, uint8_t stride = 0, size_t count = 1) {
    if (count == 0 || offset + size_t(stride) * (count - 1) >= N) throw "indexed byte outside its area";
    return {area + offset, stride};
}

// Byte `byte` of the first `count` records of a table (of every record
// without a count), one record per index.
constexpr ByteRun IndexedRecordBytes(const RecordView& table, size_t byte, size_t count) {
    if (count == 0 || count > table.Count() || byte >= table.Size() || table.Size() > 0xFF)
        throw "indexed byte outside its records";
    return {table[0] + byte, static_cast<uint8_t>(table.Size())};
}
constexpr ByteRun IndexedRecordBytes(const RecordView& table, size_t byte) {
    return IndexedRecordBytes(table, byte, table.Count());
}

struct OptionValue {
    TypedField typed;
    ByteRun bytes;
    ValueKind kind = ValueKind::FIELD;
    BitField field = WHOLE_BYTE;  // FIELD
    uint8_t width = 1;            // FIELD: 1 one digit; 2 or 3 decimal digits
    uint8_t mask = 0;             // FLAG: the bits; 0 takes the command's bitMask
    // An extra rule of the value, given the index read before it.
    bool (*refused)(uint8_t index, uint8_t value) = nullptr;
};

constexpr size_t OPTION_VALUES_MAX = 5;

struct OptionFieldCommand {
    uint8_t kind;
    TypedField index = {};  // digits 0: no index
    bool (*indexRefused)(uint8_t index) = nullptr;
    uint8_t valueCount = 0;
    OptionValue values[OPTION_VALUES_MAX] = {};
};

// Short forms for the rows of the handler files.
namespace option_rows {

constexpr TypedField At(uint8_t at, uint8_t digits, uint8_t lo, uint8_t hi) { return {at, digits, lo, hi}; }

// A bit field of the value's bytes, and a flag of mask bits.
constexpr OptionValue Field(TypedField typed, ByteRun bytes, BitField field, uint8_t width = 1,
                            bool (*refused)(uint8_t, uint8_t) = nullptr) {
    return {typed, bytes, ValueKind::FIELD, field, width, 0, refused};
}

constexpr OptionValue Flag(TypedField typed, ByteRun bytes, uint8_t mask) {
    return {typed, bytes, ValueKind::FLAG, WHOLE_BYTE, 1, mask};
}

}  // namespace option_rows

// The set and the show of a row; a slot runs them on the row of the running
// command's subKind through RunRowOfKind.
uint8_t SetOptionFields(TerminalLine& line, const OptionFieldCommand& row);
uint8_t ShowOptionFields(TerminalLine& line, const OptionFieldCommand& row);
