#include "web/web_items.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/code_tables.h"
#include "engine/system_image.h"

namespace {

constexpr uint16_t ANY_LO = 1, ANY_HI = 0;  // a level that takes any value

// Entry n at 8 n: the dial digits of the entry.
constexpr WebItemLevel kItem14[] = {
    {WEB_LEVEL_INDEX, ANY_LO, ANY_HI, 0, 8},
    {WEB_LEVEL_TEXT, ANY_LO, ANY_HI, 0, 8, 0, nullptr, ConvertDialDigits},
};
// Name n (1-8) at 16 (n - 1).
constexpr WebItemLevel kItem19[] = {
    {WEB_LEVEL_INDEX, 1, 8, 0, 16},
    {WEB_LEVEL_TEXT, ANY_LO, ANY_HI, 0, 12, 0, nullptr, ConvertShiftJisName},
};
// Bit 6, or bits 0-1, of byte 24 + 24 n + 16.
constexpr WebItemLevel kItem27[] = {
    {WEB_LEVEL_INDEX, 0, 7, 24, 24},
    {WEB_LEVEL_BITS + 0, ANY_LO, ANY_HI, 16, 1, 6, "%1d"},
};
constexpr WebItemLevel kItem28[] = {
    {WEB_LEVEL_INDEX, 0, 7, 24, 24},
    {WEB_LEVEL_BITS + 1, ANY_LO, ANY_HI, 16, 1, 0, "%1d"},
};
// Byte 180 + 180 n + 175.
constexpr WebItemLevel kItem34[] = {
    {WEB_LEVEL_INDEX, 0, 7, 180, 180},
    {WEB_LEVEL_NUMBER, ANY_LO, ANY_HI, 175, 1, 0, "%1d"},
};
// Byte n.
constexpr WebItemLevel kItem35[] = {
    {WEB_LEVEL_NUMBER, 0, 7, 0, 1, 0, "%1d"},
};
// Bit n (1-7) of byte 100.
constexpr WebItemLevel kItem37[] = {
    {WEB_LEVEL_BIT_GROUP + 0, 1, 7, 100, 1, 1, "%1d"},
};
// Bit m - 1 of the two-byte field at 40 (n - 1) + 30.
constexpr WebItemLevel kItem44[] = {
    {WEB_LEVEL_INDEX, 1, 2, 0, 40},
    {WEB_LEVEL_BIT_GROUP + 0, 1, 15, 30, 2, 0, "%1d"},
};
// One byte at 40 (n - 1), then 35 or 32 by the second index, then the third.
constexpr WebItemLevel kItem45[] = {
    {WEB_LEVEL_INDEX, 1, 2, 0, 40},
    {WEB_LEVEL_ALTERNATIVE, 1, 1, 35, 0},
    {WEB_LEVEL_INDEX, 2, 2, 32, 0},
    {WEB_LEVEL_NUMBER, 1, 3, 0, 1, 0, "%1d"},
};
// Positions 101-112, 113-116 and 117-120 lie in three runs of their own.
#define POSITION_LEVELS(stride, second, third)                                                         \
    {WEB_LEVEL_ALTERNATIVE, 101, 112, 0, stride}, {WEB_LEVEL_ALTERNATIVE, 113, 116, second, stride}, { \
        WEB_LEVEL_INDEX, 117, 120, third, stride                                                       \
    }
// Byte 3 of the position's 12-byte entry.
constexpr WebItemLevel kItem54[] = {
    POSITION_LEVELS(12, 192, 288),
    {WEB_LEVEL_NUMBER, ANY_LO, ANY_HI, 3, 1, 0, "%1d"},
};
// The walk ends on an index level: no text.
constexpr WebItemLevel kItem57[] = {
    POSITION_LEVELS(64, 1024, 1536),
    {WEB_LEVEL_INDEX, 1, 3, 0, 8},
};
constexpr WebItemLevel kItem58[] = {
    POSITION_LEVELS(64, 1024, 1536),
    {WEB_LEVEL_INDEX, 1, 5, 24, 8},
};
// Byte 20 of the position's 22-byte entry.
constexpr WebItemLevel kItem59[] = {
    POSITION_LEVELS(22, 352, 528),
    {WEB_LEVEL_NUMBER, ANY_LO, ANY_HI, 20, 1, 0, "%03d"},
};
#undef POSITION_LEVELS

// An item whose area is not known: it answers an empty text.
template <size_t N>
constexpr WebItemDescriptor Item(const WebItemLevel (&levels)[N]) {
    return {nullptr, 0, levels, static_cast<int>(N)};
}
// An item over an area of the image.
template <size_t N, size_t S>
constexpr WebItemDescriptor PlacedItem(const uint8_t (&area)[S], const WebItemLevel (&levels)[N]) {
    return {area, S, levels, static_cast<int>(N)};
}
constexpr WebItemDescriptor kNoLevels{nullptr, 0, nullptr, 0};

struct TableEntry {
    int item;
    WebItemDescriptor descriptor;
};

// Items 27 and 28 read byte 16 of the 24-byte group records, the byte whose
// bit 6 and bits 1-0 the show of command 099 reads; item 34 reads byte 175 of
// the 180-byte dial records, beside the bytes of commands 686 (174) and 680
// (176). No setting of the console is known to lie at the other items'
// bytes, so they are not placed.
constexpr WebItemDescriptor kPlacedItem27 = PlacedItem(GroupRecordTable24, kItem27);
constexpr WebItemDescriptor kPlacedItem28 = PlacedItem(GroupRecordTable24, kItem28);
constexpr WebItemDescriptor kPlacedItem34 = PlacedItem(DialRecordTable180, kItem34);

constexpr TableEntry kTable[] = {
    {1, kNoLevels},      {2, kNoLevels},      {6, kNoLevels},      {12, kNoLevels},     {14, Item(kItem14)},
    {19, Item(kItem19)}, {20, kNoLevels},     {27, kPlacedItem27}, {28, kPlacedItem28}, {29, kNoLevels},
    {30, kNoLevels},     {34, kPlacedItem34}, {35, Item(kItem35)}, {37, Item(kItem37)}, {40, kNoLevels},
    {42, kNoLevels},     {43, kNoLevels},     {44, Item(kItem44)}, {45, Item(kItem45)}, {50, kNoLevels},
    {54, Item(kItem54)}, {57, Item(kItem57)}, {58, Item(kItem58)}, {59, Item(kItem59)}, {61, kNoLevels},
    {62, kNoLevels},     {63, kNoLevels},     {70, kNoLevels},     {71, kNoLevels},     {72, kNoLevels},
    {73, kNoLevels},
};

const uint8_t* g_regionStart = nullptr;
size_t g_regionSize = 0;

// The first byte of the item's area and the bytes from there to the end of
// its region; false for an item that is not placed.
bool ItemArea(const WebItemDescriptor& d, const uint8_t*& start, size_t& size) {
    if (g_regionStart) {
        start = g_regionStart;
        size = g_regionSize;
        return true;
    }
    if (!d.area) return false;
    start = d.area;
    size = d.size;
    return true;
}

uint32_t ReadBigEndian(const uint8_t* p, size_t n) {
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i) value = value << 8 | p[i];
    return value;
}

}  // namespace

