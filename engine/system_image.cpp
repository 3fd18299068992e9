#include "engine/system_image.h"

#include <cstring>

SystemDataImage g_image;

namespace {

constexpr std::array<BlockDirectoryEntry, BLOCK_DIRECTORY_SIZE> MakeDirectory() {
    std::array<BlockDirectoryEntry, BLOCK_DIRECTORY_SIZE> d{};
    int n = 0;
#define IMAGE_BLOCK(entry, name, records, recordSize) \
    d[n++] = {#name, offsetof(SystemDataImage, name), (records) * (recordSize), (records), (recordSize)};
#define IMAGE_BLOCK2(entry, nameA, bytesA, nameB, bytesB) \
    d[n++] = {#nameA, offsetof(SystemDataImage, nameA), (bytesA) + (bytesB), (bytesA) + (bytesB), 1};
#define IMAGE_TWIN(entry, name) \
    d[n] = d[n - 1];            \
    ++n;
#define IMAGE_BLOCKS_ONLY
#include "engine/image_areas.def"
#undef IMAGE_BLOCKS_ONLY
#undef IMAGE_BLOCK
#undef IMAGE_BLOCK2
#undef IMAGE_TWIN
    return d;
}

}  // namespace

const std::array<BlockDirectoryEntry, BLOCK_DIRECTORY_SIZE> BlockDirectory = MakeDirectory();

int BlockTypeOfEntry(int entry) {
    for (int t = 0; t < BLOCK_TYPE_COUNT; ++t) {
        const auto& r = BlockTypeRanges[t];
        if (entry >= r.first && entry < r.first + r.count) return t;
    }
    return -1;
}

uint8_t* BlockArea(int entry) {
    assert(entry >= 0 && entry < BLOCK_DIRECTORY_SIZE);
    return reinterpret_cast<uint8_t*>(&g_image) + BlockDirectory[entry].offset;
}

void ZeroSystemDataImage() { std::memset(static_cast<void*>(&g_image), 0, sizeof g_image); }

TerminalLine* TerminalLineOf(int terminal) {
    if (terminal < 1 || terminal > TERMINAL_COUNT) return nullptr;
    return &TerminalLines[terminal - 1];
}
