// The system-data image: the model of the main unit's system-data memory.
//
// Every area is a fixed byte array inside one static object, g_image, and is
// reachable under its own name as a global reference (PortTable52,
// g_phoneBook, ...). Nothing here is ever allocated or freed.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/terminal_line.h"

// The AddressSanitizer build puts a poisoned guard after every area, so that
// an access that runs from one area into the next is reported. The two areas
// of one directory entry (IMAGE_BLOCK2) stay together, since the entry covers
// both. Every other build keeps the areas packed, without guards.
#if defined(__SANITIZE_ADDRESS__)
#define PBX_IMAGE_GUARDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PBX_IMAGE_GUARDS 1
#endif
#endif
#ifndef PBX_IMAGE_GUARDS
#define PBX_IMAGE_GUARDS 0
#endif

constexpr size_t IMAGE_GUARD_SIZE = 16;
#if PBX_IMAGE_GUARDS
#define IMAGE_GUARD_AFTER(name) uint8_t name##Guard[IMAGE_GUARD_SIZE];
#else
#define IMAGE_GUARD_AFTER(name)
#endif

struct SystemDataImage {
#define IMAGE_BLOCK(entry, name, records, recordSize) \
    uint8_t name[(records) * (recordSize)];           \
    IMAGE_GUARD_AFTER(name)
#define IMAGE_BLOCK2(entry, nameA, recordsA, recordSizeA, nameB, recordsB, recordSizeB) \
    uint8_t nameA[(recordsA) * (recordSizeA)];                                          \
    uint8_t nameB[(recordsB) * (recordSizeB)];                                          \
    IMAGE_GUARD_AFTER(nameB)
#define IMAGE_TWIN(entry, name)
#define IMAGE_LOOSE(name, records, recordSize, extra) \
    uint8_t name[(records) * (recordSize) + (extra)]; \
    IMAGE_GUARD_AFTER(name)
#define IMAGE_LOOSE_TYPED(type, name, count) \
    type name[count];                        \
    IMAGE_GUARD_AFTER(name)
#define IMAGE_SCALAR(type, name) \
    type name;                   \
    IMAGE_GUARD_AFTER(name)
#include "engine/image_areas.def"
};

extern SystemDataImage g_image;

// Every area under its own name.
#define IMAGE_BLOCK(entry, name, records, recordSize) inline constexpr auto& name = g_image.name;
#define IMAGE_BLOCK2(entry, nameA, recordsA, recordSizeA, nameB, recordsB, recordSizeB) \
    inline constexpr auto& nameA = g_image.nameA;                                       \
    inline constexpr auto& nameB = g_image.nameB;
#define IMAGE_TWIN(entry, name)
#define IMAGE_LOOSE(name, records, recordSize, extra) inline constexpr auto& name = g_image.name;
#define IMAGE_LOOSE_TYPED(type, name, count) inline constexpr auto& name = g_image.name;
#define IMAGE_SCALAR(type, name) inline constexpr auto& name = g_image.name;
#include "engine/image_areas.def"

// The current phone book is the image's PhoneBookImage block.
inline constexpr auto& g_phoneBook = g_image.PhoneBookImage;
constexpr size_t PHONE_BOOK_IMAGE_SIZE = sizeof(SystemDataImage::PhoneBookImage);

// ---- Block directory --------------------------------------------------------

constexpr int BLOCK_DIRECTORY_SIZE = 181;
constexpr int BLOCK_TYPE_COUNT = 4;

struct BlockDirectoryEntry {
    const char* name;
    size_t offset;    // byte offset of the area inside g_image
    uint32_t length;  // bytes
    uint32_t recordCount;
    uint32_t recordSize;
};

extern const std::array<BlockDirectoryEntry, BLOCK_DIRECTORY_SIZE> BlockDirectory;

struct BlockTypeRange {
    int first;  // first entry of the type
    int count;  // entries of the type
};

// Entries 0-118 are type 0, 119-158 type 1, 159-178 type 2, 179-180 type 3.
constexpr std::array<BlockTypeRange, BLOCK_TYPE_COUNT> BlockTypeRanges{{{0, 119}, {119, 40}, {159, 20}, {179, 2}}};