const WebItemDescriptor* WebItemAt(int item) {
    for (const TableEntry& e : kTable)
        if (e.item == item) return &e.descriptor;
    return nullptr;
}

void SetWebItemRegion(const uint8_t* start, size_t size) {
    g_regionStart = start;
    g_regionSize = start ? size : 0;
}

int ResolveWebItem(int item, const uint16_t* values, int count, WebItemContext& context) {
    if (item < 0 || item >= WEB_ITEM_COUNT || !values || count < 1) return 0;
    const WebItemDescriptor* d = WebItemAt(item);
    if (!d || d->levelCount == 0) return 0;
    const uint8_t* start = nullptr;
    size_t size = 0;
    if (!ItemArea(*d, start, size)) return 0;

    uint64_t address = 0;  // from the start of the item's area
    int i = 0;
    for (int l = 0; l < d->levelCount; ++l) {
        const WebItemLevel& level = d->levels[l];
        const uint16_t v = values[i];
        const bool anyValue = level.hi < level.lo;
        if (!anyValue && (v < level.lo || v > level.hi)) {
            if (level.kind == WEB_LEVEL_ALTERNATIVE) continue;
            return 0;
        }
        if (level.converter && level.converter(context) != 0) return 0;
        const uint64_t index = level.lo < level.hi ? v - level.lo : v;
        address += level.offset;
        const bool lastValue = i == count - 1;
        if (lastValue && level.kind >= WEB_LEVEL_TEXT) {
            size_t bytes = level.length;
            if (level.kind == WEB_LEVEL_TEXT || level.kind == WEB_LEVEL_NUMBER) {
                if (level.lo < level.hi) address += uint64_t(level.length) * index;
                context.bitWidth = 0;
                context.bitPosition = 0;
            } else if (level.kind < WEB_LEVEL_BIT_GROUP) {
                context.bitWidth = level.kind - 3u;
                context.bitPosition = level.bit;
            } else {
                context.bitWidth = level.kind - 35u;
                context.bitPosition = static_cast<unsigned>(level.bit + context.bitWidth * index);
            }
            // The field must lie wholly inside the region, whatever the index.
            if (address + std::max<size_t>(bytes, 1) > size) return 0;
            context.address = start + address;
            context.fieldLength = bytes;
            context.finalLevel = &level;
            return 1;
        }
        address += uint64_t(level.length) * index;
        if (!lastValue) ++i;
        if (level.kind == WEB_LEVEL_ALTERNATIVE) {
            // Skip the rest of the chain: further alternatives and the index
            // level that closes them.
            int next = l + 1;
            while (next < d->levelCount && d->levels[next].kind == WEB_LEVEL_ALTERNATIVE) ++next;
            if (next >= d->levelCount) return 0;
            l = next;
        }
        if (address > size) return 0;
    }
    return 0;
}

