#include "phonebook/record_text.h"

#include <cstring>

#include "platform/ascii.h"
#include "platform/sjis.h"

int ReadTextAsNumber(const char* text, size_t size) {
    int value = 0;
    for (size_t i = 0; i < size && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
    return value;
}

bool IsDoubleByteAt(const uint8_t* p, size_t i, size_t size) {
    return i + 1 < size && IsShiftJisLeadByteWide(p[i]) && IsShiftJisTrailByte(p[i + 1]);
}

std::string RecordFieldText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

void CleanNameText(uint8_t* p, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const uint8_t classes = TEXT_BYTE_CLASSES[p[i]];
        if ((classes & (TEXT_END | TEXT_LEAD | TEXT_UNSAFE)) == 0) continue;
        if (classes & TEXT_END) break;
        if ((classes & TEXT_LEAD) && i + 1 < size && (TEXT_BYTE_CLASSES[p[i + 1]] & TEXT_TRAIL))
            ++i;  // the trail byte is part of the character, whatever its value
        else
            p[i] = ' ';  // a lead byte without its trail byte, or an unsafe byte
    }
}

size_t DoubleByteSafeLength(const uint8_t* p, size_t size, size_t limit) {
    size_t i = 0;
    while (i < limit && i < size && p[i] != 0) {
        const size_t step = IsDoubleByteAt(p, i, size) ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return i;
}