// The type of a directory entry (0-3), or -1 outside 0..180.
int BlockTypeOfEntry(int entry);

// The start of directory entry `entry` (0..180).
uint8_t* BlockArea(int entry);

// ---- Whole-image state -------------------------------------------------------

// Brings every byte of the image, every loose area included, back to 0.
void ZeroSystemDataImage();

// Every area of the image in layout order, the two areas of one directory
// entry (IMAGE_BLOCK2) as one; with guards, each is followed by its guard.
struct ImageAreaSpan {
    const char* name;
    size_t offset;  // inside g_image
    size_t size;
};
const std::vector<ImageAreaSpan>& ImageAreaSpans();

// While an object of this class lives, the guards between the areas may be
// read and written: for code that treats the image as one block of bytes
// (zeroing it whole; tests that copy, compare or dirty it whole). Nothing
// else may run meanwhile. Without guards it does nothing.
class ImageGuardsLifted {
public:
    ImageGuardsLifted();
    ~ImageGuardsLifted();
    ImageGuardsLifted(const ImageGuardsLifted&) = delete;
    ImageGuardsLifted& operator=(const ImageGuardsLifted&) = delete;
};

// ---- Record views --------------------------------------------------------------

// The records of one area as its line of image_areas.def gives them: how many
// there are, how large each is, and record `index` (from 0) or a byte of it,
// which debug builds check against the count and the size. A view names no
// bytes after the last record (the `extra` bytes of a loose area).
class RecordView {
public:
    constexpr RecordView(uint8_t* first, size_t count, size_t size) : m_first(first), m_count(count), m_size(size) {}

    constexpr size_t Count() const { return m_count; }
    constexpr size_t Size() const { return m_size; }

    constexpr uint8_t* operator[](size_t index) const {
        assert(index < m_count && "record outside its area");
        return m_first + index * m_size;
    }

    // Byte `offset` of record `index`, both checked in debug builds.
    constexpr uint8_t& Byte(size_t index, size_t offset) const {
        assert(offset < m_size && "offset outside its record");
        return (*this)[index][offset];
    }

private:
    uint8_t* m_first;
    size_t m_count;
    size_t m_size;
};

// The view of every byte area under the area's own name:
// records::PortTable52[p - 1] is the record of port p.
namespace records {
#define IMAGE_BLOCK(entry, name, n, size) inline constexpr RecordView name{g_image.name, n, size};
#define IMAGE_BLOCK2(entry, nameA, nA, sizeA, nameB, nB, sizeB)  \
    inline constexpr RecordView nameA{g_image.nameA, nA, sizeA}; \
    inline constexpr RecordView nameB{g_image.nameB, nB, sizeB};
#define IMAGE_TWIN(entry, name)
#define IMAGE_LOOSE(name, n, size, extra) inline constexpr RecordView name{g_image.name, n, size};
#define IMAGE_LOOSE_TYPED(type, name, count)
#define IMAGE_SCALAR(type, name)
#include "engine/image_areas.def"
}  // namespace records

// ---- Bounded access ------------------------------------------------------------

// Record `index` of `recordSize` bytes inside `area`, for an area read in a
// shape other than its records (runs inside a record, records after a head);
// debug builds check that the whole record lies inside the area.
template <size_t N>
inline uint8_t* RecordAt(uint8_t (&area)[N], size_t index, size_t recordSize) {
    assert(recordSize > 0 && index < N / recordSize && "record outside its area");
    return area + index * recordSize;
}

// Byte `offset` of `area`, checked against the area's size in debug builds.
template <size_t N>
inline uint8_t& AreaByte(uint8_t (&area)[N], size_t offset) {
    assert(offset < N && "offset outside its area");
    return area[offset];
}

// The line of terminal n (1..249), or nullptr for any other number.
inline TerminalLine* TerminalLineOf(int terminal) {
    if (terminal < 1 || terminal > TERMINAL_COUNT) return nullptr;
    return &TerminalLines[terminal - 1];
}
