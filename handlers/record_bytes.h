// One byte in every record of a table of numbered records: the byte of
// item n for the items first..first+count-1 (ports 1-248, group records
// 1-15, entries 1-64 and the like), whatever record the first item has.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/system_image.h"

struct RecordBytes {
    uint8_t* item1;       // the byte in the record of the first item
    uint16_t recordSize;  // from one item's byte to the next
    uint16_t count;       // the items that own a record
    uint8_t firstItem = 1;

    // The byte of item n; nullptr for an item without a record.
    uint8_t* Of(unsigned n) const {
        if (n < firstItem || n - firstItem >= count) return nullptr;
        return item1 + size_t(n - firstItem) * recordSize;
    }
};

// Byte `byte` of the records of `count` items, the first item in record
// `firstRecord` of the table; a byte outside the records, or an item past
// the table's last record, cannot be named (the constant evaluation fails).
constexpr RecordBytes RecordBytesOf(const RecordView& table, size_t byte, uint16_t count, size_t firstRecord = 0,
                                    uint8_t firstItem = 1) {
    if (count == 0 || byte >= table.Size() || firstRecord + count > table.Count()) throw "record byte outside its area";
    return {table[firstRecord] + byte, static_cast<uint16_t>(table.Size()), count, firstItem};
}

// The same for an area read as runs of `runSize` bytes instead of its
// records, the first item in run `firstRun` (a byte past the run size
// reaches into the runs after it, as in tables of overlapping runs); a byte
// of the last item outside the area cannot be named.
template <size_t N>
constexpr RecordBytes RunBytesOf(uint8_t (&area)[N], uint16_t runSize, size_t byte, uint16_t count, size_t firstRun = 0,
                                 uint8_t firstItem = 1) {
    if (count == 0 || (firstRun + count - 1) * runSize + byte >= N) throw "record byte outside its area";
    return {area + firstRun * runSize + byte, runSize, count, firstItem};
}
