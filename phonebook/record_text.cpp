/*
 * Reads numbers and measures texts within the size given, and builds at compile time, from the
 * byte classes, the pair table by which CleanNameText steps over a name.
 */
#include "phonebook/record_text.h"

#include <array>
#include <cstring>

#include "platform/ascii.h"
#include "platform/sjis.h"

int ReadTextAsNumber(const char* text, size_t size) {
    int value = 0;
    for (size_t i = 0; i < size && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
    return value;
}

bool IsDoubleByteAt(const uint8_t* p, size_t i, size_t size) {
    // The bound is tested first, so p[i + 1] is never read past the text; a lead byte in the last
    // place counts as a single byte.
    return i + 1 < size && IsShiftJisLeadByteWide(p[i]) && IsShiftJisTrailByte(p[i + 1]);
}

std::string RecordFieldText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// The name cleaning's steps, made row by row through plain pointers: the
// compilers bound the steps of a constant evaluation, and a call per entry
// would pass clang's bound.
constinit const std::array<uint8_t, 65536> NAME_PAIR_STEPS = [] {
    std::array<uint8_t, 65536> steps{};
    uint8_t classes[256] = {};
    for (size_t c = 0; c < 256; ++c) classes[c] = TEXT_BYTE_CLASSES[c];
    for (size_t second = 0; second < 256; ++second) {
        const bool trail = (classes[second] & TEXT_TRAIL) != 0;
        // The second byte is the high half of the index, as LoadBytes puts the first byte lowest:
        // 0x83 0x5C is found at 0x5C83 and gives 2, though 0x5C alone is unsafe.
        uint8_t* row = steps.data() + (second << 8);
        for (size_t first = 0; first < 256; ++first) {
            const uint8_t c = classes[first];
            if (c & TEXT_LEAD)
                row[first] = trail ? 2 : 0;
            else
                row[first] = (c & (TEXT_END | TEXT_UNSAFE)) ? 0 : 1;
        }
    }
    return steps;
}();

size_t DoubleByteSafeLength(const uint8_t* p, size_t size, size_t limit) {
    size_t i = 0;
    while (i < limit && i < size && p[i] != 0) {
        // Pairs are judged against `size`, not `limit`, so one lying across the limit is still
        // seen whole: with limit 20 and a pair at 19, the answer is 19.
        const size_t step = IsDoubleByteAt(p, i, size) ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return i;
}