size_t GetWebItemText(int item, const uint16_t* values, int count, char* out, size_t room) {
    WebItemContext context;
    if (!out || !ResolveWebItem(item, values, count, context)) return 0;
    context.direction = WEB_ITEM_TO_TEXT;
    const WebItemLevel& level = *context.finalLevel;
    const uint8_t* field = context.address;

    if (level.kind == WEB_LEVEL_TEXT) {
        if (level.converter) {
            context.text = out;
            context.textLength = room;
            if (level.converter(context) != 0) return 0;
            return std::min(context.textLength, room);
        }
        size_t n = std::min(context.fieldLength, room);
        if (n == 0) return 0;
        if (field[n - 1] == 0) n = strnlen(reinterpret_cast<const char*>(field), n);
        std::memcpy(out, field, n);
        return n;
    }

    if (context.fieldLength > 4) return 0;
    uint32_t value = ReadBigEndian(field, context.fieldLength);
    if (level.kind != WEB_LEVEL_NUMBER) {
        if (context.fieldLength * 8 < context.bitWidth + context.bitPosition) return 0;
        const uint32_t mask = context.bitWidth >= 32 ? 0xFFFFFFFFu : (1u << context.bitWidth) - 1;
        value = value >> context.bitPosition & mask;
    }
    if (level.converter && level.converter(context) != 0) return 0;
    if (!level.format) return 0;
    char text[16];
    int length = std::snprintf(text, sizeof text, level.format, static_cast<int>(value));
    if (length <= 0) return 0;
    size_t n = std::min(static_cast<size_t>(length), std::min(room, sizeof text - 1));
    std::memcpy(out, text, n);
    return n;
}

int ConvertDialDigits(WebItemContext& context) {
    if (context.direction != WEB_ITEM_TO_TEXT) return 0;
    if (!context.text || !context.address) return -1;
    size_t written = 0;
    for (size_t i = 0; i < context.fieldLength; ++i) {
        const uint8_t b = context.address[i];
        for (int half = 0; half < 2; ++half) {
            const uint8_t nibble = half == 0 ? b >> 4 : b & 0x0F;
            if (nibble == 0 || written == context.textLength) {
                context.textLength = written;
                return 0;
            }
            uint8_t c = half == 0 ? HighNibbleToHexCharB(b) : NibbleToHexCharB(b);
            context.text[written++] = static_cast<char>(c == 'A' ? '0' : c);
        }
    }
    context.textLength = written;
    return 0;
}

int ConvertShiftJisName(WebItemContext& context) {
    if (context.direction != WEB_ITEM_TO_TEXT) return 0;
    if (!context.text || !context.address) return -1;
    const uint8_t* p = context.address;
    size_t written = 0;
    for (size_t i = 0; i < context.fieldLength && p[i] != 0 && written < context.textLength;) {
        if (p[i] == 0x80 && i + 1 < context.fieldLength && p[i + 1] == 0xF0) {
            if (written + 2 > context.textLength) break;
            context.text[written++] = static_cast<char>(0x81);
            context.text[written++] = static_cast<char>(0xCE);
            i += 2;
            continue;
        }
        context.text[written++] = static_cast<char>(p[i++]);
    }
    context.textLength = written;
    return 0;
}
