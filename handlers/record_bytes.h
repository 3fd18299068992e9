// One byte in every record of a table of numbered records: the byte of
// item n for the items first..first+count-1 (ports 1-248, group records
// 1-15, entries 1-64 and the like), whatever record the first item has.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Byte `byte` from the start of the records of `count` items, the first
// item in record `firstRecord` of the area (a byte past the record size
// reaches into the records after it, as in tables of overlapping runs); a
// byte of the last item outside the area cannot be named (the constant
// evaluation fails).
template <size_t N>
constexpr RecordBytes RecordBytesOf(uint8_t (&area)[N], uint16_t recordSize, size_t byte, uint16_t count,
                                    size_t firstRecord = 0, uint8_t firstItem = 1) {
    if (count == 0 || (firstRecord + count - 1) * recordSize + byte >= N) throw "record byte outside its area";
    return {area + firstRecord * recordSize + byte, recordSize, count, firstItem};
}
