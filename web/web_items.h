// The web item table: settings that the editing pages show but no show
// command reads. Each item describes, level by level, how the indices of one
// page field lead to a byte, bit field, number or text of the system-data
// image, and how that value is written as text.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int WEB_ITEM_COUNT = 74;

// WebItemLevel::kind
constexpr uint8_t WEB_LEVEL_INDEX = 0;
constexpr uint8_t WEB_LEVEL_ALTERNATIVE = 1;  // an index level with another choice after it
constexpr uint8_t WEB_LEVEL_TEXT = 2;
constexpr uint8_t WEB_LEVEL_NUMBER = 3;
constexpr uint8_t WEB_LEVEL_BITS = 4;        // 4..35: a bit field of kind - 3 bits
constexpr uint8_t WEB_LEVEL_BIT_GROUP = 36;  // 36..: kind - 35 bits chosen by the index

// WebItemContext::direction
constexpr int WEB_ITEM_RESOLVING = 0;
constexpr int WEB_ITEM_TO_TEXT = 1;
constexpr int WEB_ITEM_TO_IMAGE = 2;

struct WebItemLevel;

struct WebItemContext {
    int direction = WEB_ITEM_RESOLVING;
    char* text = nullptr;
    size_t textLength = 0;  // in: the room; out: the length produced
    const uint8_t* address = nullptr;
    size_t fieldLength = 0;    // bytes of the field
    unsigned bitWidth = 0;     // bit fields: the bits of the value
    unsigned bitPosition = 0;  // bit fields: the lowest bit
    const WebItemLevel* finalLevel = nullptr;
};

using WebItemConverter = int (*)(WebItemContext& context);

struct WebItemLevel {
    uint8_t kind;
    uint16_t lo, hi;  // accepted index values; hi below lo takes any value
    uint16_t offset;  // added to the address when the level is taken
    uint16_t length;  // index levels: stride; field levels: bytes
    uint8_t bit = 0;  // field levels: the lowest bit
    const char* format = nullptr;
    WebItemConverter converter = nullptr;
};

struct WebItemDescriptor {
    // The item's area of the system-data image and its size: every field the
    // item resolves to lies inside it. Null while no setting of the console
    // is known to lie at the item's bytes (the item then answers an empty
    // text).
    const uint8_t* area;
    size_t size;
    const WebItemLevel* levels;
    int levelCount;
};

// Item n (0..73), or nullptr for an empty entry and any other n.
const WebItemDescriptor* WebItemAt(int item);

// 1 when the indices lead to a field that lies wholly inside the region
// (context: address, field length, bit position, final level), else 0.
int ResolveWebItem(int item, const uint16_t* values, int count, WebItemContext& context);

// The current text of the item's field, written to `out` (not terminated);
// the number of characters written, at most `room`; 0 when the item does not
// resolve, its converter refuses, or it has no format.
size_t GetWebItemText(int item, const uint16_t* values, int count, char* out, size_t room);

// Text converters. Dial digits: the field's nibbles, high nibble first, as
// hexadecimal characters with "A" (the dial digit 0) written as "0", up to
// the first empty nibble. Names: the bytes up to the first NUL, 0x80 0xF0
// written as the Shift_JIS character 0x81 0xCE.
int ConvertDialDigits(WebItemContext& context);
int ConvertShiftJisName(WebItemContext& context);

// Test seam: while set, every item's area starts at `start` and every
// resolved field must lie inside the `size` bytes from there; nullptr goes
// back to the image, where only the placed items resolve (27 and 28: byte 16
// of the group records 1-8 of GroupRecordTable24, which command 099 shows;
// 34: byte 175 of the records 1-8 of DialRecordTable180).
void SetWebItemRegion(const uint8_t* start, size_t size);
