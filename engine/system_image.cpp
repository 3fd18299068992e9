/*
 * Holds the one image object and builds two descriptions of it, the block directory and the span
 * list, by including image_areas.def under different macro definitions. Both take their offsets
 * from the struct itself, so they follow its layout with or without guards. In the guarded build
 * the span list also locates the guards, which are poisoned at startup and opened while an
 * ImageGuardsLifted object lives.
 */
#include "engine/system_image.h"

#include <cstring>
#include <vector>

#if PBX_IMAGE_GUARDS
#include <sanitizer/asan_interface.h>
#endif

SystemDataImage g_image;

namespace {

constexpr std::array<BlockDirectoryEntry, BLOCK_DIRECTORY_SIZE> MakeDirectory() {
    std::array<BlockDirectoryEntry, BLOCK_DIRECTORY_SIZE> d{};
    int n = 0;
#define IMAGE_BLOCK(entry, name, records, recordSize) \
    d[n++] = {#name, offsetof(SystemDataImage, name), (records) * (recordSize), (records), (recordSize)};
// The two areas may differ in record size, so the joined entry counts single bytes: its record
// size is 1 and its record count equals its length.
#define IMAGE_BLOCK2(entry, nameA, recordsA, recordSizeA, nameB, recordsB, recordSizeB)                          \
    d[n++] = {#nameA, offsetof(SystemDataImage, nameA), (recordsA) * (recordSizeA) + (recordsB) * (recordSizeB), \
              (recordsA) * (recordSizeA) + (recordsB) * (recordSizeB), 1};
// A twin repeats the entry before it, so two entry numbers share one area; it must therefore
// follow a block.
#define IMAGE_TWIN(entry, name) \
    d[n] = d[n - 1];            \
    ++n;
#define IMAGE_BLOCKS_ONLY
#include "engine/image_areas.def"
#undef IMAGE_BLOCKS_ONLY
    return d;
}

}  // namespace

const std::array<BlockDirectoryEntry, BLOCK_DIRECTORY_SIZE> BlockDirectory = MakeDirectory();

int BlockTypeOfEntry(int entry) {
    for (int t = 0; t < BLOCK_TYPE_COUNT; ++t) {
        const auto& r = BlockTypeRanges[t];
        // Ranges are half open: 118 is still type 0, while 119 fails 119 < 0 + 119 and falls to
        // type 1.
        if (entry >= r.first && entry < r.first + r.count) return t;
    }
    return -1;
}

uint8_t* BlockArea(int entry) {
    assert(entry >= 0 && entry < BLOCK_DIRECTORY_SIZE);
    return reinterpret_cast<uint8_t*>(&g_image) + BlockDirectory[entry].offset;
}

const std::vector<ImageAreaSpan>& ImageAreaSpans() {
    // Built on the first call, so the guard setup below can already use it during static
    // initialization.
    static const std::vector<ImageAreaSpan> spans = [] {
        std::vector<ImageAreaSpan> v;
#define IMAGE_AREA(name) v.push_back({#name, offsetof(SystemDataImage, name), sizeof g_image.name});
#define IMAGE_BLOCK(entry, name, records, recordSize) IMAGE_AREA(name)
#define IMAGE_BLOCK2(entry, nameA, recordsA, recordSizeA, nameB, recordsB, recordSizeB) \
    v.push_back({#nameA, offsetof(SystemDataImage, nameA), sizeof g_image.nameA + sizeof g_image.nameB});
#define IMAGE_TWIN(entry, name)
#define IMAGE_LOOSE(name, records, recordSize, extra) IMAGE_AREA(name)
#define IMAGE_LOOSE_TYPED(type, name, count) IMAGE_AREA(name)
#define IMAGE_SCALAR(type, name) IMAGE_AREA(name)
#include "engine/image_areas.def"
#undef IMAGE_AREA
        return v;
    }();
    return spans;
}

namespace {

#if PBX_IMAGE_GUARDS
// Poisons or unpoisons the guard that follows every area.
void SetImageGuards(bool poisoned) {
    uint8_t* const base = reinterpret_cast<uint8_t*>(&g_image);
    for (const ImageAreaSpan& area : ImageAreaSpans()) {
        // The guard is a byte array and needs no alignment, so it starts right after the area's
        // last byte.
        uint8_t* guard = base + area.offset + area.size;
        if (poisoned)
            ASAN_POISON_MEMORY_REGION(guard, IMAGE_GUARD_SIZE);
        else
            ASAN_UNPOISON_MEMORY_REGION(guard, IMAGE_GUARD_SIZE);
    }
}

int g_guardsLifted = 0;
// Initialized only for its side effect: the guards are poisoned during startup.
const bool g_guardsPoisoned = (SetImageGuards(true), true);
#endif

}  // namespace

ImageGuardsLifted::ImageGuardsLifted() {
#if PBX_IMAGE_GUARDS
    // The counter lets these objects nest: only the first lifts the guards, and only the last one
    // destroyed poisons them again.
    if (g_guardsLifted++ == 0) SetImageGuards(false);
#endif
}

ImageGuardsLifted::~ImageGuardsLifted() {
#if PBX_IMAGE_GUARDS
    if (--g_guardsLifted == 0) SetImageGuards(true);
#endif
}

void ZeroSystemDataImage() {
    ImageGuardsLifted lifted;
    std::memset(static_cast<void*>(&g_image), 0, sizeof g_image);
}
